#include "extras/viewer_screen.h"

void viewerFrame() {}
bool viewerPress(int bits) { return false; }
void viewerRelease(int bits) {}
void viewerHover() {}
void viewerWheel() {}
void closeViewer() {}
void endRecollection() {}
void openViewer(int) {}
