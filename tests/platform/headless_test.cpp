// The headless backend: virtual clock, event script, waits for the player, frame limit.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/automation.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

struct Headless : ::testing::Test {
  TempDir dir;
  void start(const std::string& events, int frameLimit = -1) {
    writeFile(dir.file("events.txt"), events);
    PlatformOptions o;
    o.headless = true;
    o.inputScript = dir.file("events.txt");
    o.frameLimit = frameLimit;
    platConfigure(o);
    platSetGraphicsMode(32, 24);
    ASSERT_EQ(platStart(), 0);
  }
  void TearDown() override { platShutdown(); }
};

}  // namespace

TEST_F(Headless, EveryPresentIsSixteenMillisecondsAndSleepsAdvanceTheClock) {
  start("");
  int32_t t0 = platClock();
  platPresent();
  int32_t t1 = platClock();
  EXPECT_GE(t1 - t0, 16);
  EXPECT_LE(t1 - t0, 17);
  platSleep(100);
  EXPECT_GE(platClock() - t1, 100);
  EXPECT_EQ(platFrameCount(), 1);
  EXPECT_EQ(platRefreshRate(), 60);
  EXPECT_TRUE(platWindowActive());
}

TEST_F(Headless, EventsApplyAtTheStartOfTheirFrame) {
  start("0 keydown LShift\n2 move 10 12\n2 press left\n3 release left\n3 wheel -2\n4 key Enter\n");
  uint8_t keys[256];
  platKeyState(keys);
  EXPECT_EQ(keys[KEY_LSHIFT], 1) << "frame 0 events apply before start-up goes on";
  platPresent();  // frame 1
  EXPECT_EQ(platButtons(), 0);
  platPresent();  // frame 2
  int x, y;
  platPointer(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 12);
  EXPECT_EQ(platButtons(), 1);
  platPresent();  // frame 3
  EXPECT_EQ(platButtons(), 0);
  EXPECT_EQ(platTakeWheel(), -2);
  EXPECT_EQ(platTakeWheel(), 0);
  platPresent();  // frame 4: a key is down for one frame
  platKeyState(keys);
  EXPECT_EQ(keys[KEY_RETURN], 1);
  platPresent();
  platKeyState(keys);
  EXPECT_EQ(keys[KEY_RETURN], 0);
}

TEST_F(Headless, WaitEventsFireOnlyWhileTheEngineWaits) {
  start("wait click 5 6\nwait click 7 8\n");
  for (int i = 0; i < 3; ++i) platPresent();
  EXPECT_EQ(platButtons(), 0) << "no wait yet";
  platSetWaitingForPlayer(true);
  platPresent();
  EXPECT_EQ(platButtons(), 1);
  int x, y;
  platPointer(&x, &y);
  EXPECT_EQ(x, 5);
  platPresent();  // release; the second wait needs a frame after it
  EXPECT_EQ(platButtons(), 0);
  platSetWaitingForPlayer(false);
  platPresent();
  EXPECT_EQ(platButtons(), 0);
  platSetWaitingForPlayer(true);
  platPresent();
  EXPECT_EQ(platButtons(), 1);
  platPointer(&x, &y);
  EXPECT_EQ(x, 7);
}

TEST_F(Headless, FrameLimitAndCloseEndTheRun) {
  start("", 3);
  for (int i = 0; i < 2; ++i) {
    platPresent();
    EXPECT_EQ(platProcessMessages(), 0);
  }
  platPresent();
  EXPECT_TRUE(platCloseRequested());
  EXPECT_EQ(platProcessMessages(), -1);

  start("2 close\n");
  platPresent();
  EXPECT_EQ(platProcessMessages(), 0);
  platPresent();
  EXPECT_EQ(platProcessMessages(), -1);
}

TEST_F(Headless, TextAndFocusEventsAndDroppedFiles) {
  start("1 blur\n2 focus\n2 drop /tmp/a.s\n2 drop /tmp/b.s\n3 text ナナ\n4 key Enter\n");
  int field = platTextInputCreate(12, true);
  platTextInputActivate(field);
  platPresent();
  EXPECT_FALSE(platWindowActive());
  platPresent();
  EXPECT_TRUE(platWindowActive());
  EXPECT_EQ(platDroppedFileCount(), 2);
  EXPECT_EQ(platTakeDroppedFile(), "/tmp/b.s") << "the most recent drop";
  platPresent();
  EXPECT_EQ(platTextInputText(field), "\x83\x69\x83\x69");
  EXPECT_EQ(platTextInputState(field), 0);
  platPresent();
  EXPECT_EQ(platTextInputState(field), 1);
}

TEST_F(Headless, TextInputKeepsItsLimitAndCanBeCancelled) {
  start("1 text abcdefghijklmnop\n2 key Backspace\n3 key Escape\n");
  int field = platTextInputCreate(12, true);
  platTextInputActivate(field);
  platPresent();
  EXPECT_EQ(platTextInputText(field), "abcdefghijkl");
  platPresent();
  EXPECT_EQ(platTextInputText(field), "abcdefghijk");
  platPresent();
  EXPECT_EQ(platTextInputState(field), 2);
  platTextInputDelete(field);
  EXPECT_EQ(platTextInputState(field), -1);
}

