// The message window: fades, the click-wait icon, the name plate, faces, panels, skip and auto,
// and a golden frame of a window with Japanese text.
#include <sys/stat.h>

#include <cstdlib>

#include "archive/archives.h"
#include "base/set_definitions.h"
#include "base/system_vars.h"
#include "core/frame_draw.h"
#include "core/input.h"
#include "graphics/image_cache.h"
#include "support/script_fixture.h"
#include "support/test_support.h"
#include "text/choices.h"
#include "text_fixture.h"

namespace {

struct Window : TextFixture {
  TempDir game;
  void SetUp() override {
    TextFixture::SetUp();
    platSetGameFolder(game.path);
    ::mkdir(game.file("zl_pg").c_str(), 0755);
    gArchives = ArchiveSet();
    gArchives.pictureExists[0] = true;
    gArchives.pictureFolders[0] = "zl_pg\\";
    resetImageCaches();
    int* v = gConfig.values;
    v[17] = 24, v[18] = 30;             // column width, line height
    v[19] = 4, v[20] = 3;               // N, M
    v[21] = 400, v[22] = 120;           // window size
    v[23] = 20, v[24] = 340;            // window position
    v[25] = 360, v[26] = 100;           // text area
    v[27] = 16, v[28] = 8;              // text origin
    v[45] = 10, v[46] = -30;            // name plate position
    v[47] = 120, v[48] = 28;            // name picture
    v[49] = 8, v[50] = 2;               // name offset
  }
  void TearDown() override {
    resetImageCaches();
    gArchives = ArchiveSet();
    TextFixture::TearDown();
  }
  // A loose PNG picture of one colour (0xAARRGGBB) in the picture folder.
  void picture(const std::string& name, int w, int h, uint32_t argb) {
    int p = platPictureCreate(w, h);
    platPictureFill(p, argb);
    ASSERT_EQ(platPictureSavePng(p, game.file("zl_pg/" + name + ".png")), 0);
    platPictureFree(p);
  }
};

// 0xAARRGGBB of a pixel of a picture.
uint32_t pixel(int picture, int x, int y) {
  int w = 0;
  platPictureSize(picture, &w, nullptr);
  const uint8_t* p = platPicturePixels(picture) + ((size_t)y * w + x) * 4;
  return (uint32_t)p[3] << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

void renderText(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    int code = 0;
    int len = nextCharacter(text, i, &code);
    if (len <= 0) break;
    renderGlyph(code, 0);
    i += len;
  }
}

}  // namespace

