/*
 * Plays a timed duel whose pace is set by object scripts. startBattle fills gBattleDefs with the
 * fixed numbers, resets gBattle, which holds everything that changes, and builds the textures in
 * gTex. Input sets hovered, guardHeld and pending; damage is applied later from advanceBattle, by
 * playerAttack for the player and by battleStep and resolveAttack for the opponent. While
 * gEngine.objectScriptState is not 0 the rules stand still, so a hit lands after its animation and
 * endBattle runs after the closing one. A change of either side's picture needs composeCharacters,
 * because both sides share one texture.
 */
#include "game/battle.h"

#include <algorithm>
#include <cstdio>

#include "base/engine_state.h"
#include "base/field_rules.h"
#include "base/set_definitions.h"
#include "base/text_case.h"
#include "base/script_errors.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "game/menu_request.h"
#include "game/text_lines.h"
#include "graphics/blending.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/objects.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "sound/channels.h"

BattleState gBattle;
BattleDefs gBattleDefs;

// Entry k - 1 belongs to button k, the number kept in hovered and pending. Buttons 1 to 4 are
// stacked from the bottom up. The screen offset is not included; inside and draw add it.
const BattleRect kBattleButtons[6] = {
    {462, 527, 561, 626}, {462, 423, 561, 522}, {462, 318, 561, 417},
    {462, 214, 561, 313}, {395, 32, 626, 211},  {389, 649, 634, 764},
};

namespace {

// One battleStep covers this much time, and advanceBattle runs one for every two ticks.
constexpr int kStepMs = 33;
constexpr int kGaugeRows = 411;
constexpr int kBarWidth = 357;

// The textures of the battle screen.
enum Tex {
  kBg, kFrame, kHpL, kHpR, kGauge, kDigits, kFlashL, kFlashR,
  // Each button family takes four consecutive slots, so base + buttonState(k) picks the texture.
  // The texture names end in the same digit 0 to 3.
  kAttackButton0, kSpecialButton0 = kAttackButton0 + 4, kGuardButton0 = kSpecialButton0 + 4,
  kCharacters = kGuardButton0 + 4, kPlateL, kPlateR, kTexCount
};
int gTex[kTexCount];
bool gTexInit = false;

void freeTextures() {
  // The array starts as zeros and 0 counts as a valid texture here, so the first call marks every
  // slot empty before the loop could free textures that were never made.
  if (!gTexInit) {
    for (int& t : gTex) t = -1;
    gTexInit = true;
  }
  for (int& t : gTex) {
    if (t >= 0) platTextureFree(t);
    t = -1;
  }
}

// Gives -1 for an empty name or a picture that does not load, and the draw helpers skip -1. The
// caller owns the texture.
int textureOf(const std::string& name) {
  if (name.empty()) return -1;
  int picture = loadPicture(name);
  return picture >= 0 ? platTextureFromPicture(picture) : -1;
}

// The name plate: 234 x 60, the text centred at y 8 in glyphs of 25 pixels.
int plateTexture(const std::string& text) {
  int picture = platPictureCreate(234, 60);
  if (picture < 0) return -1;
  // Integer division gives an advance of 12. A text 84 pixels wide then starts at x (234 - 84) / 2
  // = 75.
  int advance = 25 / 2;
  drawSizedLine(text, (234 - sizedLineWidth(text, advance)) / 2, 8, 25, advance, 0xFFFFFFu, picture);
  int t = platTextureFromPicture(picture);
  platPictureFree(picture);
  return t;
}

void drawPicture(int canvas, const std::string& name, int x, int y) {
  int picture = name.empty() ? -1 : loadPicture(name);
  if (picture >= 0) blendColourKeepAlpha(canvas, picture, x, y);
}

// Draws a side's picture on the work canvas at its placement. A "#" sprite set draws its body at
// its offset (one number moves it down) and each part at its own offset from the body.
void drawSide(int canvas, const std::string& name, int x, int y) {
  if (name.empty()) return;
  if (name[0] != '#') {
    drawPicture(canvas, name, x, y);
    return;
  }
  const std::vector<std::string>& list = gSets.spriteSets;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!sameTextIgnoringCase(list[i], name)) continue;
    int bx = x, by = y;
    // The set is a flat list: the header line, then up to seven lines, cut short by the next line
    // that begins with #. The first of them is the body, and the parts are placed from the body's
    // final position.
    for (size_t j = i + 1, k = 0; j < list.size() && k < 7; ++j, ++k) {
      const std::string& line = list[j];
      if (!line.empty() && line[0] == '#') break;
      int dx = fieldNumber(line, 1), dy = fieldNumber(line, 2);
      // A body line with only one number moves down, not sideways: with the number 40 and a side
      // at (100, 80) the body lands at (100, 120). A part with offsets 5 and -10 is then drawn at
      // (105, 110).
      if (k == 0 && fieldCount(line) == 2) dy = dx, dx = 0;
      if (k == 0) bx += dx, by += dy;
      drawPicture(canvas, trimBlanks(fieldText(line, 0)), k == 0 ? bx : bx + dx, k == 0 ? by : by + dy);
    }
    return;
  }
  reportScriptError("GRA:" + name + platUtf8ToCp932(" がない"));
}

