// The demo played without the mouse: from the title to an ending with pad events alone, and to
// the other ending with keys alone, the focus moving between the title's menu, the click map's
// regions, the name entry's OK and the choices. Then the pad opens the settings and the save screen
// through the side menu; the frames of the focus on a choice, on the settings and on the save screen show the
// focused control's outline where the demo's layout puts that control, and match golden frames.
// Held, the right trigger skips; letting it go or removing the pad ends skip. A panel is answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/focus_rect.h"
#include "kit/kit_test_util.h"
#include "platform/platform.h"
#include "support/golden.h"
#include "support/region_compare.h"
#include "support/test_support.h"

namespace {

// A fresh copy of the built demo (its saves stay out of the build), brought up to date.
std::string prepareGame(const TempDir& dir, const std::string& name) {
  const std::string game = copyBuiltDemo(dir, name);
  KitRun kit = runKit({"build", std::string(ZOLT_SOURCE_DIR) + "/demo", game});
  EXPECT_EQ(kit.status, 0) << kit.err;
  return game;
}

// Runs the game on the events; the state dump, or "" when the run failed.
std::string play(const TempDir& dir, const std::string& game, const std::string& name, const std::string& events,
                 int frames, const std::vector<std::string>& extra = {}) {
  writeFile(dir.file(name + ".events"), events);
  const std::string state = dir.file(name + ".json");
  std::vector<std::string> argv = {builtProgram("zolt"), "--headless", "--frames", std::to_string(frames),
                                   "--log-script-errors", "--seed", "1", "--input", dir.file(name + ".events"),
                                   "--dump-state", state};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(game);
  std::string out;
  const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir.file("run"), "ZOLT_SETTINGS_DIR=" + dir.file("settings")};
  const int status = runProgram(argv, env, &out, 120000);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "") << "no script message on the whole way";
  return status == 0 ? readFile(state) : "";
}

std::string repeat(const std::string& line, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += line;
  return s;
}

// The white ring the focus draws two and three pixels outside the control, between dark ones,
// seen at the middle of each side: the number of those eight points that are not as drawn.
int ringMisses(int picture, const FocusRect& r) {
  int w = 0, h = 0;
  if (platPictureSize(picture, &w, &h) != 0) return 8;
  const uint8_t* p = platPicturePixels(picture);
  auto is = [&](int x, int y, int value) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const uint8_t* q = p + ((size_t)y * w + x) * 4;
    return q[0] == value && q[1] == value && q[2] == value;
  };
  const int cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
  int misses = 0;
  for (int d : {2, 3}) {
    misses += !is(cx, r.y1 - d, 255) + !is(cx, r.y2 - 1 + d, 255);
    misses += !is(r.x1 - d, cy, 255) + !is(r.x2 - 1 + d, cy, 255);
  }
  return misses;
}

// No pointer event of the event script in a run that is to go without the mouse.
bool usesPointer(const std::string& events) {
  for (const char* verb : {" click ", " rclick ", " move ", " press ", " release ", " wheel "})
    if (events.find(verb) != std::string::npos) return true;
  return false;
}

// The demo's layout (demo/game.ini, _MAP.S): a two-option choice's first option, the title's
// first entry; the click map's regions,
// in reading order the window, the key and the letter; the voice slider's bar; page tab 2.
const FocusRect kFirstChoice = {360, 228, 920, 280};
const FocusRect kFirstTitleEntry = {360, 48, 920, 100};  // the top of seven
const FocusRect kVoiceBar = {400, 212, 912, 236};
const FocusRect kSecondTab = {424, 20, 480, 64};
// The name entry's OK (the panel centred on the screen).
const FocusRect kNameOk = {692, 388, 788, 424};

}  // namespace

