// Input dispatch: precedence of the handlers and the keys that stand for buttons.
#include <gtest/gtest.h>

#include "base/config.h"
#include "base/engine_state.h"
#include "base/variables.h"
#include "core/input.h"
#include "core/window_menu.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "system/side_menu.h"
#include "support/test_support.h"

namespace {

struct Input : ::testing::Test {
  TempDir dir;
  void SetUp() override { start(""); }
  void TearDown() override { platShutdown(); }

  // Starts the headless platform with an event script and a 640 x 480 play state.
  void start(const std::string& events) {
    PlatformOptions o;
    o.headless = true;
    if (!events.empty()) {
      writeFile(dir.file("events.txt"), events);
      o.inputScript = dir.file("events.txt");
    }
    platConfigure(o);
    platSetGraphicsMode(640, 480);
    platStart();
    resetEngineState();
    resetInterpreter();
    clearAllVariables();
    gConfig = GameConfig();
    gEngine.screenWidth = 640;
    gEngine.screenHeight = 480;
    gEngine.gameMode = 1;
    gEngine.mouseX = 100;
    gEngine.mouseY = 100;
    setSysVar(1, 1);  // in play
  }
  // Presents one headless frame (which applies that frame's events) and runs the input step.
  bool nextFrame() {
    platPresent();
    ++gEngine.frameCounter;
    return inputStep();
  }
};

}  // namespace

TEST_F(Input, PressAboveTheGameAreaIsIgnored) {
  gEngine.waitState = 2;
  gEngine.mouseY = -5;  // on the menu strip
  EXPECT_FALSE(onPress(1));
  EXPECT_EQ(gEngine.waitState, 2);
  gEngine.mouseY = 5;
  EXPECT_TRUE(onPress(1));
  EXPECT_EQ(gEngine.waitState, 0);
}

TEST_F(Input, LeftClickEndsEachKindOfWait) {
  struct Case { int wait; bool consumed; int after; };
  const Case cases[] = {{0, true, 0}, {1, true, 0}, {2, true, 0}, {3, true, 0},
                        {5, true, 0}, {6, false, 6}, {7, true, 7}};
  for (const Case& c : cases) {
    gEngine.waitState = c.wait;
    EXPECT_EQ(onPress(1), c.consumed) << c.wait;
    EXPECT_EQ(gEngine.waitState, c.after) << c.wait;
  }
  gEngine.waitState = 2;
  EXPECT_TRUE(onPress(2)) << "a right press alone belongs to the menus: the pop-up opens";
  EXPECT_EQ(gEngine.sideMenuState, 1);
  EXPECT_EQ(gEngine.waitState, 2);
  menuClose();
}

TEST_F(Input, EnterActsAsALeftClickAndEscapeAsARightClick) {
  gEngine.waitState = 1;
  EXPECT_TRUE(onKeyDown(KEY_RETURN));
  EXPECT_EQ(gEngine.waitState, 0);
  gEngine.waitState = 2;
  EXPECT_TRUE(onKeyDown(KEY_NUMPADENTER));
  EXPECT_EQ(gEngine.waitState, 0);

  gEngine.waitState = 2;
  EXPECT_TRUE(onKeyDown(KEY_ESCAPE));  // the right-click pop-up
  EXPECT_EQ(gEngine.sideMenuState, 1);
  EXPECT_EQ(gEngine.waitState, 2);
  menuClose();
  gEngine.systemScreen = 1;  // a right click on the hidden window shows it again, so does Escape
  EXPECT_TRUE(onKeyDown(KEY_ESCAPE));
  EXPECT_EQ(gEngine.systemScreen, 0);
}

TEST_F(Input, HandlersTakePressesInTheirOrder) {
  gEngine.waitState = 2;
  gEngine.panelKind = 3;  // an open panel takes the press first
  EXPECT_TRUE(onPress(1));
  EXPECT_EQ(gEngine.waitState, 2);
  gEngine.panelKind = 0;

  gEngine.movieState = 2;  // a click cuts a transition short
  EXPECT_TRUE(onPress(1));
  EXPECT_EQ(gEngine.movieState, 0);
  EXPECT_EQ(sysVar(19), 1);
  EXPECT_EQ(gEngine.waitState, 2);

  setSysVar(20, 1);  // the script locked input
  EXPECT_FALSE(onPress(1));
  EXPECT_EQ(gEngine.waitState, 2);
  setSysVar(20, 0);

  gEngine.skipMode = 1;  // a click ends skip mode before it ends a wait
  setSysVar(8, 1);
  EXPECT_TRUE(onPress(1));
  EXPECT_EQ(gEngine.skipMode, 0);
  EXPECT_EQ(sysVar(8), 0);
  EXPECT_EQ(gEngine.waitState, 2);

  gEngine.waitTimer = 500;  // a click cuts a sleep short unless S3 keeps it
  setSysVar(3, 1);
  onPress(1);
  EXPECT_EQ(gEngine.waitTimer, 500);
  setSysVar(3, 0);
  onPress(1);
  EXPECT_EQ(gEngine.waitTimer, 0);
}