// One side copied through its mask into the characters picture (without a mask, as it is).
void throughMask(int out, int canvas, const char* maskName) {
  int mask = pictureExists(maskName) ? loadPicture(maskName) : -1;
  int w = 0, h = 0;
  // The mask is used only at exactly the size of the canvas, 1024 x 768; with another size the
  // side is copied unmasked.
  if (mask >= 0 && platPictureSize(mask, &w, &h) == 0 && w == 1024 && h == 768) blendMasked(out, canvas, mask);
  else blendColourKeepAlpha(out, canvas, 0, 0);
}

// Builds the one texture that holds both sides. The opponent is copied first, so the player's side
// lies on top where they overlap. Both work pictures are freed again; only the texture stays.
void composeCharacters() {
  if (gTex[kCharacters] >= 0) platTextureFree(gTex[kCharacters]);
  gTex[kCharacters] = -1;
  int out = platPictureCreate(1024, 768);
  if (out < 0) return;
  const BattleDefs& d = gBattleDefs;
  int canvas = platPictureCreate(1024, 768);
  if (canvas >= 0) {
    drawSide(canvas, gBattle.enemyPicture, d.rightX, d.rightY + 80);
    throughMask(out, canvas, "bt_mask_r");
    // The canvas is shared, so it must be emptied here or the opponent would be copied a second
    // time through the left mask.
    platPictureFill(canvas, 0);
    drawSide(canvas, gBattle.playerPicture, d.leftX, 80);
    throughMask(out, canvas, "bt_mask_l");
    platPictureFree(canvas);
  }
  gTex[kCharacters] = platTextureFromPicture(out);
  platPictureFree(out);
}

const std::string& chrName(const std::vector<std::pair<std::string, int>>& list, int index) {
  // The result is a reference, so the empty fallback has to outlive the call.
  static const std::string none;
  return index >= 0 && index < (int)list.size() ? list[index].first : none;
}

// The next CHR picture while the HP is below the percent of the current pair.
bool changePicture(const std::vector<std::pair<std::string, int>>& list, int* index, int hp, int max) {
  bool changed = false;
  while (*index + 1 < (int)list.size() && (long long)hp * 100 < (long long)list[*index].second * max) {
    ++*index;
    changed = true;
  }
  return changed;
}

// Attack 0 stands for no attack and reads as 0, as does any number outside the tables.
int tableAt(const int* table, int k) { return k >= 1 && k < kBattleAttacks ? table[k] : 0; }
const std::string& nameAt(const std::string* table, int k) {
  static const std::string none;
  return k >= 1 && k < kBattleAttacks ? table[k] : none;
}

// Does not stop at 0; the callers' later checks do that. A flash of 8 starts at full strength, one
// of 4 at alpha 128.
void playerLoses(int amount, int flash) {
  gBattle.playerHp -= amount;
  gBattle.flashL = flash;
}

