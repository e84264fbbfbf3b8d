// The demo's configuration screen played headless: "設定" in the window menu opens it over the
// story with the demo's own pictures (sys_cfg1 at rest, the slider bars filled from sys_cfg2 as
// far as their values go), a click and a drag on the music slider set the music volume G91, and
// the close button closes the screen keeping it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/kit_test_util.h"
#include "platform/platform.h"
#include "support/region_compare.h"
#include "support/test_support.h"

namespace {

// The demo's part table (demo/game.ini): the sliders are 512 x 24 bars at x 400, filled in steps
// of 4 pixels; the music bar's top is 160, the text speed's 332; the close button is 64.
constexpr int kBarX = 400, kBarWidth = 512, kMusicY = 160, kTextSpeedY = 332;
const char kClose[] = "1132 676";

// The filled width of a bar for a value, as the screen draws it.
int filled(int value) { return 4 * (value * kBarWidth / 256 / 4); }

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

}  // namespace

TEST(DemoConfig, TheWindowMenuOpensTheScreenAndTheMusicSliderSetsTheMusicVolume) {
  TempDir dir;
  isolateProcess(dir);
  ASSERT_TRUE(fileExists(builtDemo() + "/_CONFIG.ZLT")) << "the build makes the demo game";
  const std::string game = copyBuiltDemo(dir, "game");
  KitRun kit = runKit({"build", std::string(ZOLT_SOURCE_DIR) + "/demo", game});
  ASSERT_EQ(kit.status, 0) << kit.err;
  const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir.file("run"),
                                        "ZOLT_SETTINGS_DIR=" + dir.file("settings")};

  // The story's first page; the pointer (640, 620) rests over no control when the screen opens
  // (near frame 300). The steps come at fixed frames well after that.
  const int musicRow = kMusicY + 12, middle = kBarX + kBarWidth / 2, dragEnd = kBarX + 384;
  const std::string events = "wait click 640 74\nwait click 640 620\n0 menu 設定\n"
                             "700 click " + at(middle, musicRow) + "\n710 move 640 620\n"
                             // a drag past the bar's right end, then back into it
                             "740 move " + at(kBarX + 100, musicRow) + "\n741 press left\n"
                             "745 move " + at(1250, 300) + "\n750 move " + at(dragEnd, 400) +
                             "\n755 release left\n760 move 640 620\n"
                             "800 click " + std::string(kClose) + "\n";
  writeFile(dir.file("run.events"), events);
  std::vector<std::string> argv = {builtProgram("zolt"), "--headless", "--frames", "900", "--log-script-errors",
                                   "--seed", "1", "--input", dir.file("run.events"), "--dump-state",
                                   dir.file("run.json")};
  for (const auto& s : std::vector<std::pair<int, std::string>>{
           {690, "opened.png"}, {730, "clicked.png"}, {747, "dragging.png"}, {790, "dragged.png"}})
    argv.insert(argv.end(), {"--shot", std::to_string(s.first) + ":" + dir.file(s.second)});
  argv.push_back(game);
  std::string out;
  ASSERT_EQ(runProgram(argv, env, &out, 120000), 0) << out;
  EXPECT_EQ(out, "") << "no script message";
  const std::string state = readFile(dir.file("run.json"));

  Pictures pictures;
  const int cfg1 = pictures.demo("sys_cfg1"), cfg2 = pictures.demo("sys_cfg2");
  const int opened = pictures.load(dir.file("opened.png")), clicked = pictures.load(dir.file("clicked.png"));
  const int dragging = pictures.load(dir.file("dragging.png")), dragged = pictures.load(dir.file("dragged.png"));
  for (int p : {cfg1, cfg2, opened, clicked, dragging, dragged}) ASSERT_GE(p, 0);

  // Opened: the title and the buttons are the base picture; the music bar is full (255) and the
  // text-speed bar filled as far as the demo's first text speed, 160.
  EXPECT_EQ(differing(opened, cfg1, {0, 0, 1280, 100}), 0);
  EXPECT_EQ(differing(opened, cfg1, {0, 644, 1280, 720}), 0);
  EXPECT_EQ(differing(opened, cfg2, {kBarX, kMusicY, kBarX + filled(255), kMusicY + 24}), 0);
  EXPECT_EQ(differing(opened, cfg2, {kBarX, kTextSpeedY, kBarX + filled(160), kTextSpeedY + 24}), 0);
  EXPECT_EQ(differing(opened, cfg1, {kBarX + filled(160), kTextSpeedY, kBarX + kBarWidth, kTextSpeedY + 24}), 0);

  // A click in the middle of the music bar: 127, the bar filled half way.
  const int half = 256 * 255 / kBarWidth;
  EXPECT_EQ(differing(clicked, cfg2, {kBarX, kMusicY, kBarX + filled(half), kMusicY + 24}), 0);
  EXPECT_EQ(differing(clicked, cfg1, {kBarX + filled(half), kMusicY, kBarX + kBarWidth, kMusicY + 24}), 0);
  // The drag keeps to the music slider off the bar: past its right end it is full again.
  EXPECT_EQ(differing(dragging, cfg2, {kBarX, kMusicY, kBarX + filled(255), kMusicY + 24}), 0);
  // Released at 384 pixels along the bar.
  const int last = 384 * 255 / kBarWidth;
  EXPECT_EQ(differing(dragged, cfg2, {kBarX, kMusicY, kBarX + filled(last), kMusicY + 24}), 0);
  EXPECT_EQ(differing(dragged, cfg1, {kBarX + filled(last), kMusicY, kBarX + kBarWidth, kMusicY + 24}), 0);

  // The close button closed the screen keeping the music volume; the other settings stay.
  EXPECT_EQ(field(state, "systemScreen"), "0") << state;
  EXPECT_EQ(bankValue(state, "G", 91), last) << state;
  EXPECT_EQ(bankValue(state, "G", 90), 255) << state;
  EXPECT_EQ(bankValue(state, "G", 58), 160) << state;
  EXPECT_EQ(field(state, "script"), "\"STORY1\"") << state;
}
