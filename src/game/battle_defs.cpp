/*
 * Reads the definition lines in two passes, first the common section and then the wanted
 * opponent's, with the first field of each line choosing what is filled. Lines are upper-cased
 * before they are split, so keys match in any letter case and the names are stored in upper case.
 * Unknown keys are ignored, and a repeated key replaces the earlier values.
 */
#include "game/battle_defs.h"

#include "base/field_rules.h"
#include "base/text_case.h"

namespace {

// Values 1..count of a key into table[1..count]; missing fields read 0.
void numbers(const std::string& line, int* table, int count) {
  // Field 0 is the key, so the field number is also the attack number. Entries past count keep
  // their defaults.
  for (int k = 1; k <= count; ++k) table[k] = fieldNumber(line, k);
}
void names(const std::string& line, std::string* table, int count) {
  for (int k = 1; k <= count; ++k) table[k] = trimBlanks(fieldText(line, k));
}
// Pairs (name, percent), at most ten, the pair with percent 0 the last.
void pairs(const std::string& line, std::vector<std::pair<std::string, int>>* out) {
  out->clear();
  for (int k = 0; k < 10; ++k) {
    // Pair k sits in fields 1 + 2k and 2 + 2k. With A 50 B 20 C 0 three pairs are stored and the
    // rest of the line is ignored. A missing percent reads 0 and so ends the list as well.
    std::string name = fieldTextOrEnd(line, 1 + 2 * k);
    if (name == kEndOfList) break;
    int percent = fieldNumber(line, 2 + 2 * k);
    out->push_back({trimBlanks(name), percent});
    if (percent == 0) break;
  }
}
// Numbers up to limit, ended by the first 0 (or the end of the line).
std::vector<int> list(const std::string& line, int limit) {
  std::vector<int> out;
  for (int k = 1; k <= limit; ++k) {
    if (fieldTextOrEnd(line, k) == kEndOfList) break;
    int v = fieldNumber(line, k);
    if (v == 0) break;
    out.push_back(v);
  }
  return out;
}

void readCommon(const std::string& key, const std::string& line, BattleDefs* d) {
  if (key == "HP") d->hp = fieldNumber(line, 1);
  else if (key == "GUARD_TIME") d->guardTime = fieldNumber(line, 1);
  else if (key == "CHG_MAX") d->chargeMax = fieldNumber(line, 1);
  else if (key == "CHG") d->chargeGain = fieldNumber(line, 1), d->chargeDrain = fieldNumber(line, 2);
  else if (key == "ATK_POW") numbers(line, d->attackPower, 5);
  else if (key == "ATK_DAMAGE") names(line, d->playerHitPicture, 5);
  else if (key == "ATK_DAM_TIME") numbers(line, d->playerHitTime, 5);
  else if (key == "COMBO_POS") d->comboX = fieldNumber(line, 1), d->comboY = fieldNumber(line, 2);
  else if (key == "COMBO") d->combo = list(line, 100);
}

// HP, ATK_DAMAGE and ATK_DAM_TIME also occur in the common section but fill other members here:
// the opponent's HP, and the pictures and times of hits on the player.
void readSection(const std::string& key, const std::string& line, BattleDefs* d) {
  if (key == "BG") d->background = trimBlanks(fieldText(line, 1));
  else if (key == "CHR_L") pairs(line, &d->chrL);
  else if (key == "CHR_R") pairs(line, &d->chrR);
  else if (key == "HP") d->enemyHp = fieldNumber(line, 1);
  else if (key == "POW") d->power = fieldNumber(line, 1), d->powerMax = fieldNumber(line, 2);
  else if (key == "NAME") d->name = trimBlanks(fieldText(line, 1));
  else if (key == "CHR_OFS") d->leftX = fieldNumber(line, 1), d->rightX = fieldNumber(line, 2), d->rightY = fieldNumber(line, 3);
  else if (key == "FINISH") d->finish = fieldNumber(line, 1);
  else if (key == "ATK_MULTI") numbers(line, d->attackMulti, 10);
  else if (key == "ATK_REDUCE") numbers(line, d->attackReduce, 5);
  else if (key == "ATK_DELAY") numbers(line, d->attackDelay, 5);
  else if (key == "ATK_SP") {
    int k = fieldNumber(line, 1);
    // One line describes one attack: number, kind, value. The fields 3, 2, 5 let attack 3 through
    // a guard for half its power. The range check keeps the writes inside the tables.
    if (k >= 1 && k <= 10) d->specialKind[k] = fieldNumber(line, 2), d->specialValue[k] = fieldNumber(line, 3);
  } else if (key == "ATK_COL") {
    // Only the low 24 bits are kept as the colour.
    for (int k = 1; k <= 5; ++k) d->attackColour[k] = (uint32_t)fieldNumber(line, k) & 0xFFFFFFu;
  } else if (key == "ATK_ANIM") names(line, d->attackAnimation, 5);
  else if (key == "ATK_DAMAGE") names(line, d->enemyHitPicture, 5);
  else if (key == "ATK_DAMAGE_R") names(line, d->playerHitPicture, 5);
  else if (key == "ATK_DAM_TIME") numbers(line, d->enemyHitTime, 5);
  else if (key == "DAM_L_SE") names(line, d->hitSoundL, 5);
  else if (key == "DAM_R_SE") names(line, d->hitSoundR, 5);
  else if (key == "SEQ") {
    d->sequence.clear();
    // Numbers above 10 are dropped and the rest close up, so 1 12 3 becomes 1, 3. A 0 ends the
    // list earlier. Users can therefore index the attack tables with any entry.
    for (int v : list(line, 100))
      if (v >= 1 && v <= 10) d->sequence.push_back(v);
  }
}

}  // namespace

bool readBattleDefs(const std::vector<std::string>& lines, const std::string& name, BattleDefs* defs) {
  *defs = BattleDefs();
  const std::string wanted = ":" + upperCaseText(name);
  bool found = false;
  int section = 0;  // 0 none, 1 ":KARVEN", 2 the battle
  // The common section first, whatever the order of the file: its lists come before the
  // battle's replacements (ATK_DAMAGE_R).
  for (int pass = 1; pass <= 2; ++pass) {
    section = 0;
    for (const std::string& raw : lines) {
      std::string line = upperCaseText(raw);
      if (trimBlanks(line).empty()) continue;
      // The colon must be the very first character; an indented one is treated as an ordinary
      // line. The blank check above makes sure there is a first character.
      if (line[0] == ':') {
        std::string head = trimBlanks(line);
        // The common section is tested first, so asking for a battle named KARVEN finds none. Any
        // other heading switches reading off until the next one.
        section = head == ":KARVEN" ? 1 : head == wanted ? 2 : 0;
        if (section == 2 && pass == 2) found = true;
        continue;
      }
      std::string key = trimBlanks(fieldText(line, 0));
      if (section == 1 && pass == 1) readCommon(key, line, defs);
      if (section == 2 && pass == 2) readSection(key, line, defs);
    }
  }
  // 10 tenths is a plain multiplier of one; playerAttack needs at least one entry.
  if (defs->combo.empty()) defs->combo.push_back(10);
  return found;
}
