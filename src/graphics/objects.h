// Objects and manpu.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// The per-frame object and manpu step.
void objectFrame();
// A click handed to the object script that waits for it.
void objectClick();
// Clears the objects and manpu.
void clearObjects();