TEST_F(Input, HoldingCtrlSkipsAndReleasingStops) {
  start("1 keydown Ctrl\n4 keyup Ctrl\n");
  nextFrame();
  EXPECT_EQ(gEngine.skipMode, 1);
  EXPECT_EQ(gEngine.skipKeyHeld, 1);
  EXPECT_EQ(sysVar(8), 1);
  EXPECT_EQ(gEngine.ctrlHeld, 1);
  nextFrame();
  nextFrame();
  EXPECT_EQ(gEngine.skipMode, 1);
  nextFrame();
  EXPECT_EQ(gEngine.skipMode, 0);
  EXPECT_EQ(sysVar(8), 0);
  EXPECT_EQ(gEngine.ctrlHeld, 0);
}

TEST_F(Input, ClickThroughThePlatformEndsAPageWait) {
  start("2 click 320 240\n");
  gEngine.waitState = 2;
  EXPECT_FALSE(nextFrame());
  EXPECT_EQ(gEngine.waitState, 2);
  EXPECT_TRUE(nextFrame());
  EXPECT_EQ(gEngine.waitState, 0);
  EXPECT_EQ(gEngine.mouseX, 320);
  EXPECT_EQ(sysVar(5), 1) << "S5 mirrors the held buttons";
  nextFrame();  // the release
  EXPECT_EQ(sysVar(5), 0);
  EXPECT_EQ(gEngine.pressCount, 1);
}

TEST_F(Input, AnInactiveWindowGetsNoInput) {
  start("1 blur\n1 click 10 10\n3 focus\n");
  gEngine.waitState = 2;
  EXPECT_FALSE(nextFrame());
  EXPECT_EQ(gEngine.windowActive, 0);
  EXPECT_EQ(gEngine.waitState, 2);
  EXPECT_EQ(gEngine.pressCount, 0);
}

TEST_F(Input, KeyDisableFlagsAndPlayStateGateTheKeys) {
  setSysVar(1, 0);  // not in play: backlog, auto and replay keys do nothing
  EXPECT_FALSE(onKeyDown(KEY_BACK));
  EXPECT_FALSE(onKeyDown(KEY_A));
  EXPECT_FALSE(onKeyDown(KEY_SPACE));
  setSysVar(1, 1);
  EXPECT_TRUE(onKeyDown(KEY_A));
  gConfig.keyDisable[2] = 1;
  EXPECT_FALSE(onKeyDown(KEY_A));
  EXPECT_TRUE(onKeyDown(KEY_L));
  gConfig.keyDisable[1] = 1;
  EXPECT_FALSE(onKeyDown(KEY_L));
  gEngine.panelKind = 1;  // the name entry takes every key
  EXPECT_TRUE(onKeyDown(KEY_Q));
}

TEST_F(Input, WheelTowardsTheUserEndsAWait) {
  gEngine.waitState = 2;
  gEngine.wheelDelta = -1;
  EXPECT_TRUE(onWheel());
  EXPECT_EQ(gEngine.waitState, 0);
  gEngine.waitState = 2;
  setSysVar(1, 0);
  EXPECT_FALSE(onWheel());
  EXPECT_EQ(gEngine.waitState, 2);
}

TEST_F(Input, StandardSizeItemBringsTheScaleBack) {
  start("1 menu 標準サイズ\n");
  gScript.started = 1;
  gEngine.windowScale = 1.5;
  platSetWindowScale(1.5, -1.0);
  buildWindowMenu(true);
  ASSERT_GE(menuItem(MenuText::StandardSize), 0);
  nextFrame();
  EXPECT_EQ(gEngine.windowScale, 1.0);
  EXPECT_EQ(platGetWindowScale(), 1.0);
  EXPECT_LT(menuItem(MenuText::StandardSize), 0);
  EXPECT_EQ(gEngine.standardSizeItemShown, 0);

  platSetWindowScale(1.25, -1.0);  // the player drags the window larger: the item comes back
  nextFrame();
  EXPECT_EQ(gEngine.windowScale, 1.25);
  EXPECT_GE(menuItem(MenuText::StandardSize), 0);
}

TEST_F(Input, FixedSizeWindowIsForcedBackAndGrowOnlyCannotShrink) {
  gConfig.windowSizing = 1;
  platSetWindowScale(1.5, -1.0);
  nextFrame();
  EXPECT_EQ(platGetWindowScale(), 1.0);
  gConfig.windowSizing = 2;
  platSetWindowScale(0.75, -1.0);
  nextFrame();
  EXPECT_EQ(platGetWindowScale(), 1.0);
  platSetWindowScale(1.5, -1.0);
  nextFrame();
  EXPECT_EQ(gEngine.windowScale, 1.5);
}