TEST_F(Window, ShowAndHideFadeOverTimeDividedBySixty) {
  loadWindowParts();
  struct Case { int time; int frames; };
  for (Case c : {Case{60, 0}, Case{119, 0}, Case{600, 10}, Case{150, 2}}) {
    setSysVar(14, 0);
    gWindow.fadeValue = 0;
    gWindow.fadeFrames = 0;
    showWindow(c.time);
    int frames = 0;
    while (windowFading() && frames < 100) {
      EXPECT_EQ(sysVar(14), 0);
      windowFrame();
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << c.time;
    EXPECT_EQ(sysVar(14), 1) << c.time;
    EXPECT_EQ(gWindow.fadeValue, 0xFFFF) << c.time;
  }
  hideWindow(600);
  EXPECT_EQ(sysVar(14), 0);
  EXPECT_TRUE(windowFading());
  for (int k = 0; k < 10; ++k) windowFrame();
  EXPECT_FALSE(windowFading());
  EXPECT_EQ(gWindow.fadeValue, 0);
  gEngine.skipMode = 1;
  showWindow(600);  // skipping shows it at once
  EXPECT_EQ(sysVar(14), 1);
  EXPECT_FALSE(windowFading());
}

TEST_F(Window, PingPongIconFramesRunBackAndForth) {
  const int expected[] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(clickIconFrame(i, 4, true), expected[i]);
  EXPECT_EQ(clickIconFrame(3, 4, false), 3);

  gConfig.values[85] = 1;
  gConfig.values[86] = 4;
  gConfig.values[87] = 2;
  picture("sys_clickw", 64, 16, 0xFFFFFFFF);
  loadWindowParts();
  EXPECT_EQ(gWindow.clickFrameWidth, 16);
  gEngine.waitState = 1;
  std::vector<int> shown;
  for (int k = 0; k < 20; ++k) {
    clickIconStep();
    if (k % 2 == 1) shown.push_back(clickIconFrame(gWindow.clickIndex, 4, true));
  }
  std::vector<int> want(expected, expected + 10);
  // Two ticks a frame: the first advance comes with the second call.
  std::vector<int> got(shown.begin(), shown.end());
  EXPECT_EQ(got, std::vector<int>({1, 2, 3, 2, 1, 0, 1, 2, 3, 2}));
  gEngine.skipMode = 1;
  int index = gWindow.clickIndex;
  clickIconStep();
  clickIconStep();
  EXPECT_EQ(gWindow.clickIndex, index);  // no icon while skipping
}

// In window modes 1 and 2 the icon sits at the window position + the end-of-text position (S182,
// S183) that the last line left: the text origin (S186, S187) is not added again.
TEST_F(Window, ClickIconFollowsTheEndOfTheTextInModesOneAndTwo) {
  gConfig.values[86] = 1;
  gConfig.values[87] = 1;
  gConfig.values[29] = 24, gConfig.values[30] = 30;  // the full-screen column width, line height
  gConfig.values[31] = 10, gConfig.values[32] = 4;   // its N and M
  gConfig.values[39] = 30, gConfig.values[40] = 20;  // its text origin
  picture("sys_clickw", 16, 16, 0xFFFFFFFF);
  picture("custom_tw", 400, 120, 0xFF000000 | 0x102030);
  loadWindowParts();
  for (int mode : {1, 2}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    if (mode == 2) {
      setWindowPicture("custom_tw");
      setSysVar(kSysWindowX, 100);
      setSysVar(kSysWindowY, 200);
    }
    setWindowMode(mode);
    clearPage();
    addMessageLine("AB");
    ASSERT_EQ(sysVar(kSysTextEndY), 30 + 12) << "the line after the text";
    gEngine.waitState = 1;
    gPage.busy = false;
    platClearBackBuffer();
    drawClickIcon();
    int top = -1, left = -1;
    for (int y = 0; y < 480 && top < 0; ++y)
      for (int x = 0; x < 640; ++x)
        if (pixel(platBackBuffer(), x, y) == 0xFFFFFFFFu) {
          top = y, left = x;
          break;
        }
    EXPECT_EQ(left, sysVar(kSysWindowX) + sysVar(kSysTextEndX));
    EXPECT_EQ(top, sysVar(kSysWindowY) + sysVar(kSysTextEndY));
    gEngine.waitState = 0;
  }
}

// After the platform lost every texture the frame driver's recovery brings the same frame back:
// the window picture, the name plate and name, a quick button, the click icon, and the page's
// glyphs, hiragana (the prepared kana textures) among them.
TEST_F(Window, EveryWindowTextureComesBackAfterATextureLoss) {
  picture("sys_tw", 400, 120, 0xC0102040);
  picture("sys_np", 120, 28, 0xE0604020);
  picture("sys_clickw", 16, 16, 0xFFFFD000);
  picture("SYS_QB03A", 30, 20, 0xFF20C020);
  gConfig.values[86] = 1, gConfig.values[87] = 1, gConfig.values[88] = 360, gConfig.values[89] = 90;
  gConfig.values[52 + 3] = 300, gConfig.values[68 + 3] = 10;
  gEngine.screenWidth = 640, gEngine.screenHeight = 480;
  const std::string text = sj("ひらがな漢字");
  renderText(text + sj("由美"));
  makeKanaTextures();
  loadWindowParts();
  showWindowNow();
  showName(sj("由美"));
  addMessageLine(text);
  framesUntilIdle();
  gEngine.waitState = 1;
  drawFrame();
  const uint8_t* px = platPicturePixels(platBackBuffer());
  std::vector<uint8_t> before(px, px + 640 * 480 * 4);
  EXPECT_NE(pixel(platBackBuffer(), 21, 341), 0xFF000000u) << "the window is drawn";
  for (int t = 0; t < 4096; ++t) platTextureFree(t);
  drawFrame();
  px = platPicturePixels(platBackBuffer());
  int differ = 0;
  for (size_t i = 0; i < before.size(); ++i) differ += before[i] != px[i];
  EXPECT_EQ(differ, 0) << "the frame after the loss";
  gEngine.waitState = 0;
}

TEST_F(Window, NamePlateStatesAtPageClear) {
  loadWindowParts();
  struct Case { int style; int s40; int after; };
  for (Case c : {Case{0, 0, 2}, Case{0, 1, 0}, Case{1, 0, 0}}) {
    gConfig.values[41] = c.style;
    setSysVar(40, c.s40);
    showName(sj("太郎"));
    EXPECT_EQ(namePlateState(), 1);
    EXPECT_EQ(gPage.speaker, sj("太郎"));
    clearPage();
    EXPECT_EQ(namePlateState(), c.after) << c.style << "," << c.s40;
    showName("");
    EXPECT_EQ(namePlateState(), 0);
    EXPECT_TRUE(gPage.speaker.empty());
  }
}

// A colour tag in the name colours it and takes no room: centring counts the visible length.
TEST_F(Window, NameIsDrawnInItsColourAtTheLeftOrCentred) {
  loadWindowParts();
  renderText("AB");
  for (int centred : {0, 1}) {
    gConfig.values[42] = centred;
    showName("[C F00]AB");
    int first = -1;
    for (int x = 0; x < 120 && first < 0; ++x)
      for (int y = 0; y < 28; ++y)
        if ((pixel(gWindow.namePicture, x, y) & 0x00FF0000) != 0) {
          first = x;
          break;
        }
    // Centred: 120 / 2 - 2 x 24 / 4 - 24 / 2 = 36.
    int start = centred ? 36 : 0;
    EXPECT_GE(first, start) << centred;
    EXPECT_LT(first, start + 12) << centred;
    for (int x = 0; x < 120; ++x)
      for (int y = 0; y < 28; ++y) ASSERT_EQ(pixel(gWindow.namePicture, x, y) & 0x0000FFFF, 0u);
  }
}

// A speaker line of the script: the plate shows the name in white (not the colour of the line's
// read state, here a pink), its colour tag colours the rest, and the tag itself is not drawn.
TEST_F(Window, SpeakerNameKeepsItsOwnColourAndItsColourTags) {
  loadWindowParts();
  const std::string name = sj("シルビー");
  renderText("[C CF]" + name + sj("ア"));
  setSysVar(kSysTextColour, 0xFF8080);
  for (const char* source : {">[C CFC]シルビー\n", ">ア\n"}) {
    SCOPED_TRACE(source);
    resetInterpreter();
    ASSERT_TRUE(loadSource(0, "T", source));
    stepScript();
    ASSERT_EQ(namePlateState(), 1);
    const bool tagged = source[1] == '[';
    const uint32_t want = tagged ? 0xC0F0C0u : 0xFFFFFFu;
    int brightest = 0, right = -1;
    for (int y = 0; y < 28; ++y)
      for (int x = 0; x < 120; ++x) {
        uint32_t p = pixel(gWindow.namePicture, x, y) & 0xFFFFFF;
        if (p == 0) continue;
        right = std::max(right, x);
        EXPECT_EQ(p & ~want, 0u) << "a colour outside the name's at " << x << "," << y;
        if (((p >> 8) & 0xFF) >= 0xE0) ++brightest;
      }
    EXPECT_GT(brightest, 0) << "the name's own colour, green at full (the line's pink has half)";
    // Four full-width characters take 4 x 24 pixels; the tag's seven characters would need more.
    EXPECT_LT(right, tagged ? 4 * 24 + 12 : 24 + 12);
  }
  resetInterpreter();
}

TEST_F(Window, FaceWithTextShiftNarrowsTheLines) {
  gConfig.faceTextShift = 1;
  gConfig.faceXMode = 0;
  gConfig.faceBaseX = 4;
  gConfig.faceYMode = 0;
  gConfig.faceBaseY = -2;
  picture("sys_tw", 400, 120, 0xC0000040);
  picture("FACE1", 96, 100, 0xFFFFFFFF);
  loadWindowParts();
  EXPECT_EQ(sysVar(190), 4);
  showFace("face1", -1);
  EXPECT_TRUE(gWindow.faceShown);
  EXPECT_EQ(gWindow.faceIndent, 96);
  EXPECT_EQ(sysVar(190), (360 - 96) / 24 - 1);
  EXPECT_EQ(gWindow.faceX, 4);
  EXPECT_EQ(gWindow.faceY, 340 + 120 - 2 - 100);
  addMessageLine("A");
  EXPECT_EQ(gPage.items[0].x, 96);
  showFace("", -1);
  EXPECT_FALSE(gWindow.faceShown);
  EXPECT_EQ(sysVar(190), 360 / 24 - 1);
  showFace("NOSUCH", -1);  // a missing face stays hidden
  EXPECT_FALSE(gWindow.faceShown);
  EXPECT_EQ(gWindow.faceIndent, 0);

  // A "#" face: line 1 the face and its offset, line 2 its part.
  picture("PART1", 10, 10, 0xFFFF0000);
  gSets.spriteSets = {"#FA", "FACE1,5,6", "PART1,3,4", "#FB", "#END"};
  showFace("#fa", -1);
  EXPECT_TRUE(gWindow.faceShown);
  EXPECT_EQ(gWindow.faceX, 4 + 5);
  EXPECT_EQ(gWindow.faceY, 340 + 120 - 2 + 6 - 100);
  EXPECT_GE(gWindow.facePartTexture, 0);
  EXPECT_EQ(gWindow.facePartX, 3);
  EXPECT_EQ(gWindow.facePartY, 4);
  EXPECT_EQ(sysVar(190), (360 - 96) / 24 - 1);
  showFace("#FB", -1);  // a set without lines
  EXPECT_FALSE(gWindow.faceShown);
  resetSetDefinitions();
}

TEST_F(Window, WindowModesFillTheLayoutVariables) {
  gConfig.values[29] = 20, gConfig.values[30] = 26, gConfig.values[31] = 30, gConfig.values[32] = 16;
  gConfig.values[39] = 40, gConfig.values[40] = 30;
  picture("sys_tw", 380, 110, 0xC0000040);
  loadWindowParts();
  EXPECT_EQ(gWindow.mode, 0);
  EXPECT_EQ(sysVar(184), 20);
  EXPECT_EQ(sysVar(185), 340);
  EXPECT_EQ(gWindow.width, 380);  // the picture's size wins
  setWindowMode(1);
  EXPECT_EQ(sysVar(184), 0);
  EXPECT_EQ(sysVar(186), 40);
  EXPECT_EQ(sysVar(190), 30);
  EXPECT_EQ(sysVar(192), 20);
  setSysVar(184, 77);
  setWindowMode(1);  // unchanged mode: nothing happens
  EXPECT_EQ(sysVar(184), 77);
  gConfig.values[92] = 1;
  setWindowMode(0);
  EXPECT_EQ(gConfig.values[19], 360 / 24 - 1);
  EXPECT_EQ(gConfig.values[20], (100 - 10) / 30);
  EXPECT_EQ(sysVar(190), 14);
}

TEST_F(Window, PanelTilesTheNineCellsOfTheSkin) {
  int skin = platPictureCreate(6, 6);
  uint8_t* p = platPicturePixels(skin);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) p[(y * 6 + x) * 4] = (uint8_t)((y / 2) * 3 + x / 2 + 1);  // cell number
  platPictureSavePng(skin, game.file("zl_pg/WIN_PARTS.png"));
  platPictureFree(skin);
  loadWindowParts();
  int panel = makePanel(9, 7);
  ASSERT_GE(panel, 0);
  struct Case { int x, y, cell; };
  for (Case c : {Case{0, 0, 1}, Case{3, 0, 2}, Case{8, 0, 3}, Case{0, 3, 4}, Case{4, 3, 5}, Case{6, 4, 5},
                 Case{8, 3, 6}, Case{0, 6, 7}, Case{5, 6, 8}, Case{8, 6, 9}})
    EXPECT_EQ(pixel(panel, c.x, c.y) & 0xFF, (uint32_t)c.cell) << c.x << "," << c.y;
  platPictureFree(panel);
  EXPECT_EQ(makePanel(0, 5), -1);
}

