// Windowed, full-screen and maximised modes.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// 0 windowed, 1 full screen, 2 maximised.
int screenMode();
// Switches the screen mode.
void setScreenMode(int mode);
// Leaves maximised mode.
void leaveMaximised();
// Leaves full-screen mode for the window.
void leaveFullScreen();
