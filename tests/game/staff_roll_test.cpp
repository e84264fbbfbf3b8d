// The staff roll: its ring, its pace, the click, SLEEP, the ending fade and its frames.
#include "game/staff_roll.h"

#include "core/frame_driver.h"
#include "core/window_menu.h"
#include "game/menu_request.h"
#include "game/game_fixture.h"
#include "support/golden.h"

namespace {

Bgra backA(int x, int y) { return {40, (uint8_t)(x / 8), 200, 255}; }
Bgra backB(int x, int y) { return {(uint8_t)(y / 4), 180, 30, 255}; }

struct StaffRoll : GameFixture {
  void openAt(int w, int h) {
    open(w, h, {{"RA", w, h, backA}, {"RB", w, h, backB}});
  }
  void TearDown() override {
    resetRoll();
    GameFixture::TearDown();
  }
  // Frames until the roll asks for a script step (the flag is taken as the frame driver does).
  int stepsToScript() {
    gRoll.runsScript = false;
    for (int k = 1; k < 100; ++k) {
      rollFrame();
      if (rollRunsScript()) return k;
    }
    return -1;
  }
  int usedLines() {
    int n = 0;
    for (const RollLine& l : gRoll.slots) n += l.used;
    return n;
  }
};

TEST_F(StaffRoll, RingHasScreenHeightOverLineHeightPlusTenSlots) {
  openAt(800, 600);
  struct Case { int lineHeight; size_t slots; };
  for (Case c : {Case{30, 30}, Case{40, 25}, Case{600, 11}, Case{700, 10}}) {
    startRoll(400, 50, c.lineHeight);
    EXPECT_EQ(gRoll.slots.size(), c.slots) << c.lineHeight;
    EXPECT_EQ(gEngine.gameMode, 7);
    EXPECT_EQ(sysVar(kSysMusicOnce), 1);
    EXPECT_TRUE(rollRunsScript());
    abortRoll();
    EXPECT_EQ(gEngine.gameMode, 1);
  }
}

TEST_F(StaffRoll, LineHeightOfZeroOrLessIsRefused) {
  openAt(800, 600);
  for (int h : {0, -5}) {
    startRoll(400, 50, h);
    EXPECT_EQ(gEngine.gameMode, 1) << h;
    EXPECT_TRUE(gRoll.slots.empty());
    addRollLine("A");  // nothing to place it in
    rollFrame();
  }
}

TEST_F(StaffRoll, SpeedSetsHowManyStepsPassBeforeTheScriptRuns) {
  openAt(800, 600);
  struct Case { int speed; int steps; };
  // The sum of 166 a step must pass speed x 10.
  for (Case c : {Case{50, 4}, Case{49, 3}, Case{16, 1}, Case{17, 2}, Case{0, 1}}) {
    startRoll(400, c.speed, 30);
    EXPECT_EQ(stepsToScript(), c.steps) << c.speed;
    EXPECT_EQ(stepsToScript(), c.steps) << c.speed << " again";
    abortRoll();
  }
}

TEST_F(StaffRoll, LinesEnterAt600AndRiseFadingInThenOutAtTheTop) {
  openAt(800, 600);
  gConfig.values[kCfgColumnWidth] = 24;
  startRoll(400, 50, 30);
  addRollLine("ABCD");
  addRollLine("");
  EXPECT_FALSE(rollRunsScript());
  ASSERT_EQ(usedLines(), 1);
  const RollLine& l = gRoll.slots[1];
  EXPECT_EQ(l.y, 600);
  EXPECT_EQ(l.x, 400 - (4 * 24 / 2 + 20) / 2);
  EXPECT_EQ(l.opacity, 1);
  int w = 0, h = 0;
  platTextureSize(l.texture, &w, &h);
  EXPECT_EQ(w, 4 * 12 + 20);
  EXPECT_EQ(h, 34);
  for (int k = 0; k < 10; ++k) rollFrame();
  EXPECT_EQ(l.y, 590);
  EXPECT_EQ(l.opacity, 21);
  for (int k = 0; k < 462; ++k) rollFrame();
  EXPECT_EQ(l.y, 128);
  EXPECT_EQ(l.opacity, 255);
  rollFrame();
  EXPECT_EQ(l.opacity, 254);  // y 127
  for (int k = 0; k < 126; ++k) rollFrame();
  EXPECT_EQ(l.y, 1);
  EXPECT_EQ(l.opacity, 2);
  rollFrame();
  EXPECT_EQ(usedLines(), 0);
}

TEST_F(StaffRoll, ClickSpeedsTheRollOnlyWithFlagE999) {
  openAt(800, 600);
  for (bool flag : {false, true}) {
    setFlagE(999, flag);
    startRoll(400, 50, 30);
    addRollLine("A");
    rollClicked(1);
    rollFrame();
    EXPECT_EQ(gRoll.slots[1].y, flag ? 570 : 599) << flag;
    abortRoll();
  }
}

TEST_F(StaffRoll, OverrunFramesAreCaughtUpAndCleared) {
  openAt(800, 600);
  startRoll(400, 50, 30);
  addRollLine("A");
  gEngine.framesBehind = 3;
  rollFrame();
  EXPECT_EQ(gRoll.slots[1].y, 596);
  EXPECT_EQ(gEngine.framesBehind, 0);
}

// The script beneath the roll: its lines become roll lines, BG changes the background, SLEEP
// stops the lines for good while the backgrounds fade on, and ROLLMODE 0 fades out over 256
// frames before the script goes on in script mode.
TEST_F(StaffRoll, ScriptRunsBeneathTheRollAndResumesAfterTheFade) {
  openAt(800, 600);
  ASSERT_TRUE(loadSource(0, "ROLL",
                         "@ROLLMODE 1,400,50,30\n@BG RA\nFirst\n@BG RB\nSecond\n@SLEEP 50\n"
                         "Third\n!V2=1\n@ROLLMODE 0,0,0,0\n!V1=1\n@STOP\n"));
  int frames = 0;
  auto run = [&](int n) { for (int k = 0; k < n; ++k, ++frames) runFrame(); };
  run(1);
  EXPECT_EQ(gEngine.gameMode, 7);
  while (usedLines() < 2 && frames < 100) run(1);
  ASSERT_EQ(usedLines(), 2);
  EXPECT_GT(gRoll.bgTexture[0], -1);
  EXPECT_GT(gRoll.bgTexture[1], -1);
  EXPECT_EQ(gRoll.newer, 0);  // RA went to slot 1, RB to slot 0
  while (!gRoll.paused && frames < 200) run(1);
  ASSERT_TRUE(gRoll.paused);
  int y = gRoll.slots[2].y, fade = gRoll.bgOpacity[0];
  while (gEngine.waitTimer != 0 && frames < 300) run(1);
  while (gVars.V[2] == 0 && frames < 400) run(1);
  ASSERT_EQ(gVars.V[2], 1);
  EXPECT_FALSE(gRoll.ending);
  EXPECT_EQ(gRoll.slots[2].y, y);  // the lines stand still
  EXPECT_GT(gRoll.bgOpacity[0], fade + 3);  // the newer background still fades in
  EXPECT_EQ(gRoll.slots[3].y, 600);  // a line after the SLEEP does not move either
  while (!gRoll.ending && frames < 400) run(1);
  ASSERT_TRUE(gRoll.ending);
  int start = frames - 1;  // the frame that ran ROLLMODE 0 is the first of the fade
  while (gEngine.gameMode == 7 && frames < start + 400) run(1);
  EXPECT_EQ(frames - start, 256);
  EXPECT_EQ(gEngine.gameMode, 1);
  EXPECT_EQ(sysVar(kSysMusicOnce), 0);
  EXPECT_EQ(gVars.V[1], 0);
  run(2);
  EXPECT_EQ(gVars.V[1], 1);
}

// The back buffer of a frame against the blend of the two backgrounds computed here.
void expectCrossfade(int w, int h, int newerOpacity, int lineTop, int lineBottom) {
  int bb = platBackBuffer();
  int wgt = 256 * newerOpacity / 256 * 255 / 255;
  int bad = 0;
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 5) {
      if (y >= lineTop && y < lineBottom) continue;
      Bgra older = backA(x, y), newer = backB(x, y), got = pixelAt(bb, x, y);
      int eb = platBlendChannel(newer.b, older.b, wgt), eg = platBlendChannel(newer.g, older.g, wgt),
          er = platBlendChannel(newer.r, older.r, wgt);
      if (got.b != eb || got.g != eg || got.r != er) ++bad;
    }
  EXPECT_EQ(bad, 0);
}

