// The configuration screen: slider values from the pointer, the bar of "VOLUME_KNOB", the element
// table, and the screen played headless in a game built by the kit: hover, sliders, toggles, the
// filter page, keep and discard, seen in the dumped state, the settings store and the frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/engine_state.h"
#include "base/setting_vars.h"
#include "platform/automation.h"
#include "sound/voices.h"
#include "support/golden.h"
#include "support/test_support.h"
#include "system/config_screen.h"
#include "system/definitions_game.h"
#include "system/system_definitions.h"
#include "text/glyph_atlas.h"
#include "text/system_font.h"

TEST(ConfigScreen, SliderValueFromThePointer) {
  const ConfigRect bar{100, 50, 300, 66};  // 200 wide
  struct Case {
    int part, value, x, knob, expected;
    const char* what;
  } cases[] = {
      {kPartBody, 0, 99, 0, 0, "left of the bar"},
      {kPartBody, 0, 100, 0, 0, "the left end"},
      {kPartBody, 0, 200, 0, 127, "the middle: 100 x 255 / 200"},
      {kPartBody, 0, 299, 0, 253, "the last pixel: 199 x 255 / 200"},
      {kPartBody, 0, 300, 0, 255, "the right end"},
      {kPartBody, 0, 900, 0, 255, "dragged past the right end"},
      {kPartBody, 0, 103, 8, 0, "inside half a knob from the left"},
      {kPartBody, 0, 104, 8, 0, "at x1 + k / 2"},
      {kPartBody, 0, 200, 8, (200 - 100 - 4) * 255 / 192, "with a knob of 8"},
      {kPartBody, 0, 296, 8, 255, "at x2 - k / 2"},
      {kPartMinus, 10, 0, 0, 0, "minus stops at 0"},
      {kPartMinus, 200, 0, 0, 184, "minus takes 16"},
      {kPartPlus, 200, 0, 0, 216, "plus adds 16"},
      {kPartPlus, 250, 0, 0, 255, "plus stops at 255"},
  };
  for (const Case& c : cases) EXPECT_EQ(sliderValue(bar, c.part, c.value, c.x, c.knob), c.expected) << c.what;
  // A bar no wider than its knob gives 0 without dividing.
  EXPECT_EQ(sliderValue(ConfigRect{10, 0, 18, 8}, kPartBody, 99, 14, 8), 0);
  EXPECT_EQ(sliderValue(ConfigRect{10, 0, 10, 8}, kPartBody, 99, 14, 0), 0);
}

