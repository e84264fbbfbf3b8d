#include "game/staff_roll.h"

bool rollRunsScript() { return false; }
void rollFrame() {}
bool rollClicked(int bits) { return false; }
void endRoll() {}