TEST_F(Headless, BadEventLinesAreSkipped) {
  // Each bad line is reported with the file and line; the good ones still apply.
  start("x click 1 1\n1 jump\n1 key NoSuchKey\n1 move 3 4\n");
  platPresent();
  int x, y;
  platPointer(&x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

TEST_F(Headless, ShotSavesThePresentedFrame) {
  PlatformOptions o;
  o.headless = true;
  o.shots = {{1, dir.file("one.png")}};
  platConfigure(o);
  platSetGraphicsMode(8, 4);
  platStart();
  platPresent();
  platPictureFill(platBackBuffer(), 0xFF102030u);
  platPresent();
  int pic = platPictureLoadFile(dir.file("one.png"));
  ASSERT_GE(pic, 0);
  const uint8_t* px = platPicturePixels(pic);
  EXPECT_EQ(px[0], 0x30);  // blue
  EXPECT_EQ(px[1], 0x20);
  EXPECT_EQ(px[2], 0x10);
  EXPECT_EQ(px[3], 0xFF);
}

// A wait shot saves the frame that waits and lets the click after it fire in the same frame;
// "FRAME shot" is refused (frame shots are --shot).
TEST_F(Headless, WaitShotSavesTheWaitingFrame) {
  std::string path = dir.file("waits.png");
  start("1 shot x.png\nwait shot " + path + "\nwait click 5 6\n");
  platPictureFill(platBackBuffer(), 0xFF000000u);
  platPresent();
  EXPECT_FALSE(fileExists(path)) << "no wait yet";
  platPictureFill(platBackBuffer(), 0xFF102030u);
  platSetWaitingForPlayer(true);
  platPresent();
  EXPECT_EQ(platButtons(), 1) << "the click fires with the shot";
  int pic = platPictureLoadFile(path);
  ASSERT_GE(pic, 0);
  EXPECT_EQ(platPicturePixels(pic)[0], 0x30);
  EXPECT_FALSE(fileExists("x.png"));
}

// The first present writes the monotonic clock once; later presents leave the file alone.
TEST_F(Headless, FirstFrameStampIsWrittenAtTheFirstPresent) {
  std::string path = dir.file("stamp.txt");
  PlatformOptions o;
  o.headless = true;
  o.firstFrameStamp = path;
  platConfigure(o);
  platSetGraphicsMode(8, 4);
  ASSERT_EQ(platStart(), 0);
  EXPECT_FALSE(fileExists(path));
  timespec before{};
  clock_gettime(CLOCK_MONOTONIC, &before);
  platPresent();
  double stamp = std::stod(readFile(path));
  EXPECT_GE(stamp, before.tv_sec + before.tv_nsec / 1e9);
  EXPECT_LT(stamp, before.tv_sec + before.tv_nsec / 1e9 + 5);
  writeFile(path, "kept");
  platPresent();
  EXPECT_EQ(readFile(path), "kept");
}

// The pad events of the event script: a tap is seen once even after it was let go, a held button
// and an axis stay until let go, and removing the pad lets go of everything, a tap not yet due
// to end included.
TEST_F(Headless, PadEventsHoldTapAndLetGoWhenThePadIsRemoved) {
  start("0 padadd\n1 pad A\n3 paddown RB\n3 padaxis RT 30000\n3 padaxis LeftX -20000\n5 pad Start\n5 padremove\n"
        "6 padadd\n6 padadd\n7 padremove\n");
  EXPECT_EQ(platPadCount(), 1);
  EXPECT_EQ(platPadButtons(), 0);
  platPresent();  // frame 1: A down, up again at frame 2
  EXPECT_EQ(platPadButtons(), PAD_A);
  platPresent();
  EXPECT_EQ(platPadButtons(), 0) << "the tap ended";
  platPresent();  // frame 3
  EXPECT_EQ(platPadButtons(), PAD_RSHOULDER);
  EXPECT_EQ(platPadAxis(PAD_AXIS_RTRIGGER), 30000);
  EXPECT_EQ(platPadAxis(PAD_AXIS_LEFTX), -20000);
  EXPECT_EQ(platPadAxis(99), 0);
  platPresent();
  EXPECT_EQ(platPadButtons(), PAD_RSHOULDER) << "held until let go";
  platPresent();  // frame 5: Start tapped, then the pad goes
  EXPECT_EQ(platPadCount(), 0);
  EXPECT_EQ(platPadButtons(), PAD_START) << "a press made before the removal is still seen once";
  EXPECT_EQ(platPadButtons(), 0);
  EXPECT_EQ(platPadAxis(PAD_AXIS_RTRIGGER), 0);
  EXPECT_EQ(platPadAxis(PAD_AXIS_LEFTX), 0);
  platPresent();
  EXPECT_EQ(platPadCount(), 2);
  platPresent();
  EXPECT_EQ(platPadCount(), 1);
  EXPECT_TRUE(platInputScriptFinished());
}

TEST(HeadlessEvents, PadNamesAndAxisRangesAreChecked) {
  TempDir dir;
  struct Case {
    const char* line;
    bool usable;     // the script can be used (bad lines are skipped)
  } cases[] = {
      {"0 pad a\n0 pad START\n0 pad lb\n0 padaxis lefty 32767\n0 padaxis RT 0\nwait pad A\n", true},
      {"0 pad Z\n0 padaxis Nowhere 3\n0 padaxis LeftX\n", true},
      {"0 padaxis LeftX 32768\n", false},
      {"0 padaxis LT -32769\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    writeFile(dir.file("e.txt"), c.line);
    std::string error;
    EXPECT_EQ(platReadEventScript(dir.file("e.txt"), error), c.usable) << error;
  }
  EXPECT_EQ(platPadButtonByName("rightshoulder"), PAD_RSHOULDER);
  EXPECT_EQ(platPadButtonByName("Select"), PAD_BACK);
  EXPECT_EQ(platPadButtonByName("RT"), -1) << "triggers are axes";
  EXPECT_EQ(platPadAxisByName("RightTrigger"), PAD_AXIS_RTRIGGER);
}
