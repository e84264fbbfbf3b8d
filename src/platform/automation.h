// The platform's hooks for automation and tests: what the headless event script, the frame
// limit, the state dump and the tests ask of the platform beyond what a game needs. The options
// themselves (event script, shots, frame limit, sound file) are PlatformOptions in platform.h.
#pragma once

#include <vector>

#include "platform/platform.h"

// Number of frames presented so far, in either backend.
int platFrameCount();
// Tells the platform whether the engine now waits for the player (a click or page wait, a
// choice, a click map); the headless event script's "wait" events fire on it.
void platSetWaitingForPlayer(bool waiting);
// Headless: true when the event script has no events left (always false with a window).
bool platInputScriptFinished();

// Number of live textures (diagnostics).
int platTextureCount();
// Number of live sounds and streams (diagnostics).
int platSoundCount();

// Test hook: the next safe write fails after its temporary file was written and flushed, before
// the rename, as a full disk or a crash there would.
void platFailNextAtomicWrite();

// Headless: the display the run pretends to have (desktop size, work-area height and the modes it
// lists, in that order), so every screen-mode path runs without a screen. Kept across
// platConfigure until reset; failSwitch makes every switch to full screen fail.
void platSetHeadlessDisplay(int desktopWidth, int desktopHeight, int workAreaHeight,
                            const std::vector<PlatDisplayMode>& modes, bool failSwitch = false);
// Back to the common display: 1920 x 1080, work area 1040, the usual modes.
void platResetHeadlessDisplay();