TEST(DemoWithoutMouse, ThePadAloneReachesTheLightEndingAndTheKeysAloneTheHomeEnding) {
  TempDir dir;
  isolateProcess(dir);
  ASSERT_TRUE(fileExists(std::string(ZOLT_BINARY_DIR) + "/demo-game/_CONFIG.ZLT")) << "the build makes the demo game";
  auto shot = [&](const std::string& name) { return "wait shot " + dir.file(name + ".png") + "\n"; };

  // A page goes on with A (Enter) where nothing is focused; a run of them longer than the waits
  // ends on the next screen, where a press on no control changes nothing. The title's menu and
  // each choice take the first option (down from nothing focused); on the click map the window
  // is the first region and the letter the last (up from nothing focused). Seven waits after the
  // letter the name entry opens, which is no wait: its events come at frames (its last wait fires
  // at frame 4702 with the pad, 4627 with the keys). The pad focuses its OK and presses it, the
  // keys confirm the name in the field with Enter. The pad cannot attack in the light ending's
  // battle (its buttons are not among the focus's controls), so the battle is lost and the story
  // goes on, as it does after a win.
  struct Run {
    const char* name;
    std::string events;
    int flag, otherFlag;
  } runs[] = {
      {"pad",
       "wait pad Down\n" + shot("pad_title") + "wait pad A\n" + repeat("wait pad A\n", 160) +
           // the key: the second region
           "wait pad Down\nwait pad Down\nwait pad A\n" + repeat("wait pad A\n", 20) +
           "wait pad Up\nwait pad A\n" + repeat("wait pad A\n", 7) +
           "4882 pad Down\n4900 pad A\n" + repeat("wait pad A\n", 30) +
           "wait pad Down\n" + shot("pad_choice") + "wait pad A\n" + repeat("wait pad A\n", 60),
       1, 2},
      {"keys",
       "wait key Tab\nwait key Enter\n" + repeat("wait key Enter\n", 160) +
           "wait key Tab\nwait key Enter\n" + repeat("wait key Enter\n", 20) +
           "wait key Left\nwait key Enter\n" + repeat("wait key Enter\n", 7) + "4807 key Enter\n" +
           repeat("wait key Enter\n", 30) +
           // Escape takes the choice's CANCEL case, which asks again after one wait
           "wait key Escape\n" + repeat("wait key Enter\n", 15) + "wait key Tab\nwait key Enter\n" +
           repeat("wait key Enter\n", 40),
       2, 1},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    ASSERT_FALSE(usesPointer(run.events));
    const std::string game = prepareGame(dir, std::string("game-") + run.name);
    const bool pad = std::string(run.name) == "pad";
    const std::vector<std::string> nameShot = {"--shot", "4890:" + dir.file("pad_name.png")};
    const std::string dump = play(dir, game, run.name, run.events + "0 close\n", 12000, pad ? nameShot : std::vector<std::string>{});
    ASSERT_NE(dump, "");
    EXPECT_EQ(bankValue(dump, "E", run.flag), 1) << dump;
    EXPECT_EQ(bankValue(dump, "E", run.otherFlag), 0);
    EXPECT_EQ(field(dump, "script"), "\"STITLE\"") << "the ending returns to the title";
    EXPECT_EQ(field(dump, "gameMode"), "2") << "the title's menu waits";
    if (pad) {
      EXPECT_EQ(field(dump, "keyDowns"), "0") << "the pad alone";
    }
  }

  Pictures pictures;
  const int title = pictures.load(dir.file("pad_title.png")), choice = pictures.load(dir.file("pad_choice.png"));
  ASSERT_GE(title, 0);
  ASSERT_GE(choice, 0);
  EXPECT_EQ(ringMisses(title, kFirstTitleEntry), 0) << "the title's first option is focused";
  EXPECT_EQ(ringMisses(choice, kFirstChoice), 0) << "the choice's first option is focused";
  const int name = pictures.load(dir.file("pad_name.png"));
  ASSERT_GE(name, 0);
  EXPECT_EQ(ringMisses(name, kNameOk), 0) << "the name entry's OK is focused";
  EXPECT_EQ(compareGolden("demo_pad_choice_focus", choice), "");
}

