// The gallery viewer screen (game mode 5) and scene replay.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// Per-frame work of the viewer.
void viewerFrame();
// Press on the viewer.
bool viewerPress(int bits);
// Release on the viewer.
void viewerRelease(int bits);
// Pointer moved over the viewer.
void viewerHover();
// Wheel on the viewer.
void viewerWheel();
// Closes the viewer.
void closeViewer();
// Ends recollection play.
void endRecollection();
// Opens viewer number n (VIEWER).
void openViewer(int n);