TEST_F(Window, SkipAndAutoQuickActions) {
  loadWindowParts();
  setSysVar(1, 1);
  // Skip with G65 = 0 needs a read line.
  setSettingVar(65, 0);
  setSysVar(809, 0);
  runQuickAction(1);
  EXPECT_EQ(gEngine.skipMode, 0);
  setSysVar(809, 1);
  runQuickAction(1);
  EXPECT_EQ(gEngine.skipMode, 1);
  EXPECT_EQ(sysVar(8), 1);
  // Auto turns skip off and starts the wait for a length of 10 while a click is awaited.
  setSettingVar(69, 64);
  gEngine.waitState = 1;
  runQuickAction(4);
  EXPECT_EQ(gEngine.skipMode, 0);
  EXPECT_EQ(gEngine.autoMode, 1);
  EXPECT_EQ(gPage.autoSpeed, 64 / 16 + 1);
  EXPECT_EQ(gEngine.autoCountdown, (10 / 15 + 5) * (5 + 1));
  runQuickAction(4);
  EXPECT_EQ(gEngine.autoMode, 0);
  // Hide: the window hides and the system screen says so; then quick actions do nothing.
  showWindowNow();
  runQuickAction(2);
  EXPECT_EQ(sysVar(14), 0);
  EXPECT_EQ(gEngine.systemScreen, 1);
  runQuickAction(4);
  EXPECT_EQ(gEngine.autoMode, 0);
  // Panic without "PANIC.BMP" changes nothing.
  gEngine.systemScreen = 0;
  runQuickAction(16);
  EXPECT_EQ(gEngine.systemScreen, 0);
}

