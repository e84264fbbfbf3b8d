// The gallery viewer's record: its definition, entries and seen pictures.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

// Registers a picture name with the seen list (GRA_ENTRY).
void reportPictureSeen(const std::string& name);
// Opens every viewer entry (FULLOPEN).
void openAllEntries();
// Index of a picture in the gallery picture list, -1 when absent.
int galleryPictureIndex(const std::string& name);
// Reads the viewer definition "_view".
void readViewerDefinition();