// Applies the opponent's attack after its animation, then sets up the next one. The defeat itself
// is noticed by the next battleStep, in phase 0.
void resolveAttack() {
  BattleState& b = gBattle;
  const BattleDefs& d = gBattleDefs;
  int k = b.attack, s = tableAt(d.specialKind, k), v = tableAt(d.specialValue, k);
  if (b.guarded) {
    // A guarded attack costs charge instead of HP, except kind 2, which still takes a share of the
    // power: power 50 and value 3 cost 15 HP.
    b.charge = std::max(0, b.charge - tableAt(d.attackReduce, k));
    if (s == 2) playerLoses(b.power * v / 10, 4);
  } else {
    // Kind 1 raises the power before the damage is worked out, so this very hit already gains from
    // it.
    if (s == 1) b.power = std::min(b.power + v, b.powerMax);
    else b.comboPos = 0;
    // The multiplier is in tenths: 15 with power 40 gives 60.
    int damage = tableAt(d.attackMulti, k) * b.power / 10;
    playerLoses(damage, 8);
    // Kind 3 repeats the full damage of this hit v more times, about a second apart, counted down
    // by battleStep.
    if (s == 3) b.dotCount = v, b.dotTimer = 1000, b.dotDamage = damage;
    b.damageTimerL = tableAt(d.enemyHitTime, k);
    const std::string& hit = nameAt(d.enemyHitPicture, k);
    if (!hit.empty() && pictureExists(hit)) {
      b.playerPicture = hit;
      composeCharacters();
    }
    if (!nameAt(d.hitSoundL, k).empty()) playSe(nameAt(d.hitSoundL, k));
  }
  if (b.playerHp < 0) b.playerHp = 0;
  if (changePicture(d.chrL, &b.chrL, b.playerHp, b.playerMax)) {
    // While a hit picture is showing it stays, and battleStep puts up the new CHR picture when the
    // timer ends.
    if (b.damageTimerL == 0) b.playerPicture = chrName(d.chrL, b.chrL);
    composeCharacters();
  }
  ++b.seqPos;
  // The sequence starts over after its last attack. An empty one leaves phase 2, in which the
  // opponent does nothing.
  if (b.seqPos >= (int)d.sequence.size()) b.seqPos = 0;
  b.attack = d.sequence.empty() ? 0 : d.sequence[b.seqPos];
  b.countdown = tableAt(d.attackDelay, b.attack);
  b.phase = d.sequence.empty() ? 2 : 0;
  b.subPhase = 0;
}

void playerAttack(int k) {
  BattleState& b = gBattle;
  const BattleDefs& d = gBattleDefs;
  b.flashR = 8;
  // The combo list holds at least one entry, as readBattleDefs sees to; size() - 1 relies on that.
  // The position advances with each attack and stays on the last entry.
  b.multiplier = d.combo[std::min<size_t>(b.comboPos, d.combo.size() - 1)];
  if (b.comboPos + 1 < (int)d.combo.size()) ++b.comboPos;
  b.comboShown = b.comboPos != 0;
  // Power 30 at multiplier 15 takes 45 HP.
  b.enemyHp -= tableAt(d.attackPower, k) * b.multiplier / 10;
  // Attack k costs k fifths of the full gauge: attack 3 of a maximum of 1000 costs 600.
  b.charge -= k * b.chargeMax / 5;
  // With FINISH set, attacks 1 to 4 leave the opponent at 1 HP, so only attack 5 can win.
  if (d.finish != 0 && k < 5 && b.enemyHp <= 0) b.enemyHp = 1;
  if (b.enemyHp <= 0) {
    b.enemyHp = 0;
    gVars.V[100] = 1;
    b.over = 1;
    startManpu("BATTLE_WIN", 0, false);
  }
  if (changePicture(d.chrR, &b.chrR, b.enemyHp, b.enemyMax)) {
    b.enemyPicture = chrName(d.chrR, b.chrR);
    composeCharacters();
  }
  b.damageTimerR = tableAt(d.playerHitTime, k);
  const std::string& hit = nameAt(d.playerHitPicture, k);
  if (!hit.empty() && pictureExists(hit)) {
    b.enemyPicture = hit;
    composeCharacters();
  }
  if (!nameAt(d.hitSoundR, k).empty()) playSe(nameAt(d.hitSoundR, k));
  // Clearing this lets advanceBattle go on to the clock, or to endBattle once the winning
  // animation is over.
  b.pending = 0;
}

bool inside(const BattleRect& r, int x, int y) {
  int ox = gScreen.offsetX, oy = gScreen.offsetY;
  return x >= r.left + ox && x < r.right + ox && y >= r.top + oy && y < r.bottom + oy;
}

void draw(int texture, int x, int y, bool transparent = true) {
  if (texture >= 0) platDrawTexture(gScreen.offsetX + x, gScreen.offsetY + y, texture, transparent);
}
void drawPart(int texture, int x, int y, int sx, int sy, int w, int h) {
  if (texture >= 0 && w > 0 && h > 0) platDrawSub(gScreen.offsetX + x, gScreen.offsetY + y, sx, sy, w, h, texture, true);
}

