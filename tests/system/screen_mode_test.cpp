// The screen modes: the full-screen display-mode choice as a table, the maximised geometry, and
// every switch run on the headless display the test sets (desktop, work area, mode list).
#include <gtest/gtest.h>

#include <vector>

#include "base/config.h"
#include "base/engine_state.h"
#include "graphics/composition.h"
#include "platform/automation.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "system/screen_mode.h"

namespace {

// Checks which display mode full screen picks, how a maximised picture is sized and offset, and
// what each switch leaves behind. The first two tests are tables run on pure calculations that
// take every size as an argument. The others build a rig that describes a headless display and
// starts the platform on it, then switch modes and read back the buffer size, offsets, bars,
// window scale and stored CFG_SCR. The rig resets the engine's globals before and after each use,
// so the tests do not depend on their order.
std::vector<PlatDisplayMode> modes(std::initializer_list<PlatDisplayMode> list) { return list; }

// One row: game size w x h, forced full-screen size fsx x fsy (0 for none), desktop dw x dh and
// the listed modes, then the expected result. k, g and depth are the expected width, height and
// colour depth, and count only when found is true. Rows are filled by position, so the field order
// matters.
struct ChoiceCase {
  const char* what;
  int w, h, fsx, fsy, dw, dh;
  std::vector<PlatDisplayMode> list;
  bool found;
  int k, g, depth;
};

}  // namespace

TEST(ScreenMode, FullScreenModeChoice) {
  // The order matters: the 4:3 search runs from the end, so 1366 x 768 is met before 1280 x 768.
  const std::vector<PlatDisplayMode> common = modes({{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}, {1280, 720, 32},
                                                     {1280, 768, 32}, {1366, 768, 32}, {1920, 1080, 32}});
  // Worked rows: 1280 / 736 is 1.739 against 1.778 for 16:9, a difference of 3.9 hundredths, so
  // the size is kept. For a 640 x 360 game a width of 1280 is already twice the size and is
  // refused, while 1279 would pass but loses to the narrower 700.
  const ChoiceCase cases[] = {
      {"1280 x 720 is listed", 1280, 720, 0, 0, 2560, 1440, common, true, 1280, 720, 32},
      {"4:3 on 1920 x 1080: the last of 1366/1360/1280 x 768", 1024, 768, 0, 0, 1920, 1080, common, true, 1366, 768, 32},
      {"searched from the end backwards", 1024, 768, 0, 0, 1920, 1080,
       modes({{1366, 768, 32}, {1280, 768, 32}, {1360, 768, 16}}), true, 1280, 768, 32},
      {"4:3 elsewhere: widened to 1365 x 768, then the narrowest fit", 1024, 768, 0, 0, 1920, 1200, common, true, 1366,
       768, 32},
      {"800 x 600 as it is, the list unread", 800, 600, 0, 0, 1920, 1080, {}, true, 800, 600, 32},
      {"forced FS_X, FS_Y", 1280, 720, 1600, 900, 1920, 1080, {}, true, 1600, 900, 32},
      {"near 16:9 keeps W x H (|T - A| x 100 below 5)", 1280, 736, 0, 0, 1920, 1080,
       modes({{1280, 736, 32}, {1920, 1080, 32}}), true, 1280, 736, 32},
      {"an exact 16-bit mode after no 32-bit one", 1280, 720, 0, 0, 1920, 1080, modes({{1280, 720, 16}, {1920, 1080, 32}}),
       true, 1280, 720, 16},
      {"below twice the size only", 640, 360, 0, 0, 1920, 1080, modes({{1280, 720, 32}, {1920, 1080, 32}}), false, 0, 0, 0},
      {"the narrowest fit below 2K", 640, 360, 0, 0, 1920, 1080, modes({{1279, 720, 32}, {1000, 700, 32}, {700, 400, 32}}),
       true, 700, 400, 32},
      {"a tie on width goes to the later one", 640, 360, 0, 0, 1920, 1080, modes({{800, 600, 32}, {800, 450, 32}}), true,
       800, 450, 32},
      {"nothing fits", 1280, 720, 0, 0, 1920, 1080, modes({{640, 480, 32}, {1024, 768, 32}}), false, 0, 0, 0},
  };
  for (const ChoiceCase& c : cases) {
    FullScreenChoice r = chooseFullScreenMode(c.w, c.h, c.fsx, c.fsy, c.dw, c.dh, c.list);
    EXPECT_EQ(r.found, c.found) << c.what;
    // A row that expects no mode has only zeros to compare, and a wrong found is already reported
    // above.
    if (!c.found || !r.found) continue;
    EXPECT_EQ(r.width, c.k) << c.what;
    EXPECT_EQ(r.height, c.g) << c.what;
    EXPECT_EQ(r.depth, c.depth) << c.what;
  }
}

