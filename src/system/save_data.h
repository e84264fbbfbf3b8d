// The system save file and the save slots.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// Writes the system save data; 0 success.
int saveSystemFile(int mode);
