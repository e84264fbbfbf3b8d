// The message window, its buttons and its states.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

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
