// Skip and auto mode driving the message and page waits through the frame step.
#include "core/frame_driver.h"
#include "core/input.h"
#include "support/script_fixture.h"
#include "text_fixture.h"

namespace {

struct SkipAuto : TextFixture {
  void SetUp() override {
    TextFixture::SetUp();
    resetInterpreter();
    // A script that waits for a click after each message, counting the messages passed.
    ASSERT_TRUE(loadSource(0, "T", "@LOOP\n{\nText\n!V1=V1+1\n}\n"));
  }
  void TearDown() override {
    resetInterpreter();
    TextFixture::TearDown();
  }
};

}  // namespace

TEST_F(SkipAuto, SkipPassesEveryMessageWaitWithoutAClick) {
  for (int k = 0; k < 10; ++k) runFrame();
  EXPECT_EQ(gVars.V[1], 0);
  EXPECT_EQ(gEngine.waitState, 1);
  gEngine.skipMode = 1;
  for (int k = 0; k < 10; ++k) runFrame();
  EXPECT_GE(gVars.V[1], 5);
  gEngine.skipMode = 0;
  int passed = gVars.V[1];
  for (int k = 0; k < 10; ++k) runFrame();
  EXPECT_LE(gVars.V[1], passed + 1);
}

TEST_F(SkipAuto, AutoModeWaitsItsCountdownAfterEachMessage) {
  setSysVar(1, 1);
  setSettingVar(69, 0);  // auto speed 0 / 16 + 1 = 1
  for (int k = 0; k < 3; ++k) runFrame();
  ASSERT_EQ(gEngine.waitState, 1);
  runQuickAction(4);
  ASSERT_EQ(gEngine.autoMode, 1);
  // The wait for a length of 10: (10 / 15 + 5) x (1 + 1) = 10 frames.
  EXPECT_EQ(gEngine.autoCountdown, 10);
  int frames = 0;
  while (gEngine.waitState == 1 && frames < 100) {
    runFrame();
    ++frames;
  }
  EXPECT_EQ(frames, 10);
  runFrame();  // the script goes on and the next line sets the wait from its length
  EXPECT_EQ(gVars.V[1], 1);
  EXPECT_EQ(gEngine.waitState, 1);
  EXPECT_EQ(gEngine.autoCountdown, (4 / 15 + 5) * 2);
}