TEST(DemoWithoutMouse, StartOpensTheSideMenuAndThePadWorksTheSettingsAndTheSaveScreen) {
  TempDir dir;
  isolateProcess(dir);
  ASSERT_TRUE(fileExists(std::string(ZOLT_BINARY_DIR) + "/demo-game/_CONFIG.ZLT")) << "the build makes the demo game";
  const std::string game = prepareGame(dir, "game");
  // The story's first page waits from about frame 200; the screens open and close at fixed frames
  // well after it (the waits of the event script fire only where the story waits). The demo has a
  // side menu (_system.S), so Start opens it rather than the top bar and focuses its first item,
  // SAVE; up three times, round the end past CLOSE and TITLE, is CONFIG. Down three times on the
  // settings: master, music, voice; on the save screen: the arrow, tab 1, tab 2.
  const std::string events =
      "wait pad Down\nwait pad A\nwait pad Start\n"
      "600 pad Up\n610 pad Up\n620 pad Up\n700 pad A\n900 pad Down\n910 pad Down\n920 pad Down\n970 pad Left\n"
      "980 pad Left\n1000 pad B\n"
      "1200 pad Start\n1300 pad A\n1500 pad Down\n1510 pad Down\n1520 pad Down\n"
      "1700 pad B\n";
  ASSERT_FALSE(usesPointer(events));
  const std::string dump = play(dir, game, "screens", events, 1800,
                                {"--shot", "960:" + dir.file("config.png"), "--shot", "995:" + dir.file("stepped.png"),
                                 "--shot", "1100:" + dir.file("closed.png"),
                                 "--shot", "1600:" + dir.file("save.png")});
  ASSERT_NE(dump, "");
  EXPECT_EQ(field(dump, "systemScreen"), "0") << "B closed the save screen";
  EXPECT_EQ(field(dump, "script"), "\"STORY1\"");

  Pictures pictures;
  const int config = pictures.load(dir.file("config.png")), save = pictures.load(dir.file("save.png"));
  const int closed = pictures.load(dir.file("closed.png")), cfg1 = pictures.demo("sys_cfg1");
  const int cfg2 = pictures.demo("sys_cfg2"), cfg4 = pictures.demo("sys_cfg4");
  for (int p : {config, save, closed, cfg1, cfg2, cfg4}) ASSERT_GE(p, 0);
  // The settings screen is open (its title and buttons are the base picture) with the voice
  // slider focused; B closed it again.
  EXPECT_EQ(differing(config, cfg1, {0, 0, 1280, 100}), 0);
  EXPECT_EQ(ringMisses(config, kVoiceBar), 0);
  // Left twice on the focused slider steps it down twice by 16, from 255 to 223: the bar is
  // filled from sys_cfg2 as far as the screen fills 223 (in steps of 4 pixels), the rest is the
  // hover picture sys_cfg4: the pointer is on the focused control.
  const int stepped = pictures.load(dir.file("stepped.png"));
  ASSERT_GE(stepped, 0);
  const int filled = 4 * (223 * 512 / 256 / 4);
  EXPECT_EQ(differing(stepped, cfg2, {kVoiceBar.x1, kVoiceBar.y1, kVoiceBar.x1 + filled, kVoiceBar.y2}), 0);
  EXPECT_EQ(differing(stepped, cfg4, {kVoiceBar.x1 + filled, kVoiceBar.y1, kVoiceBar.x2, kVoiceBar.y2}), 0);
  EXPECT_EQ(ringMisses(stepped, kVoiceBar), 0) << "the focus stays on the slider";
  EXPECT_GT(differing(closed, cfg1, {0, 0, 1280, 100}), 0) << "the settings closed";
  EXPECT_EQ(ringMisses(save, kSecondTab), 0);
  EXPECT_EQ(compareGolden("demo_pad_config_focus", config), "");
  EXPECT_EQ(compareGolden("demo_pad_save_focus", save), "");
}

// The right trigger held skips as Ctrl held does; the pad's removal lets go of it, and skip ends
// as when the trigger is let go.
TEST(DemoWithoutMouse, RemovingThePadLetsGoOfTheHeldTrigger) {
  TempDir dir;
  isolateProcess(dir);
  ASSERT_TRUE(fileExists(std::string(ZOLT_BINARY_DIR) + "/demo-game/_CONFIG.ZLT")) << "the build makes the demo game";
  const std::string game = prepareGame(dir, "game");
  // X does nothing: it only holds the trigger back until a page after the A that went on (a click
  // ends skip).
  const std::string start = "0 padadd\nwait pad Down\nwait pad A\nwait pad A\nwait pad X\n0 padaxis RT 32767\n";
  struct Case {
    const char* what;
    std::string after;
    const char* skipMode;
  } cases[] = {
      {"held", "", "1"},
      {"let go", "500 padaxis RT 0\n", "0"},
      {"the pad removed", "500 padremove\n", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dump = play(dir, game, "trigger", start + c.after, 520);
    ASSERT_NE(dump, "");
    EXPECT_EQ(field(dump, "skipMode"), c.skipMode);
  }
}

// The side menu's TITLE asks its question in a panel; the focus moves between its buttons in
// reading order, "はい" first: A on it goes back to the title, on "いいえ" the story goes on.
TEST(DemoWithoutMouse, ThePadAnswersThePanelsQuestion) {
  TempDir dir;
  isolateProcess(dir);
  ASSERT_TRUE(fileExists(std::string(ZOLT_BINARY_DIR) + "/demo-game/_CONFIG.ZLT")) << "the build makes the demo game";
  const std::string game = prepareGame(dir, "game");
  struct Case {
    const char* what;
    std::string downs;
    const char* script;
  } cases[] = {
      {"yes", "800 pad Down\n", "\"STITLE\""},
      {"no", "800 pad Down\n810 pad Down\n", "\"STORY1\""},
  };
  // Start focuses SAVE; up twice, round the end past CLOSE, is TITLE.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dump = play(dir, game, "panel",
                                  "wait pad Down\nwait pad A\nwait pad Start\n600 pad Up\n610 pad Up\n700 pad A\n" +
                                      c.downs + "830 pad A\n",
                                  1300);
    ASSERT_NE(dump, "");
    EXPECT_EQ(field(dump, "script"), c.script) << dump;
    EXPECT_EQ(field(dump, "quitRequested"), "0");
    EXPECT_EQ(field(dump, "frame"), "1300");
  }
}
