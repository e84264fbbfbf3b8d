#include "extras/viewer.h"

void viewerFrame() {}
bool viewerPress(int bits) { return false; }
void viewerRelease(int bits) {}
void viewerHover() {}
void viewerWheel() {}
void closeViewer() {}
void endRecollection() {}
void openViewer(int) {}
void reportPictureSeen(const std::string&) {}
void openAllEntries() {}
int galleryPictureIndex(const std::string&) { return -1; }
void readViewerDefinition() {}
