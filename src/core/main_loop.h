// Entry point and main loop: single instance, configuration, platform set-up, timing modes.
#pragma once

#include <cstdint>

#include "base/options.h"

// Runs the engine with these options and returns the process status (0 in every case the
// game itself can produce). Resets every subsystem at its end so runs can follow in-process.
int runEngine(const EngineOptions& options);
// Timing mode for a refresh rate already raised to at least 20.
int timingModeForRate(int refreshRate);
// Reads the display's refresh rate into S16 and refreshRate and sets timingMode.
void chooseTimingMode();

// The overrun arithmetic of one pass, kept apart so it can be checked on its own.
// Before presenting: whole 16-ms periods, 0 when over 10.
int overrunBeforePresent(int32_t elapsed);
// Modes 0 and 5 after presenting: returns the new framesBehind and the sleep to take.
int overrunAfterPresent(int32_t elapsed, int framesBehind, int* sleepMs);
// Modes 3 and 4 after their extra steps: periods minus one when positive, 0 when over 20.
int overrunAfterExtraSteps(int32_t elapsed);
