// The battle: its definitions, the rules step by step, a won and a lost battle and its frames.
#include "game/battle.h"

#include "base/options.h"
#include "base/script_errors.h"
#include "base/set_definitions.h"
#include "core/frame_draw.h"
#include "core/frame_driver.h"
#include "game/game_fixture.h"
#include "support/golden.h"

namespace {

// Source pictures of the battle screen; the frames are checked against them.
Bgra gaugePixel(int x, int y) { return {0, (uint8_t)(255 - y / 2), (uint8_t)(y / 2), 255}; }
// Red grows by one every three columns, so a bar cut off at the wrong column or drawn from a
// shifted source shows in the colour. The last column, 356, gives 120 + 118 = 238, which still
// fits a byte.
Bgra hpLeft(int x, int y) { return {0, 0, (uint8_t)(120 + x / 3), 255}; }
Bgra hpRight(int x, int y) { return {(uint8_t)(120 + x / 3), 60, 0, 255}; }
// Green grows by one every eight rows, so a test can tell bare background from the flat colours
// drawn over it.
Bgra background(int x, int y) { return {90, (uint8_t)(20 + y / 8), 30, 255}; }
Bgra solid(int b, int g, int r) { return {b, g, r, 255}; }
Bgra digitPixel(int x, int y) {
  // Cells of 30: a lighter bar whose height says the digit; the point and the sign in white.
  if (x >= 300) return (x < 310 ? (y > 35) : (y > 15 && y < 30)) ? Bgra{255, 255, 255, 255} : Bgra{0, 0, 0, 0};
  // Digit 1 is light from row 45 - 8 = 37 down and digit 5 from row 21, so the height of the bar
  // tells which cell was copied.
  int d = x / 30;
  return y >= 45 - 4 * (d + 1) ? Bgra{0, 220, 255, 255} : Bgra{40, 40, 40, 255};
}

// The pictures are drawn by formula, so a test can work out the expected pixel from the same
// functions. Each mask is white over its own half of the screen, split at column 512.
std::vector<GamePicture> battlePictures() {
  std::vector<GamePicture> p = {
      {"BRT_BG2", 1024, 768, background},
      {"BT_FRAME2", 1024, 768, [](int x, int y) { bool edge = x < 8 || y < 8 || x >= 1016 || y >= 760;
                                                   return edge ? Bgra{200, 200, 200, 255} : Bgra{0, 0, 0, 0}; }},
      {"BT_MASK_L", 1024, 768, [](int x, int) { int v = x < 512 ? 255 : 0; return Bgra{v, v, v, 255}; }},
      {"BT_MASK_R", 1024, 768, [](int x, int) { int v = x >= 512 ? 255 : 0; return Bgra{v, v, v, 255}; }},
      {"BT_HP_L", 357, 26, hpLeft},
      {"BT_HP_R", 357, 26, hpRight},
      {"BT_CHARGEGAUGE", 32, 411, gaugePixel},
      {"BTL_NUM", 344, 45, digitPixel},
      {"DAM_L", 300, 300, [](int, int) { return solid(0, 0, 255); }},
      {"DAM_R", 300, 300, [](int, int) { return solid(255, 255, 255); }},
      {"KAR", 250, 500, [](int x, int y) { return solid(40, 160 + y / 10, 40); }},
      {"ENEMY", 250, 500, [](int x, int y) { return solid(160, 40, 120 + y / 10); }},
      {"ENEMY2", 250, 500, [](int x, int y) { return solid(60, 60, 200); }},
      {"ENEMY_D", 250, 500, [](int, int) { return solid(255, 255, 0); }},
      {"KAR_D", 250, 500, [](int, int) { return solid(0, 255, 255); }},
      {"STAR", 24, 24, [](int x, int y) { bool in = (x >= 8 && x < 16) || (y >= 8 && y < 16);
                                          return in ? Bgra{0, 230, 255, 255} : Bgra{0, 0, 0, 0}; }},
  };
  // One brightness for each button state, so a single pixel tells which state was drawn: 60 is
  // state 0, 140 state 1, 200 state 2.
  const int shade[4] = {60, 140, 200, 255};
  for (int s = 0; s < 4; ++s) {
    // The lambdas must capture this by value: they are stored in the pictures and called when the
    // archive is written, long after the loop variable is gone.
    int v = shade[s];
    p.push_back({"BT_ATBT_" + std::to_string(s), 99, 99, [=](int, int) { return solid(v, v / 2, 0); }});
    p.push_back({"BT_SPBT_" + std::to_string(s), 231, 179, [=](int, int) { return solid(0, v / 2, v); }});
    p.push_back({"BT_GBT_" + std::to_string(s), 245, 115, [=](int, int) { return solid(v / 2, v, 0); }});
  }
  return p;
}

// COMBO counts in tenths and its 0 ends the list. Button 1 has ATK_POW 10, so at combo 15 it takes
// 10 x 15 / 10 = 15 from the opponent.
const std::vector<std::string> kCommon = {
    ":KARVEN", "HP,100", "CHG_MAX,100", "CHG,2,1", "ATK_POW,10,20,30,40,100",
    "ATK_DAMAGE,ENEMY_D,ENEMY_D,ENEMY_D,ENEMY_D,ENEMY_D", "ATK_DAM_TIME,330,330,330,330,330", "COMBO_POS,120,660", "COMBO,10,15,20,0",
};
// The opponent starts at power 10 and can rise to 30. ATK_MULTI is in tenths too, so attack 1
// takes 10 x 10 / 10 = 10 and attack 2 takes 20. SEQ ends at its 0 and leaves the attacks 1 and 2.
const std::vector<std::string> kFight = {
    ":FIGHT", "CHR_L,KAR,0", "CHR_R,ENEMY,50,ENEMY2,0", "HP,150", "POW,10,30", "NAME,Enemy",
    "CHR_OFS,60,700,0", "ATK_MULTI,10,20", "ATK_REDUCE,5,5", "ATK_DELAY,990,660",
    "ATK_COL,$FF4000,$00FF80", "ATK_ANIM,A1,A2", "ATK_DAMAGE,KAR_D,KAR_D", "ATK_DAM_TIME,330,330", "SEQ,1,2,0",
};

// Object scripts of the test: each animation holds the script for a few frames.
const std::vector<std::string> kObjects = {
    ":A1", "TYPE:ABS,DEVOTE", "GRA:STAR", "X700,Y300,P1,W3,E",
    ":A2", "TYPE:ABS,DEVOTE", "GRA:STAR", "X700,Y340,P1,W3,E",
    ":DEFENCE", "TYPE:ABS,DEVOTE", "GRA:STAR", "X200,Y300,P1,W3,E",
    ":KRV_A1", "TYPE:ABS,DEVOTE", "GRA:STAR", "X300,Y300,P1,W3,E",
    ":KRV_A5", "TYPE:ABS,DEVOTE", "GRA:STAR", "X300,Y200,P1,W3,E",
    ":BATTLE_WIN", "TYPE:ABS,DEVOTE", "GRA:STAR", "X500,Y380,P1,W3,E",
    ":BATTLE_LOSE", "TYPE:ABS,DEVOTE", "GRA:STAR", "X500,Y380,P1,W3,E",
};

// The order carries the meaning: extraCommon must stand before :FIGHT to belong to the common
// part, and extra lines follow the standard ones so that a repeated key replaces the earlier
// value. The lists that grow are taken by value, which leaves the constants as they are for the
// next battle.
std::vector<std::string> withLines(std::vector<std::string> common, const std::vector<std::string>& extraCommon,
                                   std::vector<std::string> fight, const std::vector<std::string>& extraFight) {
  common.insert(common.end(), extraCommon.begin(), extraCommon.end());
  fight.insert(fight.end(), extraFight.begin(), extraFight.end());
  common.insert(common.end(), fight.begin(), fight.end());
  return common;
}

// Tests set the fields of gBattle by hand between steps to reach a situation quickly, so each
// works on the global battle state and relies on start() and endBattle() to renew it.
struct Battle : GameFixture {
  void SetUp() override {
    open(1024, 768, battlePictures());
    setManpuDefinitions(kObjects);
  }
  void TearDown() override {
    // The battle ends first, while the platform and the archives are still open. Some tests have
    // already ended theirs or never got one started, so endBattle() has to accept being called
    // without a running battle.
    endBattle();
    setManpuDefinitions({});
    GameFixture::TearDown();
  }
  void start(const std::vector<std::string>& extraCommon = {}, const std::vector<std::string>& extraFight = {}) {
    // The definitions say :FIGHT, so each start also relies on the name being matched without
    // regard to case.
    startBattle("fight", withLines(kCommon, extraCommon, kFight, extraFight));
    cutTransitionShort();
    gEngine.movieState = 0;
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(gEngine.gameMode, 4);
  }
  // Battle steps with the object scripts let go at once.
  void steps(int n) {
    for (int k = 0; k < n; ++k) {
      // A non-zero state means an object script is running and holds the rules. Cleared before
      // each step, so the tests count rule steps without the length of the animations.
      gEngine.objectScriptState = 0;
      battleStep();
    }
  }
  // Steps until the opponent's attack is resolved and the next countdown begins.
  int stepsToNextAttack() {
    // Phase 0 alone is not enough, since it also holds while the present countdown runs; the
    // position in the sequence must have moved as well. The longest delay used here, 9990 at 66 a
    // step, takes 152 steps, so the limit of 199 is reached only when no attack follows, and gives
    // -1.
    int first = gBattle.seqPos;
    for (int k = 1; k < 200; ++k) {
      steps(1);
      if (gBattle.seqPos != first && gBattle.phase == 0) return k;
    }
    return -1;
  }
  void press(int button) {
    // Sets the button under the pointer directly, without a mouse position. Buttons 1 to 4 are the
    // attacks, 5 the finishing attack and 6 the guard.
    gBattle.hovered = button;
    battlePressed(1);
  }
};

TEST_F(Battle, DefinitionsTakeTheirDefaultsAndLimits) {
  BattleDefs d;
  // No line here gives a guard time, a background or a combo, so those checks see the defaults.
  // ATK_SP reads as attack, kind, value; attack 11 lies beyond the ten attacks and must not spoil
  // the read.
  ASSERT_TRUE(readBattleDefs({":KARVEN", ":X", "ATK_SP,7,2,5", "ATK_SP,11,1,1", "SEQ,3,0,4"}, "x", &d));
  EXPECT_EQ(d.guardTime, 100);
  EXPECT_EQ(d.background, "brt_bg2");
  EXPECT_EQ(d.combo, std::vector<int>{10});
  EXPECT_EQ(d.specialKind[7], 2);
  EXPECT_EQ(d.specialValue[7], 5);
  EXPECT_EQ(d.sequence, std::vector<int>{3});

  // The same object is read into again, so values of the first read must not survive: the sequence
  // has to be {1}, not {3, 1}.
  ASSERT_TRUE(readBattleDefs(withLines(kCommon, {"GUARD_TIME,250", "COMBO,5,0,7"}, kFight,
                                       {"SEQ,1,0,2", "ATK_MULTI,1,2,3,4,5,6,7,8,9,10,11", "ATK_DELAY,1,2,3,4,5,6,7",
                                        "BG,ARENA", "CHR_L,A,80,B,40,C,0,D,10", "ATK_DAMAGE_R,X_D"}), "Fight", &d));
  EXPECT_EQ(d.guardTime, 250);
  EXPECT_EQ(d.combo, std::vector<int>{5});
  EXPECT_EQ(d.sequence, std::vector<int>{1});
  // The tables count from 1, like the attack numbers, so entry 10 holds the tenth value of the
  // line and the eleventh has no place.
  EXPECT_EQ(d.attackMulti[10], 10);
  EXPECT_EQ(d.attackDelay[5], 5);
  EXPECT_EQ(d.attackDelay[6], 0);  // the five-value keys stop at 5
  EXPECT_EQ(d.background, "ARENA");
  ASSERT_EQ(d.chrL.size(), 3u);    // ended by the percent 0
  EXPECT_EQ(d.chrL[2].first, "C");
  EXPECT_EQ(d.playerHitPicture[1], "X_D");  // the battle's list replaces the common one
  EXPECT_EQ(d.playerHitPicture[2], "");
  EXPECT_EQ(d.attackColour[1], 0xFF4000u);

  // SEQ outside 1..10 skipped; at most 100 values read.
  std::string longSeq = "SEQ";
  // Every third value is 11. Of the first 100, those at 0, 3, ... 99 are 34 skipped values, which
  // leaves 66; skipped values therefore count towards the limit.
  for (int k = 0; k < 150; ++k) longSeq += k % 3 == 0 ? ",11" : ",2";
  ASSERT_TRUE(readBattleDefs({":Y", longSeq}, "Y", &d));
  EXPECT_EQ(d.sequence.size(), 66u);
  EXPECT_FALSE(readBattleDefs(kCommon, "nothing", &d));
}

TEST_F(Battle, MissingBattleReportsTheNameAndStaysInScriptMode) {
  gOptions.logScriptErrors = true;
  testing::internal::CaptureStderr();
  // Called directly because start() asserts battle mode, which must not be reached here.
  startBattle("ghost", withLines(kCommon, {}, kFight, {}));
  std::string err = testing::internal::GetCapturedStderr();
  // The options are global, so the switch goes back before the checks.
  gOptions.logScriptErrors = false;
  EXPECT_EQ(gEngine.gameMode, 1);
  EXPECT_NE(err.find("ghost\xe3\x81\x8c\xe3\x81\xaa\xe3\x81\x84"), std::string::npos) << err;  // "ghostがない"
  EXPECT_FALSE(gBattle.active);
}

TEST_F(Battle, StartSetsTheModeTheFirstAttackAndThePictures) {
  start();
  EXPECT_EQ(sysVar(kSysSaveControl), 3);
  EXPECT_EQ(sysVar(kSysWindowShown), 0);
  EXPECT_EQ(gBattle.attack, 1);
  EXPECT_EQ(gBattle.countdown, 990);
  EXPECT_EQ(gBattle.enemyHp, 150);
  EXPECT_EQ(gBattle.playerPicture, "KAR");
  endBattle();
  EXPECT_EQ(gEngine.gameMode, 1);
  EXPECT_EQ(sysVar(kSysSaveControl), 0);
}

TEST_F(Battle, SequenceRepeatsFromItsStart) {
  start();
  std::vector<int> attacks = {gBattle.attack};
  // Four attacks take 10 + 20 + 10 + 20 = 60 of the player's 100, so the battle is still running
  // at the last one.
  for (int k = 0; k < 4; ++k) {
    ASSERT_GT(stepsToNextAttack(), 0);
    attacks.push_back(gBattle.attack);
  }
  EXPECT_EQ(attacks, (std::vector<int>{1, 2, 1, 2, 1}));
}

TEST_F(Battle, CountdownOf990LastsFifteenSteps) {
  start();
  // A step takes 66 off the countdown: 14 steps leave 66, and the fifteenth reaches 0 and starts
  // the attack.
  steps(14);
  EXPECT_EQ(gBattle.phase, 0);
  EXPECT_EQ(gBattle.countdown, 990 - 14 * 66);
  steps(1);
  EXPECT_EQ(gBattle.phase, 1);
  EXPECT_EQ(gBattle.countdown, 0);
}

TEST_F(Battle, OpponentAttacksHurtGuardReducesAndSpecialKindsAct) {
  struct Case {
    const char* name;
    std::vector<std::string> extra;
    bool guard;
    int playerHp, charge, power;
  };
  // A guard stops the plain attack but costs ATK_REDUCE 5 of the charge. Kind 2 still takes 5
  // through it. Kind 1 raises the power before the damage is worked out: 10 + 25 is cut to 30, and
  // that same attack already takes 30.
  const Case cases[] = {
      {"plain hit", {}, false, 100 - 10, 50, 10},
      {"guarded", {}, true, 100, 45, 10},
      {"kind 2 through the guard", {"ATK_SP,1,2,5"}, true, 100 - 5, 45, 10},
      {"kind 1 powers up", {"ATK_SP,1,1,25"}, false, 100 - 30, 50, 30},  // capped at 30
      {"kind 3 starts damage over time", {"ATK_SP,1,3,2"}, false, 90, 50, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start({}, c.extra);
    gBattle.charge = 50;
    gBattle.guardHeld = c.guard;
    ASSERT_GT(stepsToNextAttack(), 0);
    EXPECT_EQ(gBattle.playerHp, c.playerHp);
    EXPECT_EQ(gBattle.charge, c.charge);
    EXPECT_EQ(gBattle.power, c.power);
    EXPECT_EQ(gBattle.guarded, c.guard);
    // The flash follows the damage, not the attack: none when the guard let nothing through, 4 for
    // a guarded loss and 8 for an open hit.
    EXPECT_EQ(gBattle.flashL, c.playerHp == 100 ? 0 : c.guard ? 4 : 8);
    endBattle();
  }
}

TEST_F(Battle, DamageOverTimeTicksEveryThousandMs) {
  // The second delay must outlast the ticks: the 102 steps after the first attack use 102 x 66 =
  // 6732 of its 9990, so no further hit mixes into the player's points.
  start({}, {"ATK_SP,1,3,2", "ATK_DELAY,9990,9990"});
  ASSERT_GT(stepsToNextAttack(), 0);
  EXPECT_EQ(gBattle.playerHp, 90);
  EXPECT_EQ(gBattle.dotCount, 2);
  steps(30);
  EXPECT_EQ(gBattle.playerHp, 90);
  steps(1);  // 1000 - 31 x 33 is below 0
  EXPECT_EQ(gBattle.playerHp, 80);
  // The timer starts again from a full 1000. Were the 23 overshot by the first tick carried over,
  // the second would come on step 30 instead of 31.
  steps(30);
  EXPECT_EQ(gBattle.playerHp, 80);
  steps(1);
  EXPECT_EQ(gBattle.playerHp, 70);
  EXPECT_EQ(gBattle.dotCount, 0);
  // More than the 31 steps of one tick, so a third tick would show.
  steps(40);
  EXPECT_EQ(gBattle.playerHp, 70);
}

TEST_F(Battle, GuardHeldWithinGuardTimeStartsTheAttackAtOnceGuarded) {
  for (bool guard : {false, true}) {
    SCOPED_TRACE(guard);
    start({}, {"ATK_DELAY,1000"});
    steps(14);
    ASSERT_EQ(gBattle.countdown, 76);  // at most GUARD_TIME
    // Without the guard the next step only lowers 76 to 10 and the phase stays 0. With it, the
    // same step leaves the countdown early and enters the attack already guarded.
    gBattle.guardHeld = guard;
    gBattle.tick = 1;
    advanceBattle();  // one step
    EXPECT_EQ(gBattle.phase, guard ? 1 : 0);
    EXPECT_EQ(gBattle.subPhase, guard ? 1 : 0);
    EXPECT_EQ(gBattle.guarded, guard ? 1 : 0);
    endBattle();
  }
}

TEST_F(Battle, ComboAdvancesOnPlayerAttacksAndAHitResetsIt) {
  start({}, {"ATK_DELAY,9990"});
  std::vector<int> multipliers, hp;
  for (int k = 0; k < 4; ++k) {
    // A taken press uses up the charge level, so it is set again for each round.
    gBattle.chargeLevel = 5;
    press(1);
    EXPECT_EQ(gBattle.pending, 1);
    EXPECT_EQ(gBattle.chargeLevel, 0);
    gEngine.objectScriptState = 0;
    advanceBattle();
    multipliers.push_back(gBattle.multiplier);
    hp.push_back(gBattle.enemyHp);
  }
  EXPECT_EQ(multipliers, (std::vector<int>{10, 15, 20, 20}));
  // Button 1 takes 10, 15, 20 and 20 from 150: past the end of the list the combo stays on its
  // last value.
  EXPECT_EQ(hp, (std::vector<int>{140, 125, 105, 85}));
  EXPECT_EQ(gBattle.charge, -80);  // 20 a press; the gain comes with the steps
  EXPECT_EQ(gBattle.flashR, 8);
  ASSERT_GT(stepsToNextAttack(), 0);  // the opponent hits
  EXPECT_EQ(gBattle.comboPos, 0);
  gBattle.chargeLevel = 5;
  press(1);
  gEngine.objectScriptState = 0;
  advanceBattle();
  EXPECT_EQ(gBattle.multiplier, 10);
}

// An attack button needs a charge level of at least its own number: level 2 lets button 2 through
// and level 1 does not. Each further case changes one condition that alone refuses the press.
TEST_F(Battle, PressesAreRefusedWhileHeldAttackingOrDefeated) {
  struct Case { const char* name; int hold, subPhase, hp, level, button; bool taken; };
  const Case cases[] = {
      {"taken", 0, 0, 100, 2, 2, true},
      {"charge level too low", 0, 0, 100, 1, 2, false},
      {"object script holds", 1, 0, 100, 5, 1, false},
      {"attack past its start", 0, 1, 100, 5, 1, false},
      {"player defeated", 0, 0, 0, 5, 1, false},
      {"finishing attack needs level 5", 0, 0, 100, 4, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    gEngine.objectScriptState = c.hold;
    gBattle.subPhase = c.subPhase;
    gBattle.playerHp = c.hp;
    gBattle.chargeLevel = c.level;
    press(c.button);
    EXPECT_EQ(gBattle.pending, c.taken ? c.button : 0);
    // Let go before the next case, which would otherwise begin with the hold of this one.
    gEngine.objectScriptState = 0;
    endBattle();
  }
  start();
  press(6);
  EXPECT_EQ(gBattle.guardHeld, 1);
  battleReleased(1);
  EXPECT_EQ(gBattle.guardHeld, 0);
}

TEST_F(Battle, FinishLeavesOneHpUntilTheFinishingAttack) {
  // A combo list of one entry keeps the multiplier at 10, so button 4 takes 40 each time: 110, 70,
  // 30, then 1 instead of below 0, and the fifth press leaves it at 1. The long delay keeps the
  // opponent from attacking meanwhile.
  start({"COMBO,10"}, {"FINISH,1", "ATK_DELAY,9990"});
  for (int k = 0; k < 5; ++k) {
    gBattle.chargeLevel = 5;
    press(4);
    gEngine.objectScriptState = 0;
    advanceBattle();
  }
  EXPECT_EQ(gBattle.enemyHp, 1);
  EXPECT_EQ(gBattle.over, 0);
  EXPECT_EQ(gBattle.enemyPicture, "ENEMY_D");  // the damage picture while its timer runs
  EXPECT_EQ(gBattle.chrR, 1);                  // below 50 %: the second picture is next
  gBattle.chargeLevel = 5;
  press(5);
  gEngine.objectScriptState = 0;
  advanceBattle();
  EXPECT_EQ(gBattle.enemyHp, 0);
  EXPECT_EQ(gBattle.over, 1);
  EXPECT_EQ(gVars.V[100], 1);
  // The won battle still waits for its closing object script; only once that is let go does the
  // next call return to script mode.
  gEngine.objectScriptState = 0;
  advanceBattle();
  EXPECT_EQ(gEngine.gameMode, 1);
}

TEST_F(Battle, ZeroChargeMaximumAndEmptySequenceDivideByNothing) {
  // Zeros in the places the gauge, the opponent's bar and the sequence would divide by. Phase 2 is
  // the state without any attack, and an opponent who starts at 0 points does not end the battle
  // by that alone.
  start({"CHG_MAX,0"}, {"SEQ,0", "HP,0"});
  EXPECT_EQ(gBattle.phase, 2);
  EXPECT_EQ(gBattle.attack, 0);
  // Whole frames, so the drawing meets the zeros as well as the rules.
  for (int k = 0; k < 40; ++k) runFrame();
  EXPECT_EQ(gEngine.gameMode, 4);
  EXPECT_EQ(gBattle.chargeLevel, 0);
  EXPECT_EQ(gBattle.phase, 2);
  // Attack numbers the five-value tables do not reach read 0.
  start({}, {"SEQ,7", "ATK_MULTI,1,1,1,1,1,1,40"});
  EXPECT_EQ(gBattle.attack, 7);
  EXPECT_EQ(gBattle.countdown, 0);
  steps(3);  // the countdown of 0 ends at once; the animation; the resolve
  // ATK_MULTI does reach attack 7, with 40: 10 x 40 / 10 = 40 off the player's 100.
  EXPECT_EQ(gBattle.playerHp, 60);
}

// Whole battles through the frame driver: presses between frames until script mode returns.
TEST_F(Battle, WonAndLostBattlesReturnToScriptMode) {
  // The result is what the battle leaves in V[100]: 1 for won, 2 for lost. In the lost case each
  // hit takes 10 x 60 / 10 = 60, so the second one defeats the player.
  struct Case { const char* name; std::vector<std::string> fight; bool attack; int result; };
  const Case cases[] = {
      {"won", {"ATK_DELAY,3000", "HP,60"}, true, 1},
      {"lost", {"ATK_MULTI,60,60", "ATK_DELAY,300,300"}, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gVars.V[100] = 0;
    start({}, c.fight);
    int frames = 0;
    // The frame limit keeps a battle that never ends from hanging the test; the mode check below
    // then fails.
    while (gEngine.gameMode == 4 && frames < 3000) {
      runFrame();
      ++frames;
      // Pressed only while no object script runs, since the press would be refused otherwise.
      if (c.attack && gBattle.chargeLevel >= 1 && gEngine.objectScriptState == 0) press(gBattle.chargeLevel == 5 ? 5 : std::min(4, gBattle.chargeLevel));
    }
    EXPECT_EQ(gEngine.gameMode, 1);
    EXPECT_EQ(gVars.V[100], c.result);
    EXPECT_EQ(sysVar(kSysSaveControl), 0);
    EXPECT_FALSE(gBattle.active);
  }
}

}  // namespace

namespace {

// Compares the colour only; alpha is left out.
bool samePixel(Bgra a, Bgra b) { return a.b == b.b && a.g == b.g && a.r == b.r; }

// Drawing apart from the rules lets a test set gBattle by hand and see exactly those values on the
// screen.
struct BattleFrames : Battle {
  // The battle screen as the composer draws it, the rules not moved on.
  int frame() {
    drawFrame();
    return platBackBuffer();
  }
};

TEST_F(BattleFrames, GaugesBarsAndButtonsFollowTheirFormulas) {
  start();
  int bb = frame();
  EXPECT_EQ(compareGolden("battle_start", bb), "");
  // At the start: no charge, full bars, the countdown full.
  EXPECT_TRUE(samePixel(pixelAt(bb, 38 + 356, 30), hpLeft(356, 6)));
  EXPECT_TRUE(samePixel(pixelAt(bb, 405, 620), background(405, 620)));

  gBattle.charge = 60;
  gBattle.chargeLevel = 3;
  gBattle.playerHp = 70;
  gBattle.enemyHp = 90;  // at most ATK_POW[5]: the bar blinks
  gBattle.countdown = 495;
  gBattle.comboShown = 1;
  gBattle.multiplier = 15;
  gBattle.hovered = 2;
  // The low bar of the opponent blinks with the frame counter: 8 falls in the half that shows it,
  // 0 in the half that hides it.
  gEngine.frameCounter = 8;
  bb = frame();
  EXPECT_EQ(compareGolden("battle_charged_combo", bb), "");
  // 60 of 100 gives 246 of the 411 rows. The gauge stands on row 626 and grows upwards, and its
  // picture is cut, not scaled: the top visible row comes from source row 411 - 246 = 165.
  int g = 60 * 411 / 100;
  for (int j : {0, 1, g / 2, g - 1}) {
    SCOPED_TRACE(j);
    EXPECT_TRUE(samePixel(pixelAt(bb, 405, 626 - g + j), gaugePixel(5, 411 - g + j)));
  }
  EXPECT_TRUE(samePixel(pixelAt(bb, 405, 626 - g - 1), background(405, 626 - g - 1)));
  // Widths round down: 249 columns for the player and 214 for the opponent. The checks take the
  // last filled column and the first empty one, so an error of one column shows.
  int wl = 70 * 357 / 100, wr = 90 * 357 / 150;
  EXPECT_TRUE(samePixel(pixelAt(bb, 38 + wl - 1, 30), hpLeft(wl - 1, 6)));
  EXPECT_TRUE(samePixel(pixelAt(bb, 38 + wl, 30), background(38 + wl, 30)));
  EXPECT_TRUE(samePixel(pixelAt(bb, 629 + wr - 1, 30), hpRight(wr - 1, 6)));
  EXPECT_TRUE(samePixel(pixelAt(bb, 629 + wr, 30), background(629 + wr, 30)));
  // Half of the countdown gives 205 rows above row 626, in the colour of attack 1: $FF4000 is red,
  // green, blue, while solid() takes blue first.
  int c = 495 * 411 / 990;
  EXPECT_TRUE(samePixel(pixelAt(bb, 600, 626 - c), solid(0x00, 0x40, 0xFF)));
  EXPECT_TRUE(samePixel(pixelAt(bb, 600, 626 - c - 1), background(600, 626 - c - 1)));
  // Buttons: 1 and 3 available, 2 under the pointer, 4 and 5 not, the guard in state 0.
  EXPECT_TRUE(samePixel(pixelAt(bb, 470, 600), solid(140, 70, 0)));
  // Charge level 3 reaches the buttons 1 to 3. The shade 200 is state 2, which wins over the
  // available state 1 for the button under the pointer.
  EXPECT_TRUE(samePixel(pixelAt(bb, 470, 500), solid(200, 100, 0)));
  EXPECT_TRUE(samePixel(pixelAt(bb, 470, 400), solid(140, 70, 0)));
  EXPECT_TRUE(samePixel(pixelAt(bb, 470, 300), solid(60, 30, 0)));
  EXPECT_TRUE(samePixel(pixelAt(bb, 400, 100), solid(0, 30, 60)));
  EXPECT_TRUE(samePixel(pixelAt(bb, 400, 700), solid(30, 60, 0)));
  // The combo 1.5 at (120, 660): the sign, tens 1, the point, tenths 5.
  EXPECT_TRUE(samePixel(pixelAt(bb, 150 + 5, 660 + 44), digitPixel(30 + 5, 44)));
  // Digit 5 turns light at row 21, so this row and the one above it pin down both the digit and
  // its height on the screen.
  EXPECT_TRUE(samePixel(pixelAt(bb, 190 + 5, 660 + 21), digitPixel(150 + 5, 21)));
  EXPECT_TRUE(samePixel(pixelAt(bb, 190 + 5, 660 + 20), digitPixel(150 + 5, 20)));
  EXPECT_TRUE(samePixel(pixelAt(bb, 180 + 5, 660 + 40), digitPixel(305, 40)));
  // The opponent's bar is hidden in the other half of its blink.
  gEngine.frameCounter = 0;
  bb = frame();
  EXPECT_TRUE(samePixel(pixelAt(bb, 629 + 5, 30), background(629 + 5, 30)));
}

TEST_F(BattleFrames, CountdownBlinksWhenTheAttackStarts) {
  start();
  gBattle.phase = 1;
  gBattle.subPhase = 0;
  gBattle.countdown = 0;
  // At the start of an attack the column is drawn at its full 411 rows although the countdown is
  // 0; counter 2 shows it and counter 1 hides it.
  gEngine.frameCounter = 2;
  int bb = frame();
  EXPECT_EQ(compareGolden("battle_countdown_blink", bb), "");
  EXPECT_TRUE(samePixel(pixelAt(bb, 600, 626 - 411), solid(0x00, 0x40, 0xFF)));
  gEngine.frameCounter = 1;
  bb = frame();
  EXPECT_TRUE(samePixel(pixelAt(bb, 600, 625), background(600, 625)));
}

TEST_F(BattleFrames, FlashFadesOverTheOpponent) {
  start();
  std::vector<Bgra> before;
  const int points[][2] = {{640, 120}, {800, 300}, {900, 410}};
  int bb = frame();
  // Taken without a flash, these pixels are what the white picture is blended over in the next
  // frame.
  for (auto& p : points) before.push_back(pixelAt(bb, p[0], p[1]));
  gBattle.flashR = 3;
  bb = frame();
  EXPECT_EQ(compareGolden("battle_flash", bb), "");
  for (int k = 0; k < 3; ++k) {
    Bgra got = pixelAt(bb, points[k][0], points[k][1]);
    // With three steps of the flash left the weight is 96, or 3 x 32.
    EXPECT_EQ(got.b, platBlendChannel(255, before[k].b, 96));
    EXPECT_EQ(got.r, platBlendChannel(255, before[k].r, 96));
  }
  // Drawing leaves the flash as it is; this call counts it down.
  settleBattle();
  EXPECT_EQ(gBattle.flashR, 2);
}

TEST_F(BattleFrames, RunningObjectScriptIsDrawnAndHoldsTheRules) {
  start();
  gBattle.chargeLevel = 1;
  press(1);
  ASSERT_NE(gEngine.objectScriptState, 0);
  // Moves the script on so that its star is there to be drawn; the rules must still stand still
  // after it.
  stepManpus();
  advanceBattle();
  EXPECT_EQ(gBattle.pending, 1);  // held: the attack waits for the object script
  int bb = frame();
  EXPECT_EQ(compareGolden("battle_object_script", bb), "");
  // The corners of STAR are transparent, so its colour at the script's own X and Y shows that they
  // mark a point inside the cross, not its upper left corner.
  EXPECT_TRUE(samePixel(pixelAt(bb, 300, 300), solid(0, 230, 255)));
}

}  // namespace

namespace {

// Two ">> 8" blends (the canvas, then the mask) take a few levels off.
bool near(Bgra a, Bgra b) { return std::abs(a.b - b.b) <= 4 && std::abs(a.g - b.g) <= 4 && std::abs(a.r - b.r) <= 4; }

TEST_F(BattleFrames, SpriteSetCharacterIsComposedFromItsComponentsThroughTheMask) {
  // KAR and STAR each come with an offset, and a character name beginning with # picks the set in
  // place of a single picture.
  gSets.spriteSets = {"#KSET", "KAR,0,10", "STAR,20,30", "#END"};
  start({}, {"CHR_L,#KSET,0"});
  int bb = frame();
  // Body at (60, 80) + (0, 10); the part 20, 30 further; the player's mask keeps the left half.
  EXPECT_TRUE(near(pixelAt(bb, 60 + 5, 90 + 5), solid(40, 160 + 5 / 10, 40)));
  // The part starts at (80, 120); ten further in both directions lies inside the cross, which
  // covers 8 to 15.
  Bgra part = pixelAt(bb, 60 + 20 + 10, 90 + 30 + 10);
  EXPECT_TRUE(near(part, solid(0, 230, 255))) << part.b << " " << part.g << " " << part.r;
  EXPECT_TRUE(near(pixelAt(bb, 60 + 5, 85), background(65, 85)));  // above the body's offset
  // The sets are global and would reach later tests. The checks above do not stop the test when
  // they fail, so this line is still run.
  resetSetDefinitions();
}

}  // namespace

// The keyboard and pad focus sees the six buttons the pointer hits, and none once the battle ends.
TEST_F(Battle, TheFocusListsTheButtonsThePointerHits) {
  start();
  FocusRects rects;
  battleFocusRects(rects);
  ASSERT_EQ(rects.size(), 6u);
  for (size_t k = 0; k < rects.size(); ++k) {
    // The middle of each rectangle is tried as a pointer position, which ties the order of the
    // list to the button numbers 1 to 6.
    gEngine.mouseX = (rects[k].x1 + rects[k].x2) / 2;
    gEngine.mouseY = (rects[k].y1 + rects[k].y2) / 2;
    battlePointerMoved();
    EXPECT_EQ(gBattle.hovered, (int)k + 1) << "button " << k + 1;
  }
  endBattle();
  // Emptied first, so that what is found afterwards can only come from the call after the end.
  rects.clear();
  battleFocusRects(rects);
  EXPECT_TRUE(rects.empty());
}
