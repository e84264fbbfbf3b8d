// The system definitions "_system" and "_sys_mes" as a game built by the kit has them, read by
// the engine at start-up: every key stored where its user reads it, then what the keys change in
// play, seen in the dumped state, the mixed sound and the frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/setting_vars.h"
#include "sound/channels.h"
#include "sound/sound_rig.h"
#include "sound/voices.h"
#include "support/test_support.h"
#include "system/definitions_game.h"
#include "system/system_definitions.h"
#include "text/message.h"
#include "text/text_window.h"

namespace {

std::string sjis(const char* utf8) { return platUtf8ToCp932(utf8); }

void expectRect(const DefinedRect& r, int x1, int y1, int x2, int y2, const char* what) {
  EXPECT_EQ(r.x1, x1) << what;
  EXPECT_EQ(r.y1, y1) << what;
  EXPECT_EQ(r.x2, x2) << what;
  EXPECT_EQ(r.y2, y2) << what;
}

void expectElement(int n, int x1, int y1, int x2, int y2) {
  const DefinedElement& e = gSystemDefinitions.elements[n];
  EXPECT_EQ(e.state, kElementPlaced) << "element " << n;
  expectRect(e.rect, x1, y1, x2, y2, ("element " + std::to_string(n)).c_str());
}

void expectRemoved(int n) { EXPECT_EQ(gSystemDefinitions.elements[n].state, kElementRemoved) << "element " << n; }

// Start (ms) of the first 10-ms window of a 48 kHz capture where a tone is above a level, or -1.
int toneStart(const std::vector<int16_t>& s, double hz, int fromMs, int toMs, double level) {
  for (int t = fromMs; t + 20 <= toMs && (size_t)(t + 20) * 48 <= s.size(); t += 10)
    if (toneAt(s, hz, t, t + 20) > level) return t;
  return -1;
}

}  // namespace

