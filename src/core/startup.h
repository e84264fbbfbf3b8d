// The start-up sequence and the new-game reset.
#pragma once

#include <string>

// Starts the platform and every subsystem in order; sets quitRequested when the run must end.
void startUp();
// The new-game reset of the variables and the values taken from the configuration.
void resetGameState();
// Appends a line to the start-up log (only when it is on).
void logStartStep(const std::string& text);
