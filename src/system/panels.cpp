#include "system/panels.h"

bool panelClick(int bits) { return false; }
void panelHover() {}
void askConfirmation(int kind) {}
bool windowMenuDisabled() { return false; }
