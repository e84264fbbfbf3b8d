// The frame step: the script loop's budget and counters, the sleep countdown, skip mode.
#include <gtest/gtest.h>

#include "base/engine_state.h"
#include "base/variables.h"
#include "core/frame_driver.h"
#include "platform/automation.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "support/script_fixture.h"

namespace {

struct FrameDriver : ::testing::Test {
  void SetUp() override {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platStart();
    platSetGraphicsMode(64, 48);
    resetEngineState();
    clearAllVariables();
    gEngine.gameMode = 1;
    reload();
  }
  // A loop of ordinary records that never ends by itself.
  void reload(const char* source = "@LOOP\n{\n!V1=V1+1\n}\n") {
    resetInterpreter();
    ASSERT_TRUE(loadSource(0, "LOOP", source));
  }
  void TearDown() override { platShutdown(); }
  long long steps() const { return gScript.stepCount; }
};

}  // namespace

TEST_F(FrameDriver, ScriptLoopRunsOrdinaryCommandsUntilTwelveMillisecondsAreUsed) {
  gEngine.frameStart = platClock();
  runScriptLoop();
  long long budgeted = steps();
  // The headless clock moves 0.1 ms a read: about 120 commands fit in 12 ms.
  EXPECT_GT(budgeted, 100);
  EXPECT_LT(budgeted, 140);
  EXPECT_GT(platClock(), gEngine.frameStart + 12);
}

TEST_F(FrameDriver, CommandStartedAt11MsRunsOnButAt13MsEndsTheLoop) {
  gEngine.frameStart = platClock() - 11;
  runScriptLoop();
  EXPECT_GE(steps(), 2);

  reload();
  gEngine.frameStart = platClock() - 13;
  runScriptLoop();
  EXPECT_EQ(steps(), 1);
}

TEST_F(FrameDriver, RepeatCountersRunCommandsWithoutATimeCheck) {
  struct Case { int repeat; int s29; int yield; int movie; long long expectSteps; };
  const Case cases[] = {
      {5, 0, 0, 0, 6},  // five repeats, then the late clock ends the loop
      {0, 3, 0, 0, 4},  // S29 counts the same way
      {2, 2, 0, 0, 5},  // scriptRepeat is used up before S29
      {0, 0, 1, 0, 1},  // a yield ends the loop after the command
      {3, 0, 1, 0, 4},  // a repeat clears the yield each time
      {0, 0, 0, 1, 0},  // a running movie: the script does not run and the loop ends
  };
  for (const Case& c : cases) {
    reload();
    gEngine.scriptRepeat = c.repeat;
    setSysVar(29, c.s29);
    gEngine.scriptYield = c.yield;
    gEngine.movieState = c.movie;
    gEngine.frameStart = platClock() - 13;  // past the budget: only the counters keep it going
    runScriptLoop();
    EXPECT_EQ(steps(), c.expectSteps) << "repeat " << c.repeat << " S29 " << c.s29 << " yield " << c.yield;
    EXPECT_EQ(gEngine.scriptRepeat, 0);
    EXPECT_EQ(sysVar(29), 0);
    EXPECT_EQ(gEngine.scriptYield, 0);
  }
}

TEST_F(FrameDriver, SleepCountsDownBySixteenMsAndTheOverrun) {
  gEngine.waitTimer = 100;
  int frames = 0;
  while (gEngine.waitTimer != 0 && frames < 50) {
    runFrame();
    ++frames;
  }
  EXPECT_EQ(frames, 7);  // 100, 84, ... 4, 0
  EXPECT_EQ(steps(), 0); // the script does not run while it sleeps

  gEngine.waitTimer = 100;
  gEngine.framesBehind = 2;
  runFrame();
  EXPECT_EQ(gEngine.waitTimer, 52);
}

TEST_F(FrameDriver, SkipModeEndsMessageAndPageWaitsWithoutAClick) {
  for (int wait : {1, 2}) {
    reload();
    gEngine.skipMode = 1;
    gEngine.waitState = wait;
    gEngine.frameStart = platClock();
    runFrame();
    EXPECT_EQ(gEngine.waitState, 0) << wait;
    EXPECT_GT(steps(), 0) << "the script runs again in the same frame";
  }
}

TEST_F(FrameDriver, ASystemScreenTakesTheFrameFromTheScript) {
  gEngine.systemScreen = 2;  // backlog open while a message waits
  gEngine.waitState = 1;
  runFrame();
  EXPECT_EQ(gEngine.waitState, 1);
  EXPECT_EQ(gEngine.previousSystemScreen, 2);
  EXPECT_EQ(steps(), 0);
  gEngine.systemScreen = 0;
  runFrame();
  EXPECT_EQ(gEngine.previousSystemScreen, 0);
}

TEST_F(FrameDriver, ModalFrameReportsOverrunOnlyPastFifteenMs) {
  int before = platFrameCount();
  EXPECT_EQ(modalFrame(), 0);
  EXPECT_EQ(platFrameCount(), before + 1);
  gEngine.frameStart = platClock() - 40;
  EXPECT_EQ(modalFrameNoInput(), 2);
  gEngine.frameStart = platClock() - 150;
  EXPECT_EQ(modalFrameNoInput(), 0);
}

TEST_F(FrameDriver, ResetToScriptModeLeavesScreensAndModes) {
  gEngine.gameMode = 2;
  gEngine.systemScreen = 1;
  gEngine.waitState = 1;
  gEngine.scriptRepeat = 4;
  setSysVar(20, 1);
  setSysVar(14, 1);
  setSysVar(1, 2);
  resetToScriptMode();
  EXPECT_EQ(gEngine.gameMode, 1);
  EXPECT_EQ(gEngine.systemScreen, 0);
  EXPECT_EQ(gEngine.waitState, 0);
  EXPECT_EQ(gEngine.scriptRepeat, 0);
  EXPECT_EQ(sysVar(20), 0);
  EXPECT_EQ(sysVar(14), 0);
  EXPECT_EQ(sysVar(1), 0);
}

TEST_F(FrameDriver, AYieldingCommandEndsTheFrameAtOnce) {
  struct Case { const char* source; long long steps; };
  const Case cases[] = {
      {"!V1=1\n!V2=1\n\\\n!V3=1\n", 3},       // the click wait yields
      {"!V1=1\n@VSYNC\n!V3=1\n", 2},             // VSYNC ends the frame through scriptYield
      {"# remark\n@VSYNC\n!V3=1\n", 2},
  };
  for (const Case& c : cases) {
    reload(c.source);
    gEngine.frameStart = platClock();
    runScriptLoop();
    EXPECT_EQ(steps(), c.steps) << c.source;
    EXPECT_EQ(gVars.V[3], 0) << c.source;
    gEngine.waitState = 0;
  }
}

TEST_F(FrameDriver, TimeFreeRecordsRunWithoutATimeCheck) {
  // Remarks set scriptRepeat: started past the budget, they still run back to back.
  reload("# a\n# b\n# c\n!V1=1\n!V2=1\n");
  gEngine.frameStart = platClock() - 13;
  runScriptLoop();
  EXPECT_EQ(steps(), 4) << "three remarks, then the first ordinary command ends the late frame";
  EXPECT_EQ(gVars.V[1], 1);
  EXPECT_EQ(gVars.V[2], 0);
}