TEST(ConfigScreen, KnobBarWidthInWholeSteps) {
  const ConfigRect bar{0, 0, 200, 16};
  struct Case {
    int value, step, expected;
  } cases[] = {{0, 8, 0}, {1, 8, 1}, {10, 8, 1}, {11, 8, 8}, {128, 8, 96}, {255, 8, 192}, {255, 1, 199}, {255, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(knobBarWidth(bar, c.value, c.step), c.expected) << "value " << c.value << " step " << c.step;
}

namespace {

std::string sjis(const char* utf8) { return platUtf8ToCp932(utf8); }

// The screen's layout in the fixture game (640 x 480): a few of every kind of control.
const char kLayout[] =
    "part.0 = 20, 20, 60, 20\npart.1 = 90, 20, 60, 20\npart.2 = 160, 20, 60, 20\n"
    "part.11 = 20, 50, 40, 20\npart.12 = 70, 50, 40, 20\npart.13 = 120, 50, 40, 20\n"
    "part.23 = 40, 100, 200, 16\npart.24 = 40, 130, 200, 16\n"
    "part.83 = 300, 60, 40, 20\npart.84 = 300, 100, 128, 16\npart.85 = 300, 130, 128, 16\n"
    "part.86 = 300, 160, 128, 16\n"
    "part.64 = 500, 400, 60, 30\npart.65 = 570, 400, 60, 30\npart.66 = 430, 400, 60, 30\n"
    "part.275 = 20, 400, 60, 30\n"
    // The minus and plus parts of the sliders: 16 x 16, 20 left of the bar and 4 right of it.
    "configScreenValue.0 = 16\nconfigScreenValue.1 = 16\nconfigScreenValue.2 = -20\nconfigScreenValue.3 = 0\n"
    "configScreenValue.4 = 204\nconfigScreenValue.5 = 0\n";

constexpr uint32_t kBase = 0xFF202060u, kOn = 0xFFE0C040u, kKnob = 0xFFFFFFFFu, kHover = 0xFF40A040u;
constexpr uint32_t kFilterBase = 0xFF602020u, kFilterOn = 0xFF40C0E0u;

struct ConfigGame : DefinitionGame {
  explicit ConfigGame(const std::string& system, bool hoverPicture = true, const std::string& prelude = "",
                      const std::string& layout = "") {
    append("game.ini", kLayout + layout);
    replace("scripts/_system.S", "#RULE_ETC2\n" + system);
    // Short effects: the screen opens without its crossfade, so the frames show it at once.
    start("!G62=1\n" + prelude + "@CONFIG\nテスト\n@END\n");
    picture("sys_cfg1", 640, 480, kBase);
    picture("sys_cfg2", 640, 480, kOn);
    picture("sys_cfg3", 8, 16, kKnob);
    if (hoverPicture) picture("sys_cfg4", 640, 480, kHover);
    picture("sys_pv1", 640, 480, kFilterBase);
    picture("sys_pv2", 640, 480, kFilterOn);
    build();
  }
  // Plays with the event lines and shots at frames; the dumped state.
  // Each play starts from a fresh system file unless kept (every run writes it at its end).
  std::string play(int frames, const std::string& events, std::vector<std::pair<int, std::string>> shots = {},
                   bool keepSave = false) {
    if (!keepSave)
      for (const std::string& f : saveFiles()) std::filesystem::remove(f);
    EngineOptions o = options(frames);
    std::string path = dir.file("events.txt");
    writeFile(path, events);
    o.inputScript = path;
    o.settingsDir = dir.file("settings");
    for (auto& s : shots) s.second = dir.file(s.second);
    o.shots = shots;
    return run(o);
  }
  std::vector<std::string> saveFiles() {
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.file("data"), ec))
      if (e.path().extension() == ".sav") found.push_back(e.path().string());
    return found;
  }
  int settingsValue(const char* name) {
    platSetSettingsRoot(dir.file("settings"));
    return platSettingsGetInt("Software\\ZOLT definitions", "ZOLT definitions", name, -1);
  }
};

uint32_t pixel(int picture, int x, int y) {
  int w = 0, h = 0;
  platPictureSize(picture, &w, &h);
  const uint8_t* p = platPicturePixels(picture) + ((size_t)y * w + x) * 4;
  return 0xFF000000u | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

int loadShot(const ConfigGame& g, const std::string& name) {
  PlatformOptions o;
  o.headless = true;
  platConfigure(o);
  return platPictureLoadFile(g.dir.file(name));
}

}  // namespace

TEST(ConfigScreen, SlidersFollowTheDragAndStepByTheirParts) {
  ConfigGame g("VOLUME_KNOB,0\n");
  struct Case {
    const char* what;
    std::string events;
    int setting, expected;
  } cases[] = {
      {"dragged past the right end", "5 move 100 108\n6 press left\n7 move 180 108\n8 move 639 108\n9 release left\n",
       kSetMasterVolume, 255},
      {"dragged to the left end", "5 move 100 138\n6 press left\n7 move 0 138\n8 release left\n", kSetMusicVolume, 0},
      {"pressed at a point", "5 click 140 108\n", kSetMasterVolume, (140 - 40 - 4) * 255 / 192},
      {"the plus part, twice, stops at 255", "5 click 250 108\n8 click 250 108\n", kSetMasterVolume, 255},
      {"the minus part takes 16", "5 click 25 108\n", kSetMasterVolume, 255 - 16},
  };
  for (const Case& c : cases) {
    std::string state = g.play(14, c.events);
    EXPECT_EQ(bankValue(state, "G", c.setting), c.expected) << c.what;
    EXPECT_EQ(field(state, "systemScreen"), "4") << c.what;
  }
}

TEST(ConfigScreen, PresetDefaultsAndRadiosOutOfRange) {
  ConfigGame g("");
  std::string state = g.play(12, "5 click 30 410\n");
  EXPECT_EQ(bankValue(state, "G", kSetTextSpeed), 255) << "the preset";
  EXPECT_EQ(bankValue(state, "G", kSetSkipUnread), 1);
  EXPECT_EQ(bankValue(state, "G", kSetTintWindow), 1);
  EXPECT_EQ(bankValue(state, "G", kSetShortEffects), 1);
  EXPECT_EQ(bankValue(state, "G", kSetSkipAfterChoice), 1);

  // Defaults after changes: the configuration's volumes (255 in the fixture), skip 0, effects
  // not shortened; the tint is not among the defaults and stays.
  state = g.play(20, "5 click 130 50\n7 click 30 410\n9 click 440 410\n11 move 100 108\n12 press left\n"
                     "13 move 40 108\n14 release left\n16 click 440 410\n");
  EXPECT_EQ(bankValue(state, "G", kSetSkipUnread), 0);
  EXPECT_EQ(bankValue(state, "G", kSetTintWindow), 1);
  EXPECT_EQ(bankValue(state, "G", kSetMasterVolume), 255);
  EXPECT_EQ(bankValue(state, "G", kSetShortEffects), 0);
}

TEST(ConfigScreen, DiscardPutsEverythingBackAndKeepStoresIt) {
  ConfigGame g("");
  // Full screen chosen: a 640 x 480 game on the headless 1920 x 1080 display takes 1024 x 768
  // (the narrowest fit of 853 x 480), so the picture lies at (192, 144) and the pointer with it.
  // Then skip 2 and the master volume dragged, then discard: the window again, every G as it was.
  std::string before = g.play(4, "");
  std::string state = g.play(40, "5 click 100 30\n20 click 322 204\n22 move 292 252\n23 press left\n"
                                 "24 move 392 252\n25 release left\n30 click 792 554\n");
  EXPECT_EQ(field(state, "systemScreen"), "0");
  EXPECT_NE(bankValue(before, "G", kSetSkipUnread), 2);
  for (int n = 0; n < 100; ++n)
    EXPECT_EQ(bankValue(state, "G", n), bankValue(before, "G", n)) << "G" << n << " after discard";
  EXPECT_EQ(g.settingsValue("CFG_SCR"), 0) << "back in the window of the opening";
  EXPECT_FALSE(g.saveFiles().empty()) << "the system file written on closing";

  // Keep, maximised (853 x 480 with the picture at x 106): the settings store has the mode and the
  // movie type, the system file the settings.
  state = g.play(40, "5 click 180 30\n20 click 236 60\n30 click 636 410\n");
  EXPECT_EQ(field(state, "systemScreen"), "0");
  EXPECT_EQ(bankValue(state, "G", kSetSkipUnread), 2);
  EXPECT_EQ(g.settingsValue("CFG_SCR"), 2);
  EXPECT_EQ(g.settingsValue("MOVIE_TYPE"), 0);
  EXPECT_EQ(g.settingsValue("SOUND_GLOBAL"), 0);
  // The next start reads the kept skip setting back from the system file.
  state = g.play(4, "", {}, true);
  EXPECT_EQ(bankValue(state, "G", kSetSkipUnread), 2);
}

// The main page drawn: hover from "sys_cfg4", the knob sliders, the tint toggle off and on.
TEST(ConfigScreen, GoldenFramesOfTheMainPage) {
  ConfigGame g("VOLUME_KNOB,0\n");
  g.play(30, "5 move 110 30\n15 click 310 70\n20 move 600 300\n", {{10, "hover.png"}, {25, "tint.png"}});
  int hover = loadShot(g, "hover.png");
  ASSERT_GE(hover, 0);
  EXPECT_EQ(pixel(hover, 100, 30), kHover) << "element 1 under the pointer from sys_cfg4";
  EXPECT_EQ(pixel(hover, 30, 30), kOn) << "the window mode lit";
  EXPECT_EQ(pixel(hover, 200, 30), kBase);
  // G90 = 255: the knob at x1 + 255 x (200 - 8) / 256 = 40 + 191.
  EXPECT_EQ(pixel(hover, 40 + 191, 108), kKnob);
  EXPECT_EQ(pixel(hover, 40 + 190, 108), kBase);
  EXPECT_EQ(pixel(hover, 310, 70), kBase) << "tint off";
  EXPECT_EQ(compareGolden("config_main_hover", hover), "");
  int tint = loadShot(g, "tint.png");
  ASSERT_GE(tint, 0);
  EXPECT_EQ(pixel(tint, 310, 70), kOn) << "element 83 lit while G49 is set";
  EXPECT_EQ(compareGolden("config_main_tint", tint), "");
}

// Without "sys_cfg4" the hover is the "on" picture at half opacity; "VOLUME_KNOB" 8 draws bars.
TEST(ConfigScreen, GoldenFrameOfHalfOpacityHoverAndBars) {
  ConfigGame g("VOLUME_KNOB,8\n", false);
  // Master volume dragged down to 1 (pointer at the value's place), music kept at 255.
  g.play(30, "5 move 41 108\n6 press left\n7 release left\n12 move 70 60\n", {{20, "bars.png"}});
  int bars = loadShot(g, "bars.png");
  ASSERT_GE(bars, 0);
  auto half = [](uint32_t on, uint32_t base, int shift) {
    return (((on >> shift) & 255) * 128 + ((base >> shift) & 255) * 127 + 127) / 255;
  };
  uint32_t p = pixel(bars, 80, 60);
  EXPECT_EQ((int)((p >> 16) & 255), (int)half(kOn, kBase, 16)) << "half-opacity hover over element 12";
  EXPECT_EQ((int)(p & 255), (int)half(kOn, kBase, 0));
  EXPECT_EQ(pixel(bars, 40, 108), kOn) << "a value of 1 still shows 1 pixel";
  EXPECT_EQ(pixel(bars, 41, 108), kBase);
  EXPECT_EQ(pixel(bars, 40 + 191, 138), kOn) << "255 fills 8 x floor(255 x 200 / 256 / 8) = 192 pixels";
  EXPECT_EQ(pixel(bars, 40 + 192, 138), kBase);
  EXPECT_EQ(compareGolden("config_main_bars", bars), "");
}

TEST(ConfigScreen, FilterPageLinkedRowsAndDeadControlsOnTheMainPage) {
  const std::string filters =
      "FILTER_PAGE,500,440,620,470\nFILTER_BUTTON,30,20,200,0,240,0\nFILTER_VOLUME,120,16,40,2\n"
      "FILTER_TEST,30,20,170,0\nFILTER_REVERSE,1\nFLT0,MID,20,100,100\nFLT1,NANA,20,140,200\nFLT2,KAI,-1,1,50\n";
  ConfigGame g(filters);
  // On the main page the filter slider of row 1 (60..180 x 142..158) does not react.
  std::string before = g.play(4, "");
  std::string state = g.play(12, "5 click 100 150\n");
  EXPECT_EQ(bankValue(state, "G", 11), bankValue(before, "G", 11)) << "filter controls are dead on the main page";
  // The page switch, then row 1's volume dragged to its left end and its on button: row 2 follows.
  state = g.play(40, "5 click 560 450\n10 move 100 150\n11 press left\n12 move 0 150\n13 release left\n"
                     "16 click 270 150\n",
                 {{30, "filters.png"}});
  EXPECT_EQ(bankValue(state, "G", 11), 0);
  EXPECT_EQ(bankValue(state, "G", 12), 0) << "row 2 follows row 1's volume";
  EXPECT_EQ(bankValue(state, "G", kSetVoiceRowsOff), 0b110) << "and its on/off bit";
  int shot = loadShot(g, "filters.png");
  ASSERT_GE(shot, 0);
  EXPECT_EQ(pixel(shot, 10, 10), kFilterBase) << "the filter page's own base picture";
  EXPECT_EQ(pixel(shot, 270, 150), kFilterOn) << "row 1 on: its on button lit";
  EXPECT_EQ(pixel(shot, 230, 150), kFilterBase);
  EXPECT_EQ(pixel(shot, 230, 110), kFilterOn) << "row 0 clear: its off button lit";
  EXPECT_EQ(pixel(shot, 30, 30), kFilterBase) << "main-page controls are not drawn";
  EXPECT_EQ(compareGolden("config_filter_page", shot), "");
  // A right click goes back to the main page, a second one closes the screen.
  state = g.play(20, "5 click 560 450\n10 rclick 300 300\n14 rclick 300 300\n");
  EXPECT_EQ(field(state, "systemScreen"), "0");
}

namespace {

// The platform started headless for a 640 x 480 screen with the system font, for the font page.
struct FontPageRig {
  FontPageRig() {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platSetGraphicsMode(640, 480);
    platStart();
    gEngine.screenWidth = 640;
    gEngine.screenHeight = 480;
    gEngine.mouseX = gEngine.mouseY = -1;
  }
  ~FontPageRig() {
    closeFontPage();
    resetEngineState();
    platConfigure(PlatformOptions());
  }
};

void pointAt(int x, int y) {
  gEngine.mouseX = x;
  gEngine.mouseY = y;
  fontPageHover();
}

}  // namespace

TEST(ConfigScreen, FontPageLayoutByTheFontCount) {
  FontPageRig rig;
  struct Case {
    int fonts, columns, rows;
  } cases[] = {{0, 2, 0}, {5, 2, 5}, {16, 2, 16}, {17, 2, 16}, {33, 3, 16}, {47, 3, 16}, {60, 3, 16}, {100, 3, 16}};
  for (const Case& c : cases) {
    openFontPageWith(std::vector<std::string>(c.fonts, "F"));
    const FontPage& f = gConfigScreen.font;
    EXPECT_EQ(f.columns, c.columns) << c.fonts << " fonts";
    EXPECT_EQ(f.rows, c.rows) << c.fonts << " fonts";
    EXPECT_EQ(f.width, c.columns * 200);
    EXPECT_EQ(f.height, c.rows * 20 + 32);
    EXPECT_EQ(f.x, (640 - f.width - 16) / 2);
    EXPECT_EQ(f.y, (480 - f.height - 32) / 2);
    EXPECT_GE(f.texture, 0) << "the panel shows even without fonts";
  }
}

TEST(ConfigScreen, GoldenFrameOfAFontPageOfMoreThan48Fonts) {
  FontPageRig rig;
  ASSERT_EQ(buildSystemFont(), 0);
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) names.push_back(sjis("フォント") + std::to_string(i));
  openFontPageWith(names);
  const FontPage& f = gConfigScreen.font;
  ASSERT_EQ(f.x, 12);
  ASSERT_EQ(f.y, 48);
  pointAt(f.x + 208, f.y + 32 + 3 * 20 + 5);
  EXPECT_EQ(f.hovered, 19) << "column 1, row 3";
  fontPagePress(1);
  EXPECT_EQ(f.chosen, 19);
  pointAt(f.x + 20, f.y + 32 + 5);
  pointAt(f.x + 300, f.y + 10);
  EXPECT_EQ(f.hovered, 101) << "適用終了";
  platClearBackBuffer();
  drawFontPage();
  EXPECT_EQ(compareGolden("config_font_page", platBackBuffer()), "");

  // "→" to the second page of 12 names and round again; a name past the last is none.
  pointAt(f.x + 380, f.y + 10);
  fontPagePress(1);
  EXPECT_EQ(f.page, 1);
  pointAt(f.x + 20, f.y + 32 + 11 * 20 + 5);
  EXPECT_EQ(f.hovered, 11);
  pointAt(f.x + 20, f.y + 32 + 12 * 20 + 5);
  EXPECT_EQ(f.hovered, -1);
  pointAt(f.x + 380, f.y + 10);
  fontPagePress(1);
  EXPECT_EQ(f.page, 0) << "wraps around";
  pointAt(f.x + 360, f.y + 10);
  fontPagePress(1);
  EXPECT_EQ(f.page, 1) << "← wraps too";
  // A right click restores the bold flag the page opened with.
  int bold = gGlyphs.font.bold;
  pointAt(f.x + 260, f.y + 10);
  fontPagePress(1);
  EXPECT_NE(gGlyphs.font.bold, bold);
  fontPagePress(2);
  EXPECT_EQ(gGlyphs.font.bold, bold);
  EXPECT_FALSE(gConfigScreen.font.open);
}

