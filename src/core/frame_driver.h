// The frame step and the game modes: which code runs in a frame, the reduced steps, and the
// loops of the blocking effects (slides, scrolls, transition waits) around them.
#pragma once

#include <string>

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
// Slides a sprite slot in (0), out (1) or to a place (2) over a time; blocks while it runs.
void slideSprite(int kind, int slot, int time, int x, int y);
// Moves an object in (0), out (1) or to a place (2) over a time; blocks while it runs.
void moveObject(int kind, int index, int time, int x, int y);
// Scrolls the background picture in a direction at a speed (SCROLL); blocks while it runs.
void scrollBackground(const std::string& name, int direction, int speed);
// Starts the transition of an effect code and writes how the script goes on into its loop.
void startTransition(int effect);
// Blocks until movieState is 0, composing and presenting frames.
void waitForTransition();
// Whether the engine now waits for the player (a message or page wait, a choice, a click map).
bool waitingForPlayer();
