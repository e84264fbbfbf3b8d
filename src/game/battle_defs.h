// The battle definitions of "mapctrl": the player's side (":KARVEN") and one opponent section.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Attack tables are indexed by attack number 1..10; index 0 and numbers a key does not reach
// read 0 or empty.
constexpr int kBattleAttacks = 11;

struct BattleDefs {
  // ":KARVEN"
  int hp = 0, guardTime = 100, chargeMax = 0, chargeGain = 0, chargeDrain = 0;
  int attackPower[kBattleAttacks] = {};
  std::string playerHitPicture[kBattleAttacks];  // opponent damage picture after player attack k
  int playerHitTime[kBattleAttacks] = {};        // ms it stays
  int comboX = 0, comboY = 0;
  std::vector<int> combo;                        // multipliers in tenths; never empty
  // the battle section
  std::string background = "brt_bg2";
  std::vector<std::pair<std::string, int>> chrL, chrR;  // picture, percent
  int enemyHp = 0, power = 0, powerMax = 0;
  std::string name;
  int leftX = 0, rightX = 0, rightY = 0;
  int finish = 0;
  int attackMulti[kBattleAttacks] = {}, attackReduce[kBattleAttacks] = {}, attackDelay[kBattleAttacks] = {};
  int specialKind[kBattleAttacks] = {}, specialValue[kBattleAttacks] = {};
  uint32_t attackColour[kBattleAttacks] = {};
  std::string attackAnimation[kBattleAttacks], enemyHitPicture[kBattleAttacks];
  int enemyHitTime[kBattleAttacks] = {};
  std::string hitSoundL[kBattleAttacks], hitSoundR[kBattleAttacks];
  std::vector<int> sequence;                     // attack numbers 1..10
};

// Reads ":KARVEN" and the section ":" + name (upper-cased) from the lines. False when the
// section is missing (the common part is read all the same).
bool readBattleDefs(const std::vector<std::string>& lines, const std::string& name, BattleDefs* defs);
