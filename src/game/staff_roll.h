// The staff roll.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

// The staff roll runs the script beneath it.
bool rollRunsScript();
// Per-frame work of the staff roll.
void rollFrame();
// Press on the staff roll.
bool rollClicked(int bits);
// Ends the staff roll; it sets the game mode itself.
void endRoll();
// Starts the staff roll (ROLLMODE).
void startRoll(int centreX, int speed, int lineHeight);
// A message line of the roll.
void addRollLine(const std::string& text);
// The roll's picture (BG in game mode 7).
void setRollBackground(const std::string& name);
// The roll waits for a time (SLEEP in game mode 7).
void pauseRoll(int ms);
