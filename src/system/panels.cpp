#include "system/panels.h"

bool panelClick(int bits) { return false; }
void panelHover() {}
void askConfirmation(int kind) {}
bool windowMenuDisabled() { return false; }
void setNameSlot(int, const std::string&) {}
void openNameEntry(const std::string&, int) {}
