// The frame step: the script loop's budget and counters, the sleep countdown, skip mode.
#include <gtest/gtest.h>

#include "core/engine_state.h"
#include "core/frame_driver.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace {

struct FrameDriver : ::testing::Test {
  void SetUp() override {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platStart();
    platSetGraphicsMode(64, 48);
    resetEngineState();
    resetInterpreter();
    clearAllVariables();
    gEngine.gameMode = 1;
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

  resetInterpreter();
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
      {0, 0, 0, 1, 1},  // a running movie ends the loop
  };
  for (const Case& c : cases) {
    resetInterpreter();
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
    resetInterpreter();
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