// 0 is unavailable, 1 available, 2 under the pointer and 3 under it with the mouse button down.
// The guard has no state 1, since it does not depend on the charge.
int buttonState(int k) {
  const BattleState& b = gBattle;
  bool available = k == 5 ? b.chargeLevel == 5 : k <= 4 && k <= b.chargeLevel;
  bool held = (sysVar(kSysMouseButtons) & 1) != 0;
  if (k == 6) return b.hovered == 6 ? (held ? 3 : 2) : 0;
  if (!available) return 0;
  if (b.hovered == k) return held ? 3 : 2;
  return 1;
}

}  // namespace

void startBattle(const std::string& name, const std::vector<std::string>& lines) {
  // Parsed into a local first, so an unknown name leaves the current battle and its textures
  // untouched.
  BattleDefs defs;
  if (!readBattleDefs(lines, name, &defs)) {
    reportScriptError(name + platUtf8ToCp932("がない"));
    return;
  }
  clearPictureCache();
  releaseBgcv();
  beginTransition(2);
  setSysVar(kSysWindowShown, 0);
  freeTextures();
  gBattleDefs = defs;
  BattleState& b = gBattle;
  b = BattleState();
  b.playerHp = b.playerMax = defs.hp;
  b.enemyHp = b.enemyMax = defs.enemyHp;
  b.power = defs.power;
  b.powerMax = defs.powerMax;
  b.chargeMax = defs.chargeMax;
  b.playerPicture = chrName(defs.chrL, 0);
  b.enemyPicture = chrName(defs.chrR, 0);
  b.attack = defs.sequence.empty() ? 0 : defs.sequence[0];
  b.countdown = tableAt(defs.attackDelay, b.attack);
  b.phase = defs.sequence.empty() ? 2 : 0;
  // Must be set before rebuildBattleTextures, which makes nothing for an inactive battle. The
  // pictures and gBattleDefs must be filled by then too.
  b.active = true;
  setSysVar(kSysSaveControl, 3);
  askWindowMenuRefresh(0);
  rebuildBattleTextures();
  gEngine.gameMode = 4;
  startManpu("BATTLE_START", 0, false);
}

void rebuildBattleTextures() {
  freeTextures();
  if (!gBattle.active) return;
  gTex[kBg] = textureOf(gBattleDefs.background);
  gTex[kFrame] = textureOf("bt_frame2");
  gTex[kHpL] = textureOf("bt_hp_l");
  gTex[kHpR] = textureOf("bt_hp_r");
  gTex[kGauge] = textureOf("bt_chargegauge");
  gTex[kDigits] = textureOf("btl_num");
  gTex[kFlashL] = textureOf("dam_l");
  gTex[kFlashR] = textureOf("dam_r");
  for (int s = 0; s < 4; ++s) {
    gTex[kAttackButton0 + s] = textureOf("bt_atbt_" + std::to_string(s));
    gTex[kSpecialButton0 + s] = textureOf("bt_spbt_" + std::to_string(s));
    gTex[kGuardButton0 + s] = textureOf("bt_Gbt_" + std::to_string(s));
  }
  // Unlike the pictures, the plates are drawn from text, and composeCharacters reads the pictures
  // shown now, so a rebuild in mid-battle keeps the current look.
  gTex[kPlateL] = plateTexture(platUtf8ToCp932("カルヴェンア"));
  gTex[kPlateR] = plateTexture(gBattleDefs.name);
  composeCharacters();
}

void battleStep() {
  BattleState& b = gBattle;
  const BattleDefs& d = gBattleDefs;
  // A timer of 500 ends on the 16th step. The picture returns to the current CHR index, which may
  // have moved on meanwhile.
  if (b.damageTimerL != 0 && (b.damageTimerL -= kStepMs) <= 0) {
    b.damageTimerL = 0;
    b.playerPicture = chrName(d.chrL, b.chrL);
    composeCharacters();
  }
  if (b.damageTimerR != 0 && (b.damageTimerR -= kStepMs) <= 0) {
    b.damageTimerR = 0;
    b.enemyPicture = chrName(d.chrR, b.chrR);
    composeCharacters();
  }
  if (b.dotCount != 0) {
    b.dotTimer -= kStepMs;
    // The timer must fall below 0, so with steps of 33 the damage comes every 31 steps.
    if (b.dotTimer < 0) {
      b.dotTimer = 1000;
      --b.dotCount;
      playerLoses(b.dotDamage, 8);
    }
  }
  if (b.phase == 0) {
    b.countdown -= kStepMs;
    // A second step is taken off while time remains, so the countdown falls by up to 66 per call:
    // 1000 lasts 16 calls.
    if (b.countdown > 0) b.countdown -= kStepMs;
    if (b.countdown <= 0) {
      b.countdown = 0;
      b.phase = 1;
      b.subPhase = 0;
    }
    // Catches HP lost to the last attack or to damage over time, and returns before another attack
    // can start.
    if (b.playerHp <= 0) {
      b.playerHp = 0;
      gVars.V[100] = 2;
      b.over = 1;
      startManpu("BATTLE_LOSE", 0, false);
      return;
    }
  }
  // Not an else: a countdown that has just run out starts its attack in this same step.
  if (b.phase != 1) return;
  if (b.subPhase == 0) {
    // The guard is fixed when the attack starts; letting go during the animation changes nothing.
    b.guarded = b.guardHeld;
    startManpu(b.guarded ? std::string("DEFENCE") : nameAt(d.attackAnimation, b.attack), 0, false);
    b.subPhase = 1;
  } else if (b.subPhase == 1) {
    // advanceBattle may run several steps in one call, so an animation begun in the previous step
    // can still be playing here.
    if (gEngine.objectScriptState == 0) b.subPhase = 2;
  } else {
    resolveAttack();
  }
}

