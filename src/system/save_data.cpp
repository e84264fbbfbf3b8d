#include "system/save_data.h"

int saveSystemFile(int mode) { return 0; }
int saveSystemFileExact() { return 0; }
int loadGame(int) { return 1; }
