// The system save file and the save slots.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// Writes the system save data; 0 success.
int saveSystemFile(int mode);
// Writes the system save data only when it changed; 0 success.
int saveSystemFileExact();
// Loads save slot n; 0 success.
int loadGame(int slot);