// Settings out of their range (save data can hold anything) light no element: G66 = 9 would be
// the master slider 23, G58 = 7 past three "TEXT_SPD" choices the auto choice 97.
TEST(ConfigScreen, SettingsOutOfRangeLightNothing) {
  ConfigGame g("VOLUME_KNOB,0\nTEXT_SPD,3,0,40,20,100,300,60,140,300,180,180,300,255\n"
               "AUTO_SPD,3,0,40,20,100,340,60,140,340,180,180,340,255\n",
               true, "!G66=9\n!G65=0-1\n!G58=7\n",
               "part.14 = 20, 200, 30, 20\npart.15 = 60, 200, 30, 20\npart.16 = 100, 200, 30, 20\n"
               "part.17 = 140, 200, 30, 20\npart.18 = 180, 200, 30, 20\n");
  std::string state = g.play(12, "", {{8, "range.png"}});
  EXPECT_EQ(bankValue(state, "G", kSetRightClickAction), 9);
  EXPECT_EQ(field(state, "systemScreen"), "4");
  int shot = loadShot(g, "range.png");
  ASSERT_GE(shot, 0);
  EXPECT_EQ(pixel(shot, 100, 108), kBase) << "the master slider's bar is not lit";
  for (int x : {30, 70, 110, 150, 190}) EXPECT_EQ(pixel(shot, x, 210), kBase) << "right-click radio at " << x;
  for (int x : {30, 80, 130}) EXPECT_EQ(pixel(shot, x, 60), kBase) << "skip radio at " << x;
  for (int x : {110, 150, 190}) EXPECT_EQ(pixel(shot, x, 310), kBase) << "text-speed choice at " << x;
  EXPECT_EQ(pixel(shot, 190, 350), kBase) << "auto choice 2";
  EXPECT_EQ(pixel(shot, 110, 350), kOn) << "auto choice 0 (G69 = 0) lit";
}

