// Graphic entries and the picture cache.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// Clears the picture cache.
void clearPictureCache();
// Deletes every CPU-side picture the entries hold.
void freeCpuPictures();
// Re-creates every graphic entry after the device lost them.
void reloadAllEntries(int full);
