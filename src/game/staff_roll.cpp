#include "game/staff_roll.h"

bool rollRunsScript() { return false; }
void rollFrame() {}
bool rollClicked(int bits) { return false; }
void endRoll() {}
void startRoll(int, int, int) {}
void addRollLine(const std::string&) {}
void setRollBackground(const std::string&) {}
void pauseRoll(int) {}
