// Save and load screens.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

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