TEST(ConfigScreen, VoiceTestNamesInTurn) {
  struct Case {
    const char* what;
    bool defined;
    std::vector<std::string> names;
    std::string row0;
    std::vector<std::string> expected;
  } cases[] = {
      {"the names in turn", true, {"A", "B", "C"}, "", {"A", "B", "C", "A"}},
      {"an empty first name is TEST_CV", true, {"", "B"}, "MID", {"TEST_CV", "B", "TEST_CV"}},
      {"filter row 0's test", false, {}, "MID", {"MID_TEST", "MID_TEST"}},
      {"the plain test", false, {}, "", {"CV_TEST"}},
  };
  for (const Case& c : cases) {
    resetSystemDefinitions();
    gConfigScreen = ConfigScreen();
    gSystemDefinitions.tests[0].defined = c.defined;
    gSystemDefinitions.tests[0].names = c.names;
    gVoices.filters[0].name = c.row0;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(nextVoiceTestName(), c.expected[i]) << c.what << " " << i;
  }
  resetSystemDefinitions();
  gConfigScreen = ConfigScreen();
}

TEST(ConfigScreen, ElementTypesAndParts) {
  resetSystemDefinitions();
  gConfig = GameConfig();
  gConfig.parts[23] = ConfigPart{40, 100, 200, 16, true};
  gConfig.parts[24] = ConfigPart{40, 130, 0, 16, false};
  gConfig.parts[71] = ConfigPart{40, 160, 200, 16, true};
  gConfig.parts[5] = ConfigPart{10, 10, 20, 20, true};
  int values[6] = {16, 16, -20, 0, 204, 0};
  std::copy(values, values + 6, gConfig.configScreenValues);
  SystemDefinitions& d = gSystemDefinitions;
  d.elements[100] = DefinedElement{kElementPlaced, DefinedRect{60, 102, 180, 118}};
  d.elements[5].state = kElementRemoved;
  d.stepWidth = d.stepHeight = 10;
  d.minusDx = -12;
  d.plusDx = 122;
  d.filterPage = true;
  d.filterPageSwitch = DefinedRect{500, 440, 620, 470};
  std::vector<ConfigElement> e(kConfigElements);
  buildConfigElements(e.data());
  EXPECT_EQ(e[23].type, kElementSlider);
  EXPECT_EQ(e[23].rect.x2, 240);
  EXPECT_EQ(e[23].minus.x1, 20);
  EXPECT_EQ(e[23].plus.x1, 244);
  EXPECT_EQ(e[23].plus.y2, 116);
  EXPECT_EQ(e[24].type, kElementAbsent) << "a part that is not present";
  EXPECT_EQ(e[71].type, kElementPlain) << "the auto-speed slider has no parts";
  EXPECT_EQ(e[5].type, kElementAbsent) << "removed by the definitions";
  EXPECT_EQ(e[100].type, kElementFilterSlider);
  EXPECT_EQ(e[100].minus.x1, 48);
  EXPECT_EQ(e[100].plus.x2, 192);
  EXPECT_EQ(e[89].type, kElementPlain) << "the page switch of FILTER_PAGE";
  EXPECT_EQ(e[89].rect.x1, 500);
  gConfig.configScreenValues[0] = 0;
  buildConfigElements(e.data());
  EXPECT_EQ(e[23].type, kElementPlain) << "no part size, no parts";
  resetSystemDefinitions();
  gConfig = GameConfig();
}