TEST_F(Window, SkipFinishesTheMessageAndSuppressesItsVoice) {
  setSettingVar(58, 100);
  clearPage();
  addMessageLine("AB[cv v1][W 500]C");
  gEngine.skipMode = 1;
  finishMessage();
  EXPECT_FALSE(messageTyping());
  EXPECT_TRUE(gPage.lastVoice.empty());
  for (const PageItem& it : gPage.items) EXPECT_EQ(it.countdown, 0);
}

TEST_F(Window, AppearEffectsMidReveal) {
  // A solid white 20 x 30 cell at (100, 100), drawn with h = 128.
  const int w = 20, h = 30, x0 = 100, y0 = 100, hh = 128;
  int cell = platPictureCreate(w, h);
  platPictureFill(cell, 0xFFFFFFFF);
  int texture = platTextureFromPicture(cell);
  platPictureFree(cell);
  struct Box { int x1, y1, x2, y2; };
  auto stretched = [&](int grow) {
    int hw = grow * w / 255 / 2, hh2 = grow * h / 255 / 2;
    return Box{x0 + w / 2 - hw, y0 + h / 2 - hh2, x0 + w / 2 + hw, y0 + h / 2 + hh2};
  };
  const Box boxes[7] = {
      {x0, y0, x0 + w, y0 + h},
      {x0, y0 + hh * h / 255, x0 + w, y0 + h},
      {x0, y0, x0 + w - hh * w / 255, y0 + h},
      stretched(255 - hh),
      stretched(hh + 255),
      stretched(2 * hh + 255),
      stretched(3 * hh + 255),
  };
  int target = platPictureCreate(300, 300);
  for (int effect = 0; effect <= 6; ++effect) {
    clearPage();
    PageItem it;
    it.texture = texture;
    it.width = w;
    it.height = h;
    it.x = x0, it.y = y0;
    it.step = 10;
    it.countdown = hh + 10;
    it.effect = effect;
    gPage.items.push_back(it);
    platPictureFill(target, 0);
    platSetDrawTarget(target);
    pageFrame(255);
    platSetDrawTarget(-1);
    Box got{300, 300, -1, -1};
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 300; ++x)
        if (pixel(target, x, y) & 0xFF) {
          got.x1 = std::min(got.x1, x), got.y1 = std::min(got.y1, y);
          got.x2 = std::max(got.x2, x + 1), got.y2 = std::max(got.y2, y + 1);
        }
    const Box& want = boxes[effect];
    EXPECT_EQ(got.x1, want.x1) << "effect " << effect;
    EXPECT_EQ(got.y1, want.y1) << "effect " << effect;
    EXPECT_EQ(got.x2, want.x2) << "effect " << effect;
    EXPECT_EQ(got.y2, want.y2) << "effect " << effect;
    // Half revealed: (255 - 128) / 255 of full brightness.
    EXPECT_NEAR((int)(pixel(target, (want.x1 + want.x2) / 2, (want.y1 + want.y2) / 2) & 0xFF), 127, 2);
  }
  platPictureFree(target);
  gPage.items.clear();
  platTextureFree(texture);
}

