// The battle mini-game.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

#include <string>

// Press on the battle screen.
bool battlePressed(int bits);
// Release on the battle screen.
void battleReleased(int bits);
// Pointer moved over the battle screen.
void battlePointerMoved();
// Ends the battle.
void endBattle();
// Starts the battle map named (MAP).
void startBattle(const std::string& name);
// The game-unique special hook (SPECIAL); this game's does nothing.
void specialHook(int n);
// The game-unique dictionary hook (DICT); this game's does nothing.
void dictionaryHook(int n);
// The battle's frame: advanceBattle before drawing, drawBattle draws, settleBattle after.
void advanceBattle();
void drawBattle();
void settleBattle();