// The screen comes in by a crossfade, as the save screen does; with short effects it is there at
// once.
TEST(ConfigScreen, TheScreenOpensWithACrossfade) {
  ConfigGame g("", true, "!G62=0\n");
  g.play(40, "", {{4, "fading.png"}, {39, "open.png"}});
  // Each shot is read on a fresh platform, so one at a time.
  int fading = loadShot(g, "fading.png");
  ASSERT_GE(fading, 0);
  EXPECT_NE(pixel(fading, 600, 300), kBase) << "still fading in";
  int open = loadShot(g, "open.png");
  ASSERT_GE(open, 0);
  EXPECT_EQ(pixel(open, 600, 300), kBase);
}

// The keyboard and pad focus sees the font page's four buttons and the names of its page, each
// where the pointer finds it: the second page of 60 names lists its 12.
TEST(ConfigScreen, TheFontPagesFocusListsWhatThePointerFinds) {
  FontPageRig rig;
  std::vector<std::string> names;
  for (int i = 0; i < 60; ++i) names.push_back(sjis("フォント") + std::to_string(i));
  openFontPageWith(names);
  FontPage& f = gConfigScreen.font;
  for (int page : {0, 1}) {
    f.page = page;
    FocusRects rects;
    fontPageFocusRects(rects);
    ASSERT_EQ(rects.size(), 4u + (page == 0 ? 48u : 12u)) << "page " << page;
    const int expected[4] = {100, 101, 102, 103};
    for (size_t k = 0; k < rects.size(); ++k) {
      pointAt((rects[k].x1 + rects[k].x2) / 2, (rects[k].y1 + rects[k].y2) / 2);
      EXPECT_EQ(f.hovered, k < 4 ? expected[k] : (int)k - 4) << "page " << page << ", control " << k;
    }
    EXPECT_EQ(rects[4].label, names[page * 48]);
  }
}
