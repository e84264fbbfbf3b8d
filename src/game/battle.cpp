#include "game/battle.h"

bool battlePressed(int bits) { return false; }
void battleReleased(int bits) {}
void battlePointerMoved() {}
void endBattle() {}
void startBattle(const std::string&) {}
void specialHook(int) {}
void dictionaryHook(int) {}
void advanceBattle() {}
void drawBattle() {}
void settleBattle() {}
