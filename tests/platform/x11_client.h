// A few X11 requests the window test makes itself, kept apart so Xlib's macros stay out of tests.
#pragma once

#include <string>

// Asks the window to close the way a window manager does (WM_DELETE_WINDOW); 0 success.
int x11SendWindowClose(const std::string& display, unsigned long window);