TEST_F(StaffRoll, FramesMidScrollCrossfadeTheBackgrounds) {
  struct Size { int w, h; const char* golden; };
  for (Size s : {Size{800, 600, "staff_roll_800"}, Size{1280, 720, "staff_roll_1280"}}) {
    SCOPED_TRACE(s.golden);
    openAt(s.w, s.h);
    gEngine.gameMode = 1;
    startRoll(s.w / 2, 50, 30);
    setRollBackground("RA");
    for (int k = 0; k < 300; ++k) rollFrame();
    setRollBackground("RB");
    addRollLine(platUtf8ToCp932("スタッフ STAFF"));
    for (int k = 0; k < 100; ++k) rollFrame();
    addRollLine("Programming");
    for (int k = 0; k < 40; ++k) rollFrame();
    addRollLine("");
    addRollLine("ZOLT");
    for (int k = 0; k < 60; ++k) rollFrame();
    ASSERT_EQ(gRoll.bgOpacity[gRoll.newer], 200);
    runFrame();  // draws; one more step of the roll first
    EXPECT_EQ(gRoll.bgOpacity[gRoll.newer], 201);
    // The lines lie between y 600 - 201 and 600 + 34: nothing else but the backgrounds there.
    expectCrossfade(s.w, s.h, 201, 600 - 202, 600 + 40);
    EXPECT_EQ(compareGolden(s.golden, platBackBuffer()), "");
    resetRoll();
    GameFixture::TearDown();
    opened = false;
  }
}

}  // namespace

namespace {

TEST_F(StaffRoll, WindowMenuOffersBackToTitleDuringTheRoll) {
  openAt(800, 600);
  platMenuReset();
  const std::string text = platUtf8ToCp932("タイトルへ戻る");
  startRoll(400, 50, 30);
  applyGameMenuRequest();
  int item = platMenuFindItem(text);
  ASSERT_GE(item, 0);
  EXPECT_TRUE(platMenuItemEnabled(item));
  abortRoll();
  applyGameMenuRequest();  // kind 3: the narrow menu of script play
  EXPECT_FALSE(platMenuItemEnabled(platMenuFindItem(text)));
  EXPECT_EQ(takeWindowMenuRefresh(), -1);
}

}  // namespace

namespace {

TEST_F(StaffRoll, ResetToScriptModeLeavesTheRollAtOnce) {
  openAt(800, 600);
  startRoll(400, 50, 30);
  setRollBackground("RA");
  addRollLine("A");
  resetToScriptMode();
  EXPECT_EQ(gEngine.gameMode, 1);
  EXPECT_FALSE(gRoll.ending);
  EXPECT_EQ(gRoll.slots[1].texture, -1);
  EXPECT_EQ(gRoll.bgTexture[0] + gRoll.bgTexture[1], -2);
}

}  // namespace
