// The platform's hooks for automation and tests: what the headless event script, the frame
// limit, the state dump and the tests ask of the platform beyond what a game needs. The options
// themselves (event script, shots, frame limit, sound file) are PlatformOptions in platform.h.
#pragma once

#include <cstdint>
#include <vector>

// Number of frames presented so far, in either backend.
int platFrameCount();
// Tells the platform whether the engine now waits for the player (a click or page wait, a
// choice, a click map); the headless event script's "wait" events fire on it.
void platSetWaitingForPlayer(bool waiting);
// Headless: true when the event script has no events left (always false with a window).
bool platInputScriptFinished();

// Headless: keeps a 64-bit hash of the back buffer at every present from now on (off clears
// them), so tests can compare every frame of two runs.
void platRecordFrameHashes(bool on);
std::vector<uint64_t> platFrameHashes();

// Number of live textures (diagnostics).
int platTextureCount();
// Number of live sounds and streams (diagnostics).
int platSoundCount();

// Test hook: the next safe write fails after its temporary file was written and flushed, before
// the rename, as a full disk or a crash there would.
void platFailNextAtomicWrite();