// Compares the back buffer with a golden PNG (small tolerance); ZOLT_UPDATE_GOLDEN=1 rewrites it.
static void expectGolden(const std::string& name) {
  const std::string golden = std::string(ZOLT_SOURCE_DIR) + "/tests/golden/text/" + name;
  const std::string shot = std::string(ZOLT_BINARY_DIR) + "/" + name;
  ASSERT_EQ(platPictureSavePng(platBackBuffer(), shot), 0);
  const char* update = std::getenv("ZOLT_UPDATE_GOLDEN");
  if (update && *update == '1') {
    ASSERT_EQ(platPictureSavePng(platBackBuffer(), golden), 0);
    return;
  }
  int want = platPictureLoadFile(golden);
  ASSERT_GE(want, 0) << "missing " << golden << " (ZOLT_UPDATE_GOLDEN=1 writes it)";
  int w = 0, h = 0;
  platPictureSize(want, &w, &h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  int off = 0;
  const uint8_t* a = platPicturePixels(want);
  const uint8_t* b = platPicturePixels(platBackBuffer());
  for (size_t i = 0; i < (size_t)w * h * 4; ++i)
    if (std::abs(a[i] - b[i]) > 8) ++off;
  EXPECT_LT(off, 200) << "frame differs from " << golden << "; see " << shot;
  platPictureFree(want);
}

TEST_F(Window, GoldenFrameOfRubyColoursLargeGlyphsAndEffectsMidReveal) {
  FontSettings f;
  f.name = kFontGothic;
  f.size = 18;
  ASSERT_EQ(setGlyphFont(f), 0);
  gConfig.values[19] = 14, gConfig.values[20] = 4;
  gConfig.values[22] = 140, gConfig.values[24] = 330, gConfig.values[26] = 130;
  gConfig.rubySize = 16;
  picture("sys_tw", 400, 140, 0xC0102040);
  const std::string lines[] = {
      sj("[~かんじ]漢字に[C F80]色[C FFF]をつけ、"),
      sj("[F 1]大[F 0]きな[F 3]字[F 0]も書く。"),
      sj("[E 1]ゆれる[E 2]はば[E 3]ふわっ[E 5]どん"),
  };
  for (const std::string& l : lines) renderText(l);
  loadWindowParts();
  setSettingVar(58, 160);
  clearPage();
  setTextColour(0xFFFFFF);
  for (const std::string& l : lines) addMessageLine(l);
  // Reveal until the first glyph of the last line is half shown: its neighbours are mid-effect.
  size_t lastLine = 0;
  while (lastLine < gPage.items.size() && gPage.items[lastLine].line != 2) ++lastLine;
  ASSERT_LT(lastLine, gPage.items.size());
  platSetDrawTarget(-1);
  for (int k = 0; k < 500 && gPage.items[lastLine].countdown > 60; ++k) {
    platPictureFill(platBackBuffer(), 0xFF406080);
    windowFrame();
  }
  EXPECT_TRUE(messageTyping());
  expectGolden("ruby_colour_large_effects.png");
}

TEST_F(Window, GoldenFrameOfAWindowWithTwoLinesOfJapanese) {
  FontSettings f;
  f.name = kFontGothic;
  f.size = 18;
  ASSERT_EQ(setGlyphFont(f), 0);
  // Four lines of 14: the first line's 残 moves down with its っ, the second line's 。 hangs at
  // column 28, and the lines after the first start at column 2.
  gConfig.values[19] = 14, gConfig.values[20] = 4;
  gConfig.values[22] = 140, gConfig.values[24] = 330, gConfig.values[26] = 130;
  gConfig.values[91] = 1;  // indent with opening brackets
  picture("sys_tw", 400, 140, 0xC0102040);
  picture("sys_np", 120, 28, 0xE0604020);
  int icon = platPictureCreate(64, 16);
  platPictureFill(icon, 0xFFFFD000);
  platPictureSavePng(icon, game.file("zl_pg/sys_clickw.png"));
  platPictureFree(icon);
  gConfig.values[86] = 4, gConfig.values[87] = 4, gConfig.values[88] = 370, gConfig.values[89] = 116;
  const std::string lines[] = {sj("「ちょっと待って。まだ話が残ってるの」"), sj("彼女は黙って、窓の外を見た。")};
  for (const std::string& l : lines) renderText(l);
  renderText(sj("由美"));
  loadWindowParts();
  showName(sj("由美"));
  setTextColour(0xFFFFFF);
  for (const std::string& l : lines) addMessageLine("[C FFF]" + l);
  platSetDrawTarget(-1);
  platClearBackBuffer();
  platSetDrawBrightness(255, 255, 255);
  platPictureFill(platBackBuffer(), 0xFF406080);
  windowFrame();
  gEngine.waitState = 1;
  clickIconStep();

  expectGolden("window_two_lines.png");
}

// Without "sys_sel" the choice list draws its buttons as nine-slice panels of "win_parts": each
// corner of a button shows the skin's corner cell, the edges its edge cells, the inside its
// centre cell. The button is [25] wide and a glyph cell + 16 high.
TEST_F(Window, ChoiceButtonIsBuiltFromTheSkinWhenMissing) {
  // A 48 x 48 skin of nine 16 x 16 cells, each of its own colour.
  const uint32_t cells[9] = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000, 0xFF500000,
                             0xFF600000, 0xFF700000, 0xFF800000, 0xFF900000};
  int skin = platPictureCreate(48, 48);
  for (int k = 0; k < 9; ++k) {
    int cell = platPictureCreate(16, 16);
    platPictureFill(cell, cells[k]);
    platPictureCopyRect(cell, 0, 0, 16, 16, skin, (k % 3) * 16, (k / 3) * 16);
    platPictureFree(cell);
  }
  ASSERT_EQ(platPictureSavePng(skin, game.file("zl_pg/win_parts.png")), 0);
  platPictureFree(skin);
  loadWindowParts();
  gEngine.screenWidth = 640, gEngine.screenHeight = 480;
  gConfig.values[193] = 240;  // the centre line
  ChoiceCases cases;
  cases.texts = {"A"};
  cases.shown = {true};
  startChoice(cases);
  ASSERT_EQ(gChoice.count, 1);
  const ChoiceOption& o = gChoice.options[0];
  EXPECT_EQ(o.x2 - o.x1, 360);
  EXPECT_EQ(o.y2 - o.y1, gGlyphs.cellHeight + 16);
  platClearBackBuffer();
  drawChoices();
  int back = platBackBuffer();
  EXPECT_EQ(pixel(back, o.x1, o.y1), cells[0]) << "top-left corner";
  EXPECT_EQ(pixel(back, o.x2 - 1, o.y1), cells[2]) << "top-right corner";
  EXPECT_EQ(pixel(back, o.x1, o.y2 - 1), cells[6]) << "bottom-left corner";
  EXPECT_EQ(pixel(back, o.x2 - 1, o.y2 - 1), cells[8]) << "bottom-right corner";
  EXPECT_EQ(pixel(back, o.x1 + 100, o.y1), cells[1]) << "top edge";
  EXPECT_EQ(pixel(back, o.x1, o.y1 + 16), cells[3]) << "left edge";
  EXPECT_EQ(pixel(back, o.x1 + 20, o.y1 + 16), cells[4]) << "inside";
  resetChoices();
}

