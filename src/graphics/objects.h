// Objects and manpu.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

// The per-frame object and manpu step.
void objectFrame();
// A click handed to the object script that waits for it.
void objectClick();
// Clears the objects and manpu.
void clearObjects();
// Starts the object script named in a slot (MANPU, OBJECT, SYNC); an empty name stops the slot.
void startManpu(const std::string& name, int slot, bool catchUp);
// Draws the manpu of a layer (0 before the sprites, 1 after them).
void drawManpus(int layer);
