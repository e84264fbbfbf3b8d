#include "system/config_screen.h"

void configTick() {}
bool configPress(int bits) { return false; }
void configRelease(int bits) {}
void configHover() {}
void openConfig() {}
void closeConfig() {}
bool voiceContinues() { return false; }
bool wheelOpensBacklogScreen() { return false; }