void advanceBattle() {
  BattleState& b = gBattle;
  if (!b.active || gEngine.gameMode != 4) return;
  if (gEngine.objectScriptState != 0) return;
  if (b.pending != 0) {
    playerAttack(b.pending);
    return;
  }
  if (b.over) {
    endBattle();
    return;
  }
  const BattleDefs& d = gBattleDefs;
  // Late frames are made up for: from tick 0 with framesBehind 2 the tick becomes 3, which runs
  // one step and leaves 1 for the next frame.
  b.tick += 1 + gEngine.framesBehind;
  while (b.tick > 1) {
    // Counts full fifths of the gauge: 450 of 1000 is level 2. Level k is what attack k needs.
    b.chargeLevel = b.chargeMax > 0 ? b.charge * 5 / b.chargeMax : 0;
    // Attack 5 is offered only when its base power is enough to bring the opponent to 0.
    if (b.chargeLevel == 5 && b.enemyHp > d.attackPower[5]) b.chargeLevel = 4;
    b.tick -= 2;
    if (b.guardHeld) {
      b.charge -= d.chargeDrain;
      // Guarding within guardTime of the attack brings it on at once, as battleStep ends a
      // countdown of 0.
      if (d.guardTime >= b.countdown) b.countdown = 0;
    } else {
      b.charge += d.chargeGain;
    }
    b.charge = std::min(b.charge, b.chargeMax);
    battleStep();
    // After a defeat no further catch-up step may run.
    if (b.over) break;
  }
}

