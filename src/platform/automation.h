// The platform's hooks for automation and tests: what the headless event script, the frame
// limit, the state dump and the tests ask of the platform beyond what a game needs. The options
// themselves (event script, shots, frame limit, sound file) are PlatformOptions in platform.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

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
// Headless: reads the event script ahead of the run, so that the command line can refuse it.
// False, with error saying why, when the file cannot be used: missing, a folder, binary, a line
// longer than kEventLineLimit, or a number out of its range. Lines that are only not understood
// are reported on stderr and skipped. platStart takes these events when its options name the
// same file; otherwise the start reads the file itself (and keeps no events when it cannot).
constexpr size_t kEventLineLimit = 4096;
bool platReadEventScript(const std::string& path, std::string& error);
// Headless: true when the last run's sound file (--audio-out) could not be written in full (the
// reason went to stderr). Kept after the shutdown, for the exit status.
bool platAudioOutFailed();

// Headless: the display the run pretends to have (desktop size, work-area height and the modes it
// lists, in that order), so every screen-mode path runs without a screen. Kept across
// platConfigure until reset; failSwitch makes every switch to full screen fail.
void platSetHeadlessDisplay(int desktopWidth, int desktopHeight, int workAreaHeight,
                            const std::vector<PlatDisplayMode>& modes, bool failSwitch = false);
// Back to the common display: 1920 x 1080, work area 1040, the usual modes.
void platResetHeadlessDisplay();