TEST_F(Window, QuickButtonsHoverAndRunTheirAction) {
  picture("SYS_QB04A", 30, 20, 0xFFFFFFFF);
  picture("SYS_QB04C", 30, 20, 0xFF808080);
  picture("SYS_QB02A", 30, 20, 0xFFFFFFFF);  // at (0, 0): never shown
  gConfig.values[52 + 4] = 300, gConfig.values[68 + 4] = 10;
  loadWindowParts();
  showWindowNow();
  setSysVar(1, 1);
  EXPECT_EQ(gWindow.buttons[4].state, 0);
  EXPECT_EQ(gWindow.buttons[2].state, 0);
  EXPECT_EQ(gWindow.buttons[3].state, -1);
  gEngine.mouseX = 20 + 310, gEngine.mouseY = 340 + 15;  // relative to the window
  windowButtonHover();
  EXPECT_EQ(gWindow.hoveredButton, 4);
  EXPECT_EQ(gWindow.buttons[4].state, 1);
  ASSERT_TRUE(windowButtonUnderPointer());
  runWindowButton();
  EXPECT_EQ(gEngine.autoMode, 1);
  EXPECT_EQ(gWindow.buttons[4].state, 2);
  EXPECT_TRUE(windowButtonRelease());
  gEngine.mouseX = 20, gEngine.mouseY = 340;  // over button 2's (0, 0) place
  EXPECT_FALSE(windowButtonUnderPointer());
  windowButtonHover();
  EXPECT_EQ(gWindow.buttons[4].state, 2);  // auto keeps its button pressed

  // Growing: +10 a frame while hovered up to the maximum, -5 a frame after.
  gConfig.windowButtonValue = 25;
  gEngine.mouseX = 20 + 310, gEngine.mouseY = 340 + 15;
  windowButtonHover();
  std::vector<int> grow;
  for (int k = 0; k < 4; ++k) {
    windowFrame();
    grow.push_back(gWindow.buttons[4].grow);
  }
  clearHoveredWindowButton();
  windowFrame();
  grow.push_back(gWindow.buttons[4].grow);
  EXPECT_EQ(grow, std::vector<int>({10, 20, 25, 25, 20}));
}

TEST_F(Window, GoldenFrameOfAFaceShiftingTheText) {
  FontSettings f;
  f.name = kFontGothic;
  f.size = 18;
  ASSERT_EQ(setGlyphFont(f), 0);
  gConfig.faceTextShift = 1;
  gConfig.faceXMode = 0, gConfig.faceBaseX = 28;
  gConfig.faceYMode = 0, gConfig.faceBaseY = -10;
  picture("sys_tw", 400, 120, 0xC0102040);
  // A face: a light square with a darker frame.
  int face = platPictureCreate(96, 96);
  platPictureFill(face, 0xFF804020);
  platSetDrawTarget(face);
  platDrawBox(6, 6, 90, 90, 0xF0C090, true);
  platSetDrawTarget(-1);
  platPictureSavePng(face, game.file("zl_pg/FACE1.png"));
  platPictureFree(face);
  const std::string line = sj("顔が出ると、文字はその右から始まる。");
  renderText(line);
  loadWindowParts();
  showFace("FACE1", -1);
  EXPECT_EQ(sysVar(190), (360 - 96) / 24 - 1);
  addMessageLine(line);
  platPictureFill(platBackBuffer(), 0xFF406080);
  windowFrame();
  expectGolden("face_text_shift.png");
}
