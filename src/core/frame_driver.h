// The frame step and the game modes: which code runs in a frame, and the reduced steps that
// blocking effects call from their own loops.
#pragma once

// One unit of game logic, input and drawing into the back buffer; does not present.
void runFrame();
// The script loop of game mode 1: runs commands until one yields or 12 ms of the frame are used.
void runScriptLoop();
// Closes whatever screen or mode is active and returns to plain script play.
void resetToScriptMode();
// Reduced frame step: input, sound, composition, present; returns framesBehind.
int modalFrame();
// As modalFrame without input and composition (relative to the caller's frameStart).
int modalFrameNoInput();
// Clears the picture cache; with full also the CPU pictures, window parts and rule picture.
void reloadScreenResources(bool full);
// Blocks until movieState is 0, composing and presenting frames.
void waitForTransition();
// Whether the engine now waits for the player (a message or page wait, a choice, a click map).
bool waitingForPlayer();
