#include "system/side_menu.h"

bool menuPress(int bits) { return false; }
bool menuRelease(int bits) { return false; }
void menuHover() {}
void menuClose() {}
bool sideMenuDisabled() { return false; }
void clearSideMenuDisable() {}
