// The plain message box start-up shows before the first frame.
#pragma once

#include <string>

// Draws the text (CP932, up to five lines split at "\n") in a grey box on a cleared screen and
// waits until a key or button is pressed. Headless: also prints the lines to stderr and returns at
// the next press of the event script, or at once when it has none left.
void showMessageBox(const std::string& text);