// Every key of the fixture's "_system" and "_sys_mes" (tests/fixtures/definitions/scripts).
TEST(SystemDefinitions, EveryKeyIsStoredWhereItsUserReadsIt) {
  DefinitionGame g;
  g.build();
  std::string state = g.run(g.options(3));
  const SystemDefinitions& d = gSystemDefinitions;

  // _sys_mes: two texts replaced (leading blanks of a field dropped), the others kept.
  EXPECT_EQ(systemMessage(kMsgConfirmExit), sjis("夜を終わりますか？"));
  EXPECT_EQ(systemMessage(kMsgConfirmQuickLoad), sjis("Ｑロードする？"));
  EXPECT_EQ(systemMessage(kMsgConfirmKaiso), sjis("回想を終了しますか？"));
  EXPECT_EQ(systemMessage(kMsgConfirmCantSave), sjis("通常セーブ不可ページです"));
  EXPECT_EQ(d.pictureMessageX, 12);
  EXPECT_EQ(d.pictureMessageY, 30);
  EXPECT_EQ(d.pictureMessageCentred, 1);

  // _system, key by key.
  EXPECT_EQ(d.volumeKnob, 4);
  EXPECT_EQ(d.sampleType, 1);
  expectRect(d.saveDeleteRect, 10, 20, 110, 60, "SAVE_DEL_RECT");
  EXPECT_EQ(d.textSpeedChoices.count, 3) << "a key in lower case is read";
  // With speed choices G58 and G69 hold a choice; a fresh game starts at the default choices, and
  // the text shows at the speed of the choice.
  EXPECT_EQ(bankValue(state, "G", kSetTextSpeed), 1) << "TEXT_SPD default choice";
  EXPECT_EQ(bankValue(state, "G", kSetAutoSpeed), 0) << "AUTO_SPD default choice";
  const int speeds[3] = {60, 180, 255};
  for (int choice = 0; choice < 3; ++choice) {
    setSettingVar(kSetTextSpeed, choice);
    EXPECT_EQ(textSpeed(), speeds[choice]) << "choice " << choice;
  }
  setSettingVar(kSetAutoSpeed, 1);
  EXPECT_EQ(autoSpeedSetting(), 200) << "auto mode starts from the speed of choice G69";
  expectElement(90, 100, 300, 140, 320);
  expectElement(92, 180, 300, 220, 320);
  expectElement(95, 200, 300, 240, 320);
  expectElement(96, 240, 300, 280, 320);
  EXPECT_EQ(d.elements[97].state, kElementFromConfig);
  EXPECT_EQ(d.pictureCharacters, sjis("★"));
  EXPECT_EQ(gQuickButtonStyle.type, 1);
  EXPECT_EQ(gQuickButtonStyle.markX, 4);
  EXPECT_EQ(gQuickButtonStyle.markY, -6);
  ASSERT_EQ(d.hoverPictures.size(), 1u);
  EXPECT_EQ(d.hoverPictures[0].first, 100);
  EXPECT_EQ(d.hoverPictures[0].count, 32);
  EXPECT_EQ(d.hoverPictures[0].picture, 2);
  EXPECT_EQ(d.hoverPictures[0].dx, -8);
  EXPECT_EQ(d.backlogBlue, 32);
  EXPECT_EQ(d.backlogAlpha, 200);
  EXPECT_EQ(d.backlogType, 1);
  expectRect(d.backlogExit, 600, 10, 630, 40, "BLOG_EXIT");
  EXPECT_TRUE(d.filterPage);
  expectRect(d.filterPageSwitch, 500, 440, 620, 470, "FILTER_PAGE");
  EXPECT_EQ(d.filterReverse, 1);

  // Filter rows: own rows place their elements, a row with x = -1 follows another and removes
  // its own; row 40 does not exist. Row volumes start at the defaults (row 1 the configuration's).
  EXPECT_EQ(gVoices.filterMatch, 0);
  EXPECT_EQ(gVoices.filters[0].name, "MID");
  EXPECT_EQ(gVoices.filters[1].name, "NANA");
  EXPECT_EQ(gVoices.filters[2].slider, -1);
  EXPECT_EQ(gVoices.filters[2].link, 1);
  for (const VoiceFilter& f : gVoices.filters) EXPECT_NE(f.name, "LOST");
  expectElement(100, 60, 102, 180, 118);
  expectElement(132, 190, 100, 220, 120);
  expectElement(164, 220, 100, 250, 120);
  expectElement(165, 260, 100, 290, 120);
  expectRemoved(102);
  expectRemoved(134);
  expectRemoved(168);
  EXPECT_EQ(bankValue(state, "G", 10), 100);
  EXPECT_EQ(bankValue(state, "G", 11), 77);
  EXPECT_EQ(bankValue(state, "G", 12), 50);

  // Volume slots: "VOL_SET" lines are not "VOL_SE" lines, and "VOL_SE" is still recognised.
  EXPECT_EQ(gSound.volumeSlots[VOL_MASTER], 0);
  EXPECT_EQ(gSound.volumeSlots[VOL_BGM], 1);
  EXPECT_EQ(gSound.volumeSlots[VOL_SE], 3);
  EXPECT_EQ(gSound.volumeSlots[VOL_CV], 5);
  EXPECT_EQ(d.slots[0].defaultVolume, 255) << "0 means full";
  EXPECT_EQ(d.slots[3].defaultVolume, 128);
  EXPECT_EQ(d.slots[5].defaultVolume, 64);
  expectElement(240, 100, 50, 300, 66);
  expectElement(250, 320, 50, 344, 74);
  expectElement(243, 100, 80, 300, 96);
  expectElement(256, 320, 80, 340, 90);
  expectElement(257, 350, 80, 370, 90);
  expectElement(280, 310, 50, 326, 66);
  expectElement(290, 80, 50, 96, 66);
  EXPECT_EQ(d.elements[241].state, kElementFromConfig);
  expectElement(270, 400, 50, 440, 70);
  expectElement(274, 400, 170, 440, 190);
  EXPECT_EQ(d.tests[0].names, (std::vector<std::string>{"TEST_CV", "TEST_CV2"})) << "an empty first name";
  EXPECT_EQ(d.tests[1].names, (std::vector<std::string>{"BELL"}));
  EXPECT_EQ(d.tests[2].names, (std::vector<std::string>{"TEST_LPSE"}));
  EXPECT_EQ(d.tests[3].names, (std::vector<std::string>{"CHIME"}));
  // The five-volume scheme keeps its elements.
  EXPECT_EQ(d.elements[23].state, kElementFromConfig);

  EXPECT_TRUE(d.sideMenu);
  EXPECT_EQ(d.sideMenuX, 500);
  expectRect(d.sideMenuButtons[0], 0, 0, 20, 20, "SDB_CLOSE");
  expectRect(d.sideMenuButtons[15], 0, 40, 20, 60, "SDB_VFULL");
  expectRect(d.sideMenuButtons[16], 0, 60, 20, 80, "SDB_EXPAND");
}

