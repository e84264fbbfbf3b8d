// What the manpu files share among themselves (not for other subsystems).
#pragma once

#include "graphics/objects.h"

// Runs the instruction at the slot's program counter; true when it yields the frame. A slot
// that is not running, or a counter at or past the code length, runs nothing and yields.
bool runManpuInstruction(int slot);
// Decodes a frame's picture and makes its texture (a missing picture leaves it empty).
void decodeManpuFrame(ManpuFrame& f);
// Frees a frame's picture and texture.
void releaseManpuFrame(ManpuFrame& f);
// The frame the main picture shows now: the current one, or the next one as its back side when
// the turned quadrilateral is mirrored in one axis; 0 none.
int manpuShownFrame(const ManpuSlot& m);
// With on-demand loading, decodes the frame the slot shows and releases the one before.
void loadShownManpuFrames();
// Notes a change of what the slots draw.
void noteManpuChange();
// Stops the background jitter a manpu started.
void stopManpuJitter();
