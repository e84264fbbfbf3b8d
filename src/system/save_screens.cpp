#include "system/save_screens.h"

void openSaveScreen(int mode) {}
bool saveScreenClick(int bits) { return false; }
void saveScreenHover() {}
void closeSaveScreen() {}
void setQuickSaveLock(bool locked) {}