// The demo's own "_sys_mes" is read: its texts replace the defaults, the keys it leaves out keep them.
TEST(SystemDefinitions, TheDemoPanelTextsAreRead) {
  TempDir dir;
  isolateProcess(dir);
  ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
  std::string built = std::string(ZOLT_BINARY_DIR) + "/demo-game";
  ASSERT_TRUE(fileExists(built + "/_CONFIG.ZLT")) << "the build makes the demo game";
  EngineOptions o;
  o.headless = true;
  o.frames = 2;
  o.gameDir = built;
  ASSERT_EQ(runEngine(o), 0);
  EXPECT_EQ(systemMessage(kMsgConfirmExit), sjis("灯台の夜を終わりますか？"));
  EXPECT_EQ(systemMessage(kMsgConfirmLoad), sjis("この記録から続けますか？"));
  EXPECT_EQ(systemMessage(kMsgConfirmDelete), sjis("この記録を消しますか？"));
  EXPECT_EQ(systemMessage(kMsgConfirmKaiso), sjis("回想を終了しますか？"));
  EXPECT_EQ(gSystemDefinitions.volumeKnob, 4) << "the demo's _system";
  resetSystemDefinitions();
}

// Voice filters: G45 bit 0 switches off row 0 ("MID"); FILTER_MATCH decides whether the name
// must start with it. XMIDX plays at 0 s, MIDZ at 1 s; each voice is a 500-ms 1-kHz tone.
TEST(SystemDefinitions, VoiceFiltersFollowTheRowsAndTheMatchRule) {
  struct Case {
    int bits, match;
    bool xmidx, midz;
  };
  const Case cases[] = {{0, 0, true, true}, {1, 0, false, false}, {1, 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("G45 " + std::to_string(c.bits) + ", FILTER_MATCH " + std::to_string(c.match));
    DefinitionGame g;
    g.append("scripts/_system.S", "FILTER_MATCH," + std::to_string(c.match) + "\n");
    g.sound("voice_1k.ogg", "voices/XMIDX.ogg");
    g.sound("voice_1k.ogg", "voices/MIDZ.ogg");
    g.start("!G45=" + std::to_string(c.bits) + "\n@CV XMIDX\n@SLEEP 1000\n@CV MIDZ\n:IDLE\n@VSYNC\n@GO IDLE\n");
    g.build();
    EngineOptions o = g.options(140);
    o.audioOut = g.dir.file("out.wav");
    g.run(o);
    std::vector<int16_t> s = readCaptureWav(o.audioOut);
    ASSERT_GT(s.size(), (size_t)48 * 2000);
    // Row 0's volume (100) lowers both voices to about 2400; a filtered voice is silence.
    const double on = 500;
    EXPECT_EQ(toneStart(s, 1000, 0, 900, on) >= 0, c.xmidx) << "XMIDX";
    EXPECT_EQ(toneStart(s, 1000, 1000, 1900, on) >= 0, c.midz) << "MIDZ";
  }
}

// The slot scheme: each kind reads the slot "VOL_..." names, and the slots start at the "VOL_SET"
// defaults (255 for a slot without one), so the game does not start silent. The effect plays at
// slot 3 (128); without any "_system" every slot is full.
TEST(SystemDefinitions, SlotVolumesStartAtTheirDefaults) {
  double levels[2] = {0, 0};
  for (int withSystem = 1; withSystem >= 0; --withSystem) {
    SCOPED_TRACE(withSystem ? "with _system" : "without _system");
    DefinitionGame g;
    g.append("game.ini", "slotVolumeScheme = 1\n");
    if (!withSystem) g.remove("scripts/_system.S");
    g.sound("voice_1k.ogg", "se/HIT.ogg");
    g.start("@SLEEP 200\n@SE HIT\n:IDLE\n@VSYNC\n@GO IDLE\n");
    g.build();
    EngineOptions o = g.options(60);
    o.audioOut = g.dir.file("out.wav");
    std::string state = g.run(o);
    for (int k = 0; k < 10; ++k) {
      int want = withSystem ? (k == 3 ? 128 : k == 5 ? 64 : 255) : 255;
      EXPECT_EQ(bankValue(state, "G", kSetSlotVolumes + k), want) << "G" << kSetSlotVolumes + k;
    }
    std::vector<int16_t> s = readCaptureWav(o.audioOut);
    int t = toneStart(s, 1000, 0, 900, 500);
    ASSERT_GE(t, 0) << "the effect is heard";
    levels[withSystem] = toneAt(s, 1000, t + 40, t + 400);
  }
  // Slot 3 at 128 against slot 3 at 255, both under a full master slot.
  EXPECT_NEAR(levels[1] / levels[0], platVolumeFactor(128 * 255 / 256) / platVolumeFactor(255 * 255 / 256), 0.03);
}

// A picture character of "GAIJI" is drawn in place of its character: the glyph cell shows the
// white picture scaled to (CW0 - 8) x (CH0 - 10) from its top-left + (0, 4); with F = 20 that
// is 24 x 32, whatever the font's star looks like. The cell's first column has no outline alpha
// (the outline filter leaves border pixels at 0), so 23 columns show.
TEST(SystemDefinitions, PictureCharactersReplaceTheirGlyphs) {
  DefinitionGame g;
  g.picture("★", 30, 30, 0xFFFFFFFFu);
  g.start("@SLEEP 100\n★\n@END\n");
  g.build();
  EngineOptions o = g.options(40);
  o.shots = {{30, g.dir.file("shot.png")}};
  g.run(o);
  PlatformOptions p;
  p.headless = true;
  platConfigure(p);
  platStart();
  int shot = platPictureLoadFile(g.dir.file("shot.png"));
  ASSERT_GE(shot, 0);
  int w = 0, h = 0;
  platPictureSize(shot, &w, &h);
  const uint8_t* px = platPicturePixels(shot);
  int minX = w, minY = h, maxX = -1, maxY = -1, bright = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* q = px + ((size_t)y * w + x) * 4;
      if (q[0] < 200 || q[1] < 200 || q[2] < 200) continue;
      ++bright;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  platShutdown();
  ASSERT_GT(bright, 0) << "the character is drawn";
  EXPECT_EQ(maxX - minX + 1, 23);
  EXPECT_EQ(maxY - minY + 1, 32);
  EXPECT_EQ(bright, 23 * 32) << "a filled box, not the font's star";
}

// "QB_TYPE" 1: the hovered button keeps its "A" picture and gets the mark "SYS_QB_ON" at its
// position + "QB_OM_OFS" (4, -6); button 2 gets "SYS_QB_ON2" instead.
TEST(SystemDefinitions, QuickButtonTypeOneDrawsTheHoverMarks) {
  DefinitionGame g;
  // Buttons 2 and 3 at (100, 200) and (300, 200) of the screen.
  g.append("game.ini", "value.52 = 1\nvalue.54 = 100\nvalue.70 = 200\nvalue.55 = 300\nvalue.71 = 200\n");
  g.picture("SYS_QB02A", 40, 20, 0xFF0000FFu);
  g.picture("SYS_QB02B", 40, 20, 0xFFFFFF00u);
  g.picture("SYS_QB03A", 40, 20, 0xFF0000FFu);
  g.picture("SYS_QB03B", 40, 20, 0xFFFFFF00u);
  g.picture("SYS_QB_ON", 8, 8, 0xFFFF0000u);
  g.picture("SYS_QB_ON2", 8, 8, 0xFF00FF00u);
  g.start("@SLEEP 100\nHello\n@END\n");
  g.build();
  std::string events = g.dir.file("events.txt");
  writeFile(events, "20 move 110 210\n40 move 310 210\n");
  EngineOptions o = g.options(60);
  o.inputScript = events;
  o.shots = {{30, g.dir.file("two.png")}, {50, g.dir.file("three.png")}};
  g.run(o);
  PlatformOptions p;
  p.headless = true;
  platConfigure(p);
  platStart();
  auto colourAt = [](int picture, int x, int y) {
    int w = 0, h = 0;
    platPictureSize(picture, &w, &h);
    const uint8_t* q = platPicturePixels(picture) + ((size_t)y * w + x) * 4;
    return (uint32_t)(q[2] << 16 | q[1] << 8 | q[0]);
  };
  int two = platPictureLoadFile(g.dir.file("two.png")), three = platPictureLoadFile(g.dir.file("three.png"));
  ASSERT_GE(two, 0);
  ASSERT_GE(three, 0);
  EXPECT_EQ(colourAt(two, 106, 196), 0x00FF00u) << "SYS_QB_ON2 on button 2";
  EXPECT_EQ(colourAt(two, 120, 210), 0x0000FFu) << "button 2 keeps its A picture";
  EXPECT_EQ(colourAt(two, 306, 196), 0x000000u) << "button 3 is not hovered";
  EXPECT_EQ(colourAt(three, 306, 196), 0xFF0000u) << "SYS_QB_ON on button 3";
  EXPECT_EQ(colourAt(three, 320, 210), 0x0000FFu) << "button 3 keeps its A picture";
  EXPECT_EQ(colourAt(three, 106, 196), 0x000000u) << "button 2 no longer hovered";
  platShutdown();
}
