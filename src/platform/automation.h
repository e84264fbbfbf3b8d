// The platform's hooks for automation and tests: what the headless event script, the frame
// limit, the state dump and the tests ask of the platform beyond what a game needs. The options
// themselves (event script, shots, frame limit, sound file) are PlatformOptions in platform.h.
#pragma once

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