void drawBattle() {
  const BattleState& b = gBattle;
  const BattleDefs& d = gBattleDefs;
  if (!b.active) return;
  platSetBlendAlpha(255);
  draw(gTex[kBg], 0, 0, false);
  draw(gTex[kCharacters], 0, 0);
  draw(gTex[kFrame], 0, 0);
  draw(gTex[kPlateL], 72, 61);
  draw(gTex[kPlateR], 700, 61);
  // The charge gauge: its bottom g rows.
  int g = b.chargeMax > 0 ? std::clamp(b.charge, 0, b.chargeMax) * kGaugeRows / b.chargeMax : 0;
  int gw = 0, gh = 0;
  if (gTex[kGauge] >= 0 && platTextureSize(gTex[kGauge], &gw, &gh) == 0) {
    // Charge 500 of 1000 gives 205 rows, taken from the bottom of the texture and drawn from y
    // 421, so the gauge fills upwards.
    int rows = std::min(g, gh);
    drawPart(gTex[kGauge], 400, 626 - rows, 0, gh - rows, 32, rows);
  }
  // The countdown of the opponent's attack.
  int delay = tableAt(d.attackDelay, b.attack);
  // The box shrinks as the attack comes nearer: 1500 left of 3000 is 205 rows. A delay of 0 draws
  // none.
  int c = delay > 0 ? std::max(0, b.countdown) * kGaugeRows / delay : 0;
  if (b.phase == 1 && b.subPhase == 0 && (gEngine.frameCounter & 2) != 0) c = kGaugeRows;
  c = std::min(c, kGaugeRows);
  if (c > 0) platDrawBox(gScreen.offsetX + 592, gScreen.offsetY + 626 - c, gScreen.offsetX + 624,
                         gScreen.offsetY + 626, d.attackColour[std::clamp(b.attack, 0, 10)], true);
  // HP bars; the opponent's blinks while a finishing attack would end the battle.
  int wl = b.playerMax > 0 ? std::max(0, b.playerHp) * kBarWidth / b.playerMax : 0;
  drawPart(gTex[kHpL], 38, 24, 0, 0, wl, 26);
  // Once attack 5 is strong enough the bar is shown for 8 frames and hidden for 8. This is the
  // same HP condition that unlocks level 5.
  if (b.enemyHp > d.attackPower[5] || (gEngine.frameCounter & 8) != 0) {
    int wr = b.enemyMax > 0 ? std::max(0, b.enemyHp) * kBarWidth / b.enemyMax : 0;
    drawPart(gTex[kHpR], 629, 24, 0, 0, wr, 26);
  }
  for (int k = 1; k <= 6; ++k) {
    int base = k <= 4 ? kAttackButton0 : k == 5 ? kSpecialButton0 : kGuardButton0;
    draw(gTex[base + buttonState(k)], kBattleButtons[k - 1].left, kBattleButtons[k - 1].top);
  }
  // Digits are 30 x 45 cells in a row. Multiplier 15 takes the 1 from source x 30 and the 5 from
  // source x 150, with a narrow piece between them; 10 or less shows nothing.
  if (b.comboShown && b.multiplier > 10) {
    int x = d.comboX, y = d.comboY, m = b.multiplier;
    drawPart(gTex[kDigits], x + 30, y, 30 * (m / 10 % 10), 0, 30, 45);
    drawPart(gTex[kDigits], x + 60, y, 300, 0, 10, 45);
    drawPart(gTex[kDigits], x + 70, y, 30 * (m % 10), 0, 30, 45);
    drawPart(gTex[kDigits], x, y, 314, 0, 30, 45);
  }
  drawManpus(0, 0, 0);
  drawManpus(1, 0, 0);
  // Flashes wait for the animation to end, and settleBattle does not fade them until then, so none
  // is lost behind it.
  if (gEngine.objectScriptState != 0) return;
  if (b.flashR != 0) {
    // 8 gives 256, capped to 255; 7 gives 224, and so on down.
    platSetBlendAlpha(std::min(b.flashR * 32, 255));
    draw(gTex[kFlashR], 637, 118);
  }
  if (b.flashL != 0) {
    platSetBlendAlpha(std::min(b.flashL * 32, 255));
    draw(gTex[kFlashL], 10, 118);
  }
  platSetBlendAlpha(255);
}

void settleBattle() {
  BattleState& b = gBattle;
  if (!b.active || gEngine.objectScriptState != 0) return;
  if (b.flashR != 0) --b.flashR;
  if (b.flashL != 0) --b.flashL;
}

void battlePointerMoved() {
  gBattle.hovered = 0;
  for (int k = 0; k < 6; ++k)
    if (inside(kBattleButtons[k], gEngine.mouseX, gEngine.mouseY)) {
      gBattle.hovered = k + 1;
      break;
    }
}

void battleFocusRects(FocusRects& out) {
  if (!gBattle.active) return;
  for (const BattleRect& r : kBattleButtons) out.push_back({r.left, r.top, r.right, r.bottom});
}

bool battlePressed(int bits) {
  BattleState& b = gBattle;
  if (!b.active || b.hovered == 0) return true;
  // Comes before the checks below, so the guard can be raised while an animation plays or an
  // attack is under way.
  if (b.hovered == 6) b.guardHeld = 1;
  if (gEngine.objectScriptState != 0 || b.subPhase != 0 || b.playerHp <= 0) return true;
  int k = b.hovered;
  if (k >= 1 && k <= 5 && b.chargeLevel >= k) {
    // Zeroing the level keeps a second press from queuing another attack before advanceBattle
    // works it out again. The hit waits in pending until the animation is over.
    b.chargeLevel = 0;
    b.pending = k;
    char name[16];
    std::snprintf(name, sizeof name, "KRV_A%d", k);
    startManpu(name, 0, false);
  }
  return true;
}

void battleReleased(int) { gBattle.guardHeld = 0; }

void endBattle() {
  freeTextures();
  // Remembered before the reset, so that a call without a battle leaves the save control and the
  // window menu alone.
  bool wasActive = gBattle.active;
  gBattle = BattleState();
  if (gEngine.gameMode == 4) gEngine.gameMode = 1;
  if (!wasActive) return;
  setSysVar(kSysSaveControl, 0);
  askWindowMenuRefresh(0);
}

void specialHook(int) {}
void dictionaryHook(int) {}