TEST(ScreenMode, MaximisedGeometry) {
  // bw x bh is the expected back buffer, ox and oy the bar on one side. 1024 x 768 on 1920 x 1080
  // widens to 768 * 1920 / 1080 = 1365, leaving (1365 - 1024) / 2 = 170, both rounded down. 1280 x
  // 720 on 1920 x 1200 grows to 800 high, with 40 above.
  struct Case {
    int w, h, dw, dh, bw, bh, ox, oy;
  } cases[] = {
      {1024, 768, 1920, 1080, 1365, 768, 170, 0},
      {1280, 720, 1920, 1200, 1280, 800, 0, 40},
      {1280, 720, 1920, 1080, 1280, 720, 0, 0},
      {800, 600, 1024, 768, 800, 600, 0, 0},
      {800, 600, 0, 0, 800, 600, 0, 0},  // no desktop size: no division
  };
  for (const Case& c : cases) {
    MaximisedGeometry m = maximisedGeometry(c.w, c.h, c.dw, c.dh);
    EXPECT_EQ(m.backWidth, c.bw) << c.w << "x" << c.h << " on " << c.dw << "x" << c.dh;
    EXPECT_EQ(m.backHeight, c.bh) << c.w << "x" << c.h << " on " << c.dw << "x" << c.dh;
    EXPECT_EQ(m.offsetX, c.ox);
    EXPECT_EQ(m.offsetY, c.oy);
  }
}

namespace {

// The engine's platform started headless for a W x H game, on a display the test describes.
struct ModeRig {
  // Holds the settings store for the rig's lifetime, so CFG_SCR starts out unset.
  TempDir dir;
  ModeRig(int w, int h, int dw, int dh, int workArea, const std::vector<PlatDisplayMode>& list, bool failSwitch = false) {
    platSetHeadlessDisplay(dw, dh, workArea, list, failSwitch);
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platSetSettingsRoot(dir.path);
    // Starts from defaults so that a forced size or windowSizing from an earlier test cannot leak
    // in; the fields below must be set after it.
    gConfig = GameConfig();
    gConfig.screenWidth = w;
    gConfig.screenHeight = h;
    gConfig.registryKey = "ZOLT mode test";
    gConfig.registrySection = "ZOLT mode test";
    resetEngineState();
    resetComposition();
    resetScreenMode();
    platSetGraphicsMode(w, h);
    platStart();
  }
  // Runs even when an ASSERT leaves the test early, so the next test finds no described display or
  // changed configuration.
  ~ModeRig() {
    resetScreenMode();
    resetComposition();
    platConfigure(PlatformOptions());
    platResetHeadlessDisplay();
    gConfig = GameConfig();
  }
  // The default of -1 tells a value never written from a stored 0, the window.
  int stored() { return platSettingsGetInt(userSettingsKey(), gConfig.registrySection, "CFG_SCR", -1); }
};

void expectBuffer(int w, int h, const char* what) {
  EXPECT_EQ(platScreenWidth(), w) << what;
  EXPECT_EQ(platScreenHeight(), h) << what;
}

}  // namespace

TEST(ScreenMode, MaximisedWidensCentresAndLeavesBackToTheWindow) {
  ModeRig rig(1024, 768, 1920, 1080, 1040, {{1920, 1080, 32}});
  EXPECT_EQ(setScreenMode(0), 0) << "the current mode: nothing to do";
  EXPECT_FALSE(takeScreenModeSwitch());
  ASSERT_EQ(setScreenMode(2), 0);
  EXPECT_EQ(screenMode(), 2);
  expectBuffer(1365, 768, "widened to the desktop's shape");
  EXPECT_EQ(gScreen.offsetX, 170);
  EXPECT_EQ(gScreen.offsetY, 0);
  EXPECT_EQ(gScreen.barFlags, 1) << "bars left and right";
  EXPECT_DOUBLE_EQ(gEngine.windowScale, 1920.0 / 1365.0);
  EXPECT_DOUBLE_EQ(platGetWindowScale(), 1920.0 / 1365.0);
  EXPECT_EQ(platMenuHeight(), 0);
  // Taking the flag also clears it, which is why the same call is false after the idle switch
  // below.
  EXPECT_TRUE(takeScreenModeSwitch()) << "core owes the menu and the timing";
  EXPECT_EQ(rig.stored(), 2);
  EXPECT_EQ(setScreenMode(2), 0);
  EXPECT_FALSE(takeScreenModeSwitch()) << "switching to the current mode does nothing";

  // The pointer mapping: the picture's corner lies at the offset in the back buffer.
  ASSERT_EQ(setScreenMode(0), 0);
  expectBuffer(1024, 768, "W x H again");
  EXPECT_EQ(gScreen.offsetX, 0);
  EXPECT_EQ(gScreen.barFlags, 0);
  EXPECT_DOUBLE_EQ(gEngine.windowScale, 1.0) << "the work area holds H + 64";
  EXPECT_EQ(rig.stored(), 0);
}

