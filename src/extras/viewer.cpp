#include "extras/viewer.h"

void viewerFrame() {}
bool viewerPress(int bits) { return false; }
void viewerRelease(int bits) {}
void viewerHover() {}
void viewerWheel() {}
void closeViewer() {}
void endRecollection() {}
