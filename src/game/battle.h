// The battle mini-game (game mode 4): the player's side on the left spends a charging gauge on
// five attacks, the opponent on the right attacks in a scripted sequence the player may guard.
// The look is data: every animation is an object script named in "mapctrl". The result is left
// in V100 (1 won, 2 lost).
#pragma once

#include "base/focus_rect.h"

#include <string>
#include <utility>
#include <vector>

#include "game/battle_defs.h"

struct BattleState {
  bool active = false;
  int playerHp = 0, playerMax = 0, enemyHp = 0, enemyMax = 0;
  int power = 0, powerMax = 0;
  int charge = 0, chargeMax = 0, chargeLevel = 0;
  int guardHeld = 0, guarded = 0;
  int pending = 0;                       // player attack 1..5 waiting for the frame
  int attack = 0, countdown = 0, seqPos = 0;
  int phase = 0, subPhase = 0;           // phase 0 counting down, 1 attacking, 2 stopped
  int dotCount = 0, dotTimer = 0, dotDamage = 0;
  int comboPos = 0, comboShown = 0, multiplier = 0;
  std::string playerPicture, enemyPicture;  // the pictures shown now
  int chrL = 0, chrR = 0;                // indexes in CHR_L, CHR_R
  int damageTimerL = 0, damageTimerR = 0;  // ms
  int flashL = 0, flashR = 0;
  int tick = 0;
  int over = 0;
  int hovered = 0;                       // 0 none, 1..6
};

extern BattleState gBattle;
extern BattleDefs gBattleDefs;

// Button rectangles (left, top, right, bottom; right and bottom exclusive) on the 1024 x 768 layout.
struct BattleRect { int left, top, right, bottom; };
extern const BattleRect kBattleButtons[6];

// Starts the battle named from the lines of "mapctrl" (MAP loads them into slot 1). A name the
// lines do not hold reports it with "がない" and leaves the game in script mode.
void startBattle(const std::string& name, const std::vector<std::string>& lines);
// One battle step of 33 ms (damage timers, damage over time, the opponent's attack).
void battleStep();
// The battle's frame: advanceBattle before drawing (the rules), drawBattle draws and changes
// nothing, settleBattle after drawing (the flashes fade).
void advanceBattle();
void drawBattle();
void settleBattle();
// The battle's six buttons (four attacks, the finish, the guard) for the keyboard and pad focus.
void battleFocusRects(FocusRects& out);
// Input of the battle screen.
void battlePointerMoved();
bool battlePressed(int bits);
void battleReleased(int bits);
// Ends the battle: frees its pictures, script mode again.
void endBattle();
// Makes the battle's textures again from its pictures.
void rebuildBattleTextures();
// The game-unique special hook (SPECIAL); this game's does nothing.
void specialHook(int n);
// The game-unique dictionary hook (DICT); this game's does nothing.
void dictionaryHook(int n);
