// The message window: its parts, modes, fades, name plate, face, click-wait icon, the window
// buttons (core input runs their quick actions), skip and auto mode, the hidden window and the
// panic picture.
#pragma once

#include <string>

#include "base/focus_rect.h"

constexpr int kQuickButtons = 16;
extern const char* const kBacklogParts[11];   // "sys_bl_bar" ... "sys_bl_line"
extern const char* const kSideMenuParts[5];   // "SIDEM_BASE" ... "SIDEM_OFF"

struct QuickButton {
  int textures[3] = {-1, -1, -1};  // "A", "B", "C"
  int width = 0, height = 0;
  int state = -1;                  // -1 absent, 0 normal, 1 hover, 2 pressed
  int grow = 0;                    // 0 .. the configured maximum
};

// The quick-button style of the system definitions: type 0 three pictures a button; type 1 two,
// and the hover marks "SYS_QB_ON" ("SYS_QB_ON2" for button 2) drawn at the button + (markX, markY).
struct QuickButtonStyle {
  int type = 0;
  int markX = 0, markY = 0;
};
extern QuickButtonStyle gQuickButtonStyle;

struct TextWindow {
  int mode = -1;                   // 0 normal, 1 full-screen text, 2 custom picture
  int width = 0, height = 0;
  int picture = -1, texture = -1;  // the window picture (ours, tinted)
  int overTexture = -1;            // "sys_tw2"
  int faceOverTexture = -1;        // "sys_tw_face"
  std::string customName;          // the CHG_TW picture
  int partsPicture = -1;           // "win_parts"
  int plateTexture = -1;           // "sys_np"
  int namePicture = -1, nameTexture = -1;
  int plateState = 0;              // 0 hidden, 1 shown on this page, 2 kept from the previous page
  int clickTexture = -1, clickFrameWidth = 0, clickFrameHeight = 0;
  int clickTick = 0, clickIndex = 0;
  int fadeValue = 0, fadeStep = 0, fadeFrames = 0, fadeTarget = 0;
  bool fadeInFrame = false;        // the fade ran in this frame's step: the window is drawn fading
  int faceTexture = -1, facePartTexture = -1;
  bool faceShown = false;
  std::string faceName;            // as FACE gave it: placed again by a rebuild, saved with the game
  int faceX = 0, faceY = 0, facePartX = 0, facePartY = 0, faceWidth = 0, faceIndent = 0;
  int faceOpacity = 255;
  QuickButton buttons[kQuickButtons + 1];  // 1..16
  int hoveredButton = 0;
  int buttonMarks[2] = {-1, -1};   // "SYS_QB_ON", "SYS_QB_ON2" (quick-button type 1)
  int panicTexture = -1;
  // Pictures of other screens, loaded with the window: the backlog parts and the side menu (the
  // choice buttons "sys_sel" and "sys_sel2" are the choice list's own, made when it opens).
  int backlogTextures[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int sideMenuTextures[5] = {-1, -1, -1, -1, -1};
  int windowType = -1;
};

extern TextWindow gWindow;

// Draws the message window again after a system screen closed: the window is shown at once.
void restoreMessageWindow();
// Fades the hidden message window back in over a time.
void fadeWindowIn(int ms);
// True when a window button is under the pointer.
bool windowButtonUnderPointer();
// Shows the hovered button pressed; its quick action number (1..16) for input to run, 0 none.
int pressWindowButton();
// Pointer moved over the window buttons.
void windowButtonHover();
// Button released over the window buttons; true when consumed.
bool windowButtonRelease();
// Forgets the hovered window button.
void clearHoveredWindowButton();
// Selects message window type n.
void selectWindowType(int type);
// Forgets which window type is selected.
void forgetWindowType();
// True when the message window is shown (S14).
bool windowShown();
// Loads "PANIC.BMP" as the emergency picture; false when it is missing or unreadable.
bool loadPanicPicture();
// Draws the emergency picture full screen while it is shown (composeFrame, last).
void drawPanicPicture();
// Frees the emergency picture.
void freePanicPicture();
// Loads the window parts and system buttons, then window mode 0 and an empty page.
void loadWindowParts();
// Shows a speaker name in the name plate, in white; "[C rgb]" tags in it colour what follows and
// other tags are dropped ("" hides the plate).
void showName(const std::string& name);
// State of the name plate (0 hidden, 1 shown on this page, 2 kept from the previous page).
int namePlateState();
// Fades the message window in or out over a time in ms (WIN_OPEN, WIN_CLOSE).
void showWindow(int time);
void hideWindow(int time);
// Shows the window at once (the first line of a page).
void showWindowNow();
// True while the message window fades in or out.
bool windowFading();
// Selects the window mode (TW_MODE, CHG_TW, TITLEMODE); nothing when unchanged.
void setWindowMode(int mode);
// The message window picture of mode 2 (CHG_TW).
void setWindowPicture(const std::string& name);
// Makes the window picture again with the tint settings G46..G49 as they are now.
void refreshWindowTint();
// The face picture beside the message (FACE, SYNC, the "FACE" tag); "" hides it.
void showFace(const std::string& name, int effect);
// The face picture without its transition; true when a face is shown.
bool placeFace(const std::string& name);
// Places the shown face again from its name, after its textures were lost (rebuildScene).
void reshowFace();
// Redraws the skip indicator after the read state of the shown line changed.
void refreshSkipIndicator();
// Moves the window on one frame where it is drawn: its fade, the page's reveal and the button
// grow (advanceFrame).
void advanceWindow();
// Draws the window, its page, face, name plate and buttons at a screen offset (drawFrame).
void drawWindow(int offsetX = 0, int offsetY = 0);
// Moves the click-wait icon's animation on while a message click is awaited (advanceFrame,
// after the window).
void advanceClickIcon();
// Draws the click-wait icon while a message click is awaited (drawFrame, after the window).
void drawClickIcon(int offsetX = 0, int offsetY = 0);
// The icon frame shown for an animation index: ping-pong folds the index back.
int clickIconFrame(int index, int count, bool pingPong);
// A nine-slice panel picture of the size from "win_parts"; -1 on failure.
int makePanel(int width, int height);
// Makes every text texture again after the platform lost them (the old handles are forgotten,
// not freed): the window and its parts, face, name and buttons, the prepared kana, the page's
// glyphs, the choices and the click map.
void remakeTextTextures();
// Frees every window picture and texture (between in-process runs).
void freeWindowParts();
// Forgets the window and the page with their pictures (between in-process runs).
void resetTextState();

// The window buttons the pointer can press now, for the keyboard and pad focus.
void windowButtonFocusRects(FocusRects& out);
