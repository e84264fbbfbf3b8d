// A few X11 requests the window test makes itself, kept apart so Xlib's macros stay out of tests.
#pragma once

#include <string>

// Asks the window to close the way a window manager does (WM_DELETE_WINDOW); 0 success.
int x11SendWindowClose(const std::string& display, unsigned long window);
// Paints the whole window black from this client (X lets any client draw into any window), then
// clears it with exposures, so its owner gets Expose events and must draw it again; 0 success.
int x11SpoilAndExpose(const std::string& display, unsigned long window);
