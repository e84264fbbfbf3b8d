#include "system/save_screens.h"

#include <cstdio>

#include "platform/platform.h"
#include "script/variables.h"

void openSaveScreen(int mode) {}
bool saveScreenClick(int bits) { return false; }
void saveScreenHover() {}
void closeSaveScreen() {}
void setQuickSaveLock(bool locked) {}
void clearJustLoaded() {}
void setSaveThumbnailName(const std::string&) {}
void anySaveExists() {
  int none = 1;
  for (int n = 1; n <= 200 && none; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "save\\save%02d.sav", n);
    if (platFileExists(name)) none = 0;
  }
  setSysVar(24, none);
}
