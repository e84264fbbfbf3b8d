// The message window, its buttons and its states.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

// Draws the message window again after a system screen closed.
void restoreMessageWindow();
// Fades the hidden message window back in.
void fadeWindowIn(int ms);
// True when a window button is under the pointer.
bool windowButtonUnderPointer();
// Runs the system command of the button under the pointer.
void runWindowButton();
// Runs a window system command (2 hide, 3 backlog, 4 auto, 5 quick save, 6 quick load, 10 replay voice).
void runSystemCommand(int command);
// Pointer moved over the window buttons.
void windowButtonHover();
// Button released over the window buttons.
bool windowButtonRelease();
// Forgets the hovered window button.
void clearHoveredWindowButton();
// Selects message window type n.
void selectWindowType(int type);
// Forgets which window type is selected.
void forgetWindowType();
// True when the message window is shown (S14).
bool windowShown();
// Frees the emergency picture.
void freePanicPicture();
// Loads the window parts and system buttons.
void loadWindowParts();
// Shows a speaker name in the name plate in a colour ("" hides the plate).
void showName(const std::string& name, int colour);
// State of the name plate (0 hidden, 2 shown by a speaker line).
int namePlateState();
// Fades the message window in or out over a time (WIN_OPEN, WIN_CLOSE).
void showWindow(int time);
void hideWindow(int time);
// True while the message window fades in or out.
bool windowFading();
// Selects the window mode (TW_MODE, CHG_TW, TITLEMODE).
void setWindowMode(int mode);
// The message window picture (CHG_TW).
void setWindowPicture(const std::string& name);
// The face picture beside the message (FACE, SYNC).
void showFace(const std::string& name, int effect);
// Redraws the skip indicator after the read state of the shown line changed.
void refreshSkipIndicator();
