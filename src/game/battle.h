// The battle mini-game.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// Press on the battle screen.
bool battlePressed(int bits);
// Release on the battle screen.
void battleReleased(int bits);
// Pointer moved over the battle screen.
void battlePointerMoved();
// Ends the battle.
void endBattle();