TEST(ScreenMode, LeavingMaximisedShrinksToTheWorkArea) {
  // The work area of 700 is below 720 + 64 = 784, so the window must shrink to about 0.89.
  ModeRig rig(1280, 720, 1920, 1200, 700, {});
  ASSERT_EQ(setScreenMode(2), 0);
  expectBuffer(1280, 800, "heightened");
  EXPECT_EQ(gScreen.offsetY, 40);
  EXPECT_EQ(gScreen.barFlags, 2);
  EXPECT_DOUBLE_EQ(gEngine.windowScale, 1200.0 / 800.0) << "the height was extended";
  leaveMaximised();
  expectBuffer(1280, 720, "W x H");
  EXPECT_DOUBLE_EQ(gEngine.windowScale, 700.0 / (720 + 64)) << "a work area lower than H + 64";
  // Set by hand because setScreenMode(2) does nothing while the mode is already 2.
  gScreenMode.mode = 0;

  gConfig.windowSizing = 1;  // a fixed window keeps scale 1
  ASSERT_EQ(setScreenMode(2), 0);
  leaveMaximised();
  EXPECT_DOUBLE_EQ(gEngine.windowScale, 1.0);
}

TEST(ScreenMode, FullScreenAtTheChosenModeWithBars) {
  ModeRig rig(1024, 768, 1920, 1080, 1040, {{1024, 768, 32}, {1366, 768, 32}, {1920, 1080, 32}});
  ASSERT_EQ(setScreenMode(1), 0);
  EXPECT_EQ(screenMode(), 1);
  EXPECT_FALSE(platIsWindowed());
  expectBuffer(1366, 768, "the 16:9 mode of a 4:3 game");
  // (1366 - 1024) / 2 = 171, one more than the maximised offset, because the listed mode is a
  // pixel wider than the computed 1365.
  EXPECT_EQ(gScreen.offsetX, 171);
  EXPECT_EQ(gScreen.barFlags, 1);
  EXPECT_EQ(rig.stored(), 1);
  ASSERT_EQ(setScreenMode(2), 0) << "full screen straight to maximised";
  EXPECT_TRUE(platIsWindowed());
  expectBuffer(1365, 768, "maximised");
  ASSERT_EQ(setScreenMode(0), 0);
  EXPECT_TRUE(platIsWindowed());
  expectBuffer(1024, 768, "window");
}

TEST(ScreenMode, FailedFullScreenEndsInTheWindow) {
  // The three rows fail at different points: no mode is chosen, a forced size is chosen without
  // consulting the list but is not on the display, or a listed mode is refused when switching.
  struct Case {
    const char* what;
    int fsx, fsy;
    std::vector<PlatDisplayMode> list;
    bool failSwitch;
  } cases[] = {
      {"no listed mode fits", 0, 0, {{640, 480, 32}}, false},
      {"a forced size the display lacks", 1000, 500, {{1280, 720, 32}}, false},
      {"the display refuses the switch", 0, 0, {{1280, 720, 32}}, true},
  };
  for (const Case& c : cases) {
    ModeRig rig(1280, 720, 1920, 1080, 1040, c.list, c.failSwitch);
    // Must follow the rig, whose constructor puts gConfig back to defaults.
    gConfig.fullScreenWidth = c.fsx;
    gConfig.fullScreenHeight = c.fsy;
    // Stores full screen first, so the 0 read at the end can only come from the failed switch
    // writing it.
    platSettingsSetInt(userSettingsKey(), gConfig.registrySection, "CFG_SCR", 1);
    // The result is 1 for the failure even though the game goes on in a working window.
    EXPECT_EQ(setScreenMode(1), 1) << c.what;
    EXPECT_EQ(screenMode(), 0) << c.what;
    EXPECT_TRUE(platIsWindowed()) << c.what;
    expectBuffer(1280, 720, c.what);
    EXPECT_EQ(gScreen.barFlags, 0) << c.what;
    EXPECT_EQ(rig.stored(), 0) << c.what << ": CFG_SCR back to the window";
  }
}
