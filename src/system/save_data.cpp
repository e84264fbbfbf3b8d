#include "system/save_data.h"

int saveSystemFile(int mode) { return 0; }
