// Save and load screens.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

// Opens the save (0) or load (1) screen.
void openSaveScreen(int mode);
// Press on the save/load screen.
bool saveScreenClick(int bits);
// Pointer moved over the save/load screen.
void saveScreenHover();
// Closes the save/load screen.
void closeSaveScreen();
// The quick-save lock.
void setQuickSaveLock(bool locked);
// Clears the flag that a save has just been loaded.
void clearJustLoaded();
// The picture name used for save thumbnails ("" none).
void setSaveThumbnailName(const std::string& name);
// Sets S24 to 1 when none of the slot files "save01.sav" to "save200.sav" exists, else 0.
void anySaveExists();
