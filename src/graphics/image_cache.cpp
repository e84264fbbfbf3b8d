#include "graphics/image_cache.h"

void clearPictureCache() {}
void freeCpuPictures() {}
void reloadAllEntries(int full) {}
