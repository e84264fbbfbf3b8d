#include "system/screen_mode.h"

int screenMode() { return 0; }
void setScreenMode(int mode) {}
void leaveMaximised() {}
void leaveFullScreen() {}
