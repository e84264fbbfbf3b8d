// The gallery viewer and scene replay.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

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
// Registers a picture name with the seen list (GRA_ENTRY).
void reportPictureSeen(const std::string& name);
// Opens every viewer entry (FULLOPEN).
void openAllEntries();
// Index of a picture in the gallery picture list, -1 when absent.
int galleryPictureIndex(const std::string& name);
// Reads the viewer definition "_view".
void readViewerDefinition();
