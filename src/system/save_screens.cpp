#include "system/save_screens.h"

#include "base/system_vars.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "system/save_data.h"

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
    if (platFileExists(saveFilePath(n))) none = 0;
  }
  setSysVar(kSysNoSaveFile, none);
}
