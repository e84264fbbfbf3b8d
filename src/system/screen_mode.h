// The screen modes: 0 a window with the window menu, 1 exclusive full screen at a display mode
// chosen for the game's picture, 2 "maximised" (a borderless window over the whole display, the
// back buffer widened or heightened to the display's shape, the picture centred). The screen
// offset and bar flags the composer and the pointer mapping use live in gScreen (graphics/).
#pragma once

#include <vector>

#include "platform/platform.h"

struct ScreenModeState {
  int mode = 0;                          // screenMode
  int backWidth = 0, backHeight = 0;     // BW x BH, 0 while the game's own size
  // What core still owes a switch: the window menu built again (mode 0) or removed, and the
  // refresh rate and timing mode measured again. Core takes it with takeScreenModeSwitch.
  bool switched = false;
};

extern ScreenModeState gScreenMode;

// The display mode chosen for full screen (K x G at depth).
struct FullScreenChoice {
  bool found = false;
  int width = 0, height = 0, depth = 32;
};

// Chooses the full-screen display mode for a W x H game: forced "FS_X" x "FS_Y"; 800 x 600 as it
// is; a 1024 x 768 game on a 1920 x 1080 desktop takes a 1366, 1360 or 1280 x 768 mode from the
// end of the list; otherwise W x H widened (or heightened) to 16 : 9, found exactly (32 then 16
// bits) or as the narrowest mode at least that size and below twice it (ties: the later one).
FullScreenChoice chooseFullScreenMode(int gameWidth, int gameHeight, int forcedWidth, int forcedHeight,
                                      int desktopWidth, int desktopHeight,
                                      const std::vector<PlatDisplayMode>& modes);

// The maximised back buffer and offset for a W x H game on a desktop.
struct MaximisedGeometry {
  int backWidth = 0, backHeight = 0, offsetX = 0, offsetY = 0;
  bool heightened = false;  // the height was extended (the scale follows the desktop's height)
};
MaximisedGeometry maximisedGeometry(int gameWidth, int gameHeight, int desktopWidth, int desktopHeight);

// 0 window, 1 full screen, 2 maximised.
int screenMode();
// Switches to mode 0, 1 or 2; 0 switched (or already in it), 1 failed (a failed full screen ends
// in the window with "CFG_SCR" 0; a failed maximise keeps what was).
int setScreenMode(int mode);
// Back from full screen to the window (style, windowed, W x H back buffer).
void leaveFullScreen();
// Back from maximised mode: W x H back buffer, no offset, no bars, the window's own scale.
void leaveMaximised();
// True once after a switch: core builds the window menu again and measures the timing.
bool takeScreenModeSwitch();
// Back to the window mode record (between in-process runs; nothing is switched).
void resetScreenMode();
