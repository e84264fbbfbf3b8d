#include "extras/viewer.h"

void reportPictureSeen(const std::string&) {}
void openAllEntries() {}
int galleryPictureIndex(const std::string&) { return -1; }
void readViewerDefinition() {}
