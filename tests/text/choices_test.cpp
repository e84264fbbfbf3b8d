// Choice buttons and click maps: layout, hover, decisions, the blink, region highlights, and both
// screens reached from compiled scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archives.h"
#include "base/config.h"
#include "base/options.h"
#include "base/script_errors.h"
#include "core/frame_draw.h"
#include "graphics/image_cache.h"
#include "base/system_vars.h"
#include "graphics/sprites.h"
#include "graphics/layers.h"
#include "script/choice_cases.h"
#include "support/script_fixture.h"
#include "support/test_support.h"
#include "text/choices.h"
#include "text/glyph_atlas.h"

namespace {

// Exercises the choice screens from layout to script continuation. The fixtures set up a 640 x 480
// back buffer, flat-coloured cached pictures and a few glyphs, then fill the offered cases in
// gScript. Starting a screen puts gEngine.gameMode at 2 for buttons or 3 for a click map;
// pointing, clicking and drawing then work on gChoice and gClickMap until the mode returns to 1.
// Hover has to be refreshed before a click, because the decision takes the hovered option. Results
// are read from back buffer pixels, the saved script position, or variables set by the chosen
// case.
constexpr int kW = 640, kH = 480;

// A picture in the cache under a graphic name, as if it had been decoded from an archive.
void seedPicture(const std::string& name, int w, int h, uint32_t argb) {
  // The picture goes into the slot at the current count, which then grows by one, so seeding order
  // is slot order. The handle stays with the slot and is not freed here.
  int p = platPictureCreate(w, h);
  platPictureFill(p, argb);
  PictureCacheSlot& s = gPictureCache.slots[gPictureCache.count++];
  s.name = name;
  s.picture = p;
  s.width = w;
  s.height = h;
}

// Reads four bytes at (y * 640 + x) * 4 and packs them as 0xAARRGGBB; memory order is blue, green,
// red, alpha. Pixel (1, 1) starts at byte 2564. There is no range check, so x and y must lie on
// the screen.
uint32_t backPixel(int x, int y) {
  const uint8_t* p = platPicturePixels(platBackBuffer()) + ((size_t)y * kW + x) * 4;
  return (uint32_t)p[3] << 24 | (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

// Fixture for the button screen, and the base of the click map fixture. Its helpers stand in for
// the interpreter, the input handling and the frame loop, so a test can take one step at a time.
struct Choices : ScriptFixture {
  int code = 0;
  // Kept in CP932 because nextCharacter steps through lead and trail bytes of that encoding.
  const std::string japanese[3] = {platUtf8ToCp932("森へ行く"), platUtf8ToCp932("町に戻る"),
                                   platUtf8ToCp932("ここで待つ")};
  void SetUp() override {
    ScriptFixture::SetUp();
    platSetGraphicsMode(kW, kH);
    gEngine.screenWidth = kW;
    gEngine.screenHeight = kH;
    std::memset(gConfig.values, 0, sizeof gConfig.values);
    gConfig.values[193] = 300;  // centre line
    gConfig.values[201] = 6;    // text y inside a button
    // S32 is the normal text colour and S33 the hovered one, here white and yellow, so that the
    // two can be told apart by the blue channel alone.
    setSysVar(32, (int32_t)0xFFFFFFFF);
    setSysVar(33, (int32_t)0xFFFFFF00);
    FontSettings f;
    f.name = kFontGothic;
    f.size = 18;
    setGlyphFont(f);
    // Renders just the characters these tests draw instead of a whole atlas. The font has to be
    // set first, since it fixes the cell size the slots are laid out with. A test that draws
    // another character must add it here.
    for (int code : {(int)'A', (int)'B', (int)'C'}) renderGlyph(code, 0);
    for (const std::string& text : japanese)
      for (size_t i = 0, n; (n = nextCharacter(text, i, &code)) != 0; i += n) renderGlyph(code, 0);
    // The button picture gives the buttons their size, 200 x 40, which the expected coordinates
    // below build on.
    seedPicture("SYS_SEL", 200, 40, 0xFF202020);
  }
  void TearDown() override {
    resetChoices();
    resetImageCaches();
    freeGlyphAtlas();
    closeArchives();
    ScriptFixture::TearDown();
  }
  // Offers texts at block depth 1 as the interpreter does for a SELECT.
  void offer(std::initializer_list<const char*> texts) {
    gScript.blockDepth = 1;
    int n = 0;
    for (const char* t : texts) {
      gScript.choiceText[1][n] = t;
      // Positions start at 100, so the first case is 100 and the second 101, and neither can be
      // mistaken for the 0 that decide() returns for no decision.
      gScript.choicePos[1][n] = 100 + n;
      gScript.caseVisible[n] = true;
      ++n;
    }
    gScript.choiceCount[1] = n;
  }
  // A decision as input takes it: the script continues at the decided case. Returns that case's
  // position, 0 when nothing was decided.
  int decide(int flags) {
    // Flag 1 is a left click and 2 a right click. While a blink is still to run the case is
    // already returned, though the mode has not yet gone back to 1.
    int decided = decideChoice(flags);
    continueAtChosenCase();
    return decided == kNoChoice ? 0 : (int)chosenCasePosition(decided);
  }
  void press(int bits) {
    choicePress(bits);
    continueAtChosenCase();
  }
  // Writing the mouse position alone changes no hover; updateChoiceHover has to follow, and it
  // works on the rectangles of the screen that is open.
  void pointAt(int x, int y) {
    gEngine.mouseX = x;
    gEngine.mouseY = y;
    updateChoiceHover();
  }
  // Draws before settling, because settling may end the screen: the last frame of a blink is still
  // drawn and the mode is 1 afterwards. In mode 1 this leaves just a cleared back buffer.
  void frame() {
    platClearBackBuffer();
    if (gEngine.gameMode == 2) {
      drawChoices();
      settleChoices();
    }
    if (gEngine.gameMode == 3) {
      drawClickMap();
      settleClickMap();
    }
  }
};

TEST_F(Choices, ThreeButtonsAroundTheCentreLine) {
  offer({"A", "B", "C"});
  // Replaces the ASCII texts but keeps the count, positions and visibility that offer() has set.
  for (int i = 0; i < 3; ++i) gScript.choiceText[1][i] = japanese[i];
  startChoice(offeredCases());
  ASSERT_EQ(gEngine.gameMode, 2);
  ASSERT_EQ(gChoice.count, 3);
  // One button and its gap take 40 + 20 = 60 rows, and the gap after the last one counts too: 300
  // - 3 * 60 / 2 = 210. With two buttons the same sum gives 240.
  const int top[3] = {210, 270, 330};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gChoice.options[i].y1, top[i]);
    EXPECT_EQ(gChoice.options[i].y2, top[i] + 40);
    // Centred across the screen: (640 - 200) / 2 = 220.
    EXPECT_EQ(gChoice.options[i].x1, 220);
    EXPECT_EQ(gChoice.options[i].x2, 420);
  }
  EXPECT_EQ(gConfig.values[194], 220) << "the centred left edge is stored back";
  EXPECT_EQ(gConfig.values[195], 20) << "the default gap is stored back";

  // Hover follows the half-open rectangles; the gap between buttons hovers nothing.
  pointAt(220, 270);
  EXPECT_EQ(gChoice.hovered, 2);
  pointAt(419, 309);
  EXPECT_EQ(gChoice.hovered, 2);
  // Row 310 is y2 of the second button and so already outside it; the third starts at 330.
  pointAt(300, 310);
  EXPECT_EQ(gChoice.hovered, 0);
  pointAt(420, 280);
  EXPECT_EQ(gChoice.hovered, 0);

  // Drawn: buttons where laid out, the text in the normal colour, the hovered one in yellow.
  pointAt(300, 340);
  frame();
  EXPECT_EQ(backPixel(221, 211), 0xFF202020u);
  EXPECT_EQ(backPixel(221, 250), 0xFF000000u) << "nothing between the buttons";
  bool white = false, yellow = false;
  // Shifts 16, 8 and 0 pick red, green and blue. The thresholds leave room for soft glyph edges,
  // and a single matching pixel is enough.
  auto channel = [](uint32_t p, int shift) { return (int)(p >> shift) & 0xFF; };
  for (int y = 270; y < 310; ++y)
    for (int x = 220; x < 420; ++x) {
      uint32_t p = backPixel(x, y);
      white |= channel(p, 16) > 200 && channel(p, 8) > 200 && channel(p, 0) > 200;
    }
  for (int y = 330; y < 370; ++y)
    for (int x = 220; x < 420; ++x) {
      uint32_t p = backPixel(x, y);
      yellow |= channel(p, 16) > 200 && channel(p, 8) > 200 && channel(p, 0) < 40;
    }
  EXPECT_TRUE(white);
  EXPECT_TRUE(yellow);
  // After a texture loss the same screen comes back.
  std::vector<uint8_t> before(platPicturePixels(platBackBuffer()), platPicturePixels(platBackBuffer()) + kW * kH * 4);
  // No texture is freed here; the remake is called directly. The copy has to be taken beforehand
  // because frame() clears and redraws the same buffer.
  remakeClickMapTextures();
  frame();
  EXPECT_EQ(std::memcmp(before.data(), platPicturePixels(platBackBuffer()), before.size()), 0);
  // Saved for looking at by eye; nothing is checked against it.
  platPictureSavePng(platBackBuffer(), std::string(ZOLT_BINARY_DIR) + "/choices_three.png");
}

TEST_F(Choices, AClickOnAButtonContinuesAtItsCase) {
  offer({"A", "B"});
  // Has to be set before startChoice, which is where the pointer is moved. Two buttons start at
  // row 240, so one pixel inside the first is (221, 241).
  setSettingVar(60, 1);
  startChoice(offeredCases());
  int px = 0, py = 0;
  platPointer(&px, &py);
  EXPECT_EQ(px, 221) << "G60 moves the pointer into the first button";
  EXPECT_EQ(py, 241);
  EXPECT_EQ(decide(1), 0) << "a click on no button decides nothing";
  pointAt(300, 300);
  ASSERT_EQ(gChoice.hovered, 2);
  EXPECT_EQ(decide(2), 0) << "no cancel case: a right click does nothing";
  EXPECT_EQ(gEngine.gameMode, 2);
  EXPECT_EQ(decide(1), 101);
  EXPECT_EQ(gSlots[0].savedPosition, 101u);
  EXPECT_EQ(gEngine.gameMode, 1) << "S22 = 0 ends the choice at once";
  EXPECT_EQ(gChoice.count, 0);
}

TEST_F(Choices, WithoutSysSelTheButtonsKeepAUsableSize) {
  // Drops the seeded SYS_SEL, and with value 25 at 0 no configured width remains either, so the
  // fallback size applies: 640 / 2 = 320 wide, left edge (640 - 320) / 2 = 160.
  resetImageCaches();
  gConfig.values[25] = 0;
  offer({"A"});
  startChoice(offeredCases());
  EXPECT_EQ(gChoice.buttonWidth, kW / 2);
  EXPECT_EQ(gChoice.buttonHeight, gGlyphs.cellHeight + 16);
  EXPECT_EQ(gChoice.options[0].x1, kW / 4);
  gConfig.values[25] = 400;
  // The first start stored its centred left edge of 160 here. Zero asks for centring again, now
  // (640 - 400) / 2 = 120; without it the old edge would be taken as configured.
  gConfig.values[194] = 0;
  startChoice(offeredCases());
  EXPECT_EQ(gChoice.buttonWidth, 400);
  EXPECT_EQ(gChoice.options[0].x1, 120);
}

// The countdown set by S22 runs down by one per drawn button; the texts are hidden while the
// decreased countdown has bit 2 set (bit 3 when S22 > 2). With three buttons 40 lasts 14 frames.
TEST_F(Choices, DecisionBlinkRunsDownPerDrawnButton) {
  // The frame count is the countdown divided by the three buttons, rounded up: 20 / 3 gives 7, 40
  // / 3 gives 14, 30 / 3 gives 10 and 50 / 3 gives 17. The bit column is a mask, so 4 is bit 2 and
  // 8 is bit 3.
  struct Case {
    int s22, countdown, bit, frames;
  } cases[] = {{1, 20, 4, 7}, {2, 40, 4, 14}, {3, 30, 8, 10}, {4, 50, 8, 17}};
  // Text counts as shown as soon as one pixel of the button differs from its flat fill. The caller
  // passes the button's top row; the size is fixed at 200 x 40.
  auto textShown = [](int top) {
    for (int y = top; y < top + 40; ++y)
      for (int x = 220; x < 420; ++x)
        if (backPixel(x, y) != 0xFF202020u) return true;
    return false;
  };
  for (const Case& c : cases) {
    setSysVar(22, c.s22);
    offer({"A", "B", "C"});
    startChoice(offeredCases());
    pointAt(300, 220);
    ASSERT_EQ(decide(1), 100);
    EXPECT_EQ(gChoice.countdown, c.countdown);
    pointAt(300, 340);
    EXPECT_EQ(gChoice.hovered, 1) << "hover stays put while the decision blinks";
    int frames = 0;
    // The cap of 100 ends the loop if the countdown should ever stall.
    while (gEngine.gameMode == 2 && frames < 100) {
      // Taken before drawing, since drawing lowers the countdown. From 17 with mask 4, the first
      // button sees 16 and shows its text, while the third sees 14 and hides it.
      int before = gChoice.countdown;
      frame();
      ++frames;
      // In the last frame the countdown can run out partway through the buttons. From 2 the third
      // button's sum below would be -1, which has the mask bits set and says nothing about the
      // screen.
      if (gEngine.gameMode != 2) break;
      // Each button's text follows the countdown after its own decrement.
      EXPECT_EQ(textShown(210), ((before - 1) & c.bit) == 0) << "S22 " << c.s22 << " frame " << frames;
      EXPECT_EQ(textShown(330), ((before - 3) & c.bit) == 0) << "S22 " << c.s22 << " frame " << frames;
    }
    EXPECT_EQ(frames, c.frames) << "S22 " << c.s22;
    EXPECT_EQ(gEngine.gameMode, 1);
    EXPECT_EQ(gSlots[0].savedPosition, 100u);
    // A failed expectation above does not stop the test, so the mode is put back for the next
    // case.
    gEngine.gameMode = 1;
  }
}

TEST_F(Choices, CancelDuringTheBlinkStopsItAndAClickEndsIt) {
  setSysVar(22, 4);
  offer({"A", "B"});
  startChoice(offeredCases());
  pointAt(300, 300);
  decide(1);
  // No frame is drawn in this test, so the countdown stands at its full 50 until a click changes
  // it.
  EXPECT_EQ(gChoice.countdown, 50);
  EXPECT_EQ(decide(2), 0);
  EXPECT_EQ(gChoice.countdown, 0);
  EXPECT_EQ(gEngine.gameMode, 2) << "the player may choose again";
  // The pointer has not moved, so the second button is still hovered and this click starts a new
  // blink.
  decide(1);
  EXPECT_EQ(decide(1), 101) << "a second click ends the blink at once";
  EXPECT_EQ(gEngine.gameMode, 1);
}

// ---- Through the interpreter ----------------------------------------------------------------

TEST_F(Choices, SelectWithAConditionAndACancelCase) {
  // The cases put 1 to 4 into V1, so its value tells which one ran. The condition on B is decided
  // by F10, which therefore has to be set before the script runs.
  const char* source =
      "@SELECT\n{\n<A\n!V1=1\n<B(F10=1)\n!V1=2\n<cancel\n!V1=3\n<C\n!V1=4\n}\n!V9999=1\n";
  struct Case {
    bool f10;
    // Numbers the listed buttons, not the cases in the source: with F10 off, B is missing, so
    // button 2 is C and V1 becomes 4; with F10 on, button 2 is B and V1 becomes 2.
    int button;   // 0 right click
    int expected;
  } cases[] = {{false, 0, 3}, {false, 2, 4}, {true, 2, 2}, {true, 3, 4}};
  for (const Case& c : cases) {
    resetInterpreter();
    clearAllVariables();
    setSysVar(32, (int32_t)0xFFFFFFFF);
    gEngine.gameMode = 1;
    setFlagF(10, c.f10);
    ASSERT_TRUE(loadSource(0, "T", source));
    // Returns with the script waiting at the choice. The second call, after the click, runs the
    // chosen case and the rest of the script.
    runToEnd();
    ASSERT_EQ(gEngine.gameMode, 2);
    ASSERT_EQ(gChoice.count, c.f10 ? 3 : 2) << "CANCEL and the false case are not listed";
    if (c.button == 0) {
      press(2);
    } else {
      const ChoiceOption& o = gChoice.options[c.button - 1];
      pointAt(o.x1 + 5, o.y1 + 5);
      press(1);
    }
    ASSERT_EQ(gEngine.gameMode, 1);
    runToEnd();
    EXPECT_EQ(gVars.V[1], c.expected) << "F10 " << c.f10 << " button " << c.button;
    EXPECT_EQ(sysVar(801), 0) << "the block was left";
  }
}

// ---- Click maps -----------------------------------------------------------------------------

struct ClickMaps : Choices {
  TempDir game;
  void SetUp() override {
    Choices::SetUp();
    // Each picture has its own flat colour, so one pixel tells which picture was drawn there. The
    // parts also differ in size, which lets the rectangles of a type 1 map be checked.
    seedPicture("BASE", kW, kH, 0xFF000040);
    seedPicture("HOVER", kW, kH, 0xFF00C000);
    seedPicture("THIRD", kW, kH, 0xFFC00000);
    seedPicture("P1", 50, 30, 0xFF111111);
    seedPicture("P2", 60, 20, 0xFF222222);
    seedPicture("P3", 10, 10, 0xFF333333);
    seedPicture("MARK", 4, 4, 0xFFFFFFFF);
  }
  // Builds "_MAP" into the game's script archive and opens it.
  void useMaps(const std::string& mapSource) {
    // Takes the same path as real data: compile, pack, write, open. A failed ASSERT leaves just
    // this helper, and the calling test carries on without its maps.
    ScriptCompileOutput compiled;
    ASSERT_EQ(compileScriptSource(mapSource, compiled), 0);
    ArchiveInput map;
    map.name = "_MAP";
    map.data = compiled.bytes;
    std::string bytes, error;
    ASSERT_EQ(writeArchive(ARCHIVE_SCRIPT, {map}, bytes, error), 0) << error;
    writeFile(game.file("zl_scr.zlt"), bytes);
    // The folder has to be set before openArchives, which looks for the script archive there.
    platSetGameFolder(game.path);
    ASSERT_EQ(openArchives(), 0);
  }
  void TearDown() override {
    Choices::TearDown();
    platSetGameFolder(".");
  }
};

// In FADES a star marks a fading region, and two extra numbers give the place its highlight is
// taken from. A PARTS line gives position and part, then position and part to show while hovered:
// "10,10,1,0,0,3" puts P1 at (10, 10) and, when hovered, P3 at (0, 0). A BUTTONS line gives a
// position and the normal, hover, chosen and disabled pictures.
const char* kMaps =
    "#RULE_MAP_OLD\n"
    ":FADES\n"
    "TYPE:0\n"
    "GRA:BASE,HOVER,2\n"
    "OBJ:F20=1,MARK,600,400\n"
    "*,10,10,110,60\n"
    "0,200,10,300,60,400,300\n"
    ":PARTS\n"
    "TYPE:1\n"
    "GPARTS:P1,P2,P3\n"
    "GRA:BASE,HOVER,THIRD\n"
    "10,10,1,0,0,3\n"
    "100,100,2,0,0,3\n"
    "200,200,1,0,0,3\n"
    ":COPIES\n"
    "TYPE:2\n"
    "GRA:BASE,HOVER,THIRD,F\n"
    "20,20,40,40\n"
    ":BUTTONS\n"
    "TYPE:3\n"
    "GRA:,1\n"
    "10,10,P1,P2,P3,MARK\n"
    "100,100,P1,P2,P3,MARK\n";

TEST_F(ClickMaps, MarkedRegionFadesOverSixteenFramesAndAnUnmarkedOneAtOnce) {
  useMaps(kMaps);
  offer({"A", "B"});
  // Makes the condition of the OBJ line true, so that MARK appears at (600, 400).
  setFlagF(20, true);
  // Lower case on purpose: the map is headed ":FADES", and names match regardless of case.
  openClickMap("fades");
  ASSERT_EQ(gEngine.gameMode, 3);
  ASSERT_EQ(gClickMap.type, 0);
  EXPECT_EQ(gClickMap.effect, 2);
  ASSERT_EQ(gChoice.count, 2);
  EXPECT_TRUE(gChoice.options[0].fade);
  EXPECT_FALSE(gChoice.options[1].fade);
  EXPECT_EQ(gChoice.options[0].sx, 10) << "the highlight comes from the region's own place by default";
  EXPECT_EQ(gChoice.options[1].sx, 400);
  EXPECT_TRUE(clickMapHasBasePicture());

  frame();
  EXPECT_EQ(backPixel(5, 5), 0xFF000040u) << "the base picture";
  EXPECT_EQ(backPixel(601, 401), 0xFFFEFEFEu) << "OBJ with a true condition is blended onto the base";

  // Marked region: full highlight while hovered, then 16 frames of fading.
  pointAt(50, 30);
  frame();
  EXPECT_EQ(backPixel(50, 30), 0xFF00C000u);
  pointAt(5, 300);
  // One above the full highlight, so the first fading frame may still show 0xC0, while later ones
  // must be strictly darker. The base picture has no green, so any green here comes from the
  // highlight.
  int lastGreen = 0xC0 + 1;
  for (int f = 0; f < 16; ++f) {
    frame();
    int green = (backPixel(50, 30) >> 8) & 0xFF;
    EXPECT_GT(green, 0) << "still fading at frame " << f;
    EXPECT_LT(green, lastGreen);
    lastGreen = green;
  }
  frame();
  EXPECT_EQ(backPixel(50, 30), 0xFF000040u) << "gone after 16 frames";

  // Unmarked region: drawn once more as the pointer leaves, gone in the next frame.
  pointAt(250, 30);
  frame();
  EXPECT_EQ(backPixel(250, 30), 0xFF00C000u);
  pointAt(5, 300);
  frame();
  EXPECT_EQ(backPixel(250, 30), 0xFF00C000u);
  frame();
  EXPECT_EQ(backPixel(250, 30), 0xFF000040u);
}

TEST_F(ClickMaps, DisabledTypeOneRegionIsSkippedAndTheNextTakesItsOption) {
  useMaps(kMaps);
  // Cases A, (B false), C: the interpreter offers A and C.
  gScript.blockDepth = 1;
  // Two lists with different indices: text and position cover just the offered cases, visibility
  // covers all cases of the block. The hidden B therefore takes index 1 in caseVisible but no
  // place in choicePos, where C follows A directly.
  gScript.choiceText[1][0] = "A";
  gScript.choicePos[1][0] = 100;
  gScript.choiceText[1][1] = "C";
  gScript.choicePos[1][1] = 300;
  gScript.choiceCount[1] = 2;
  gScript.caseVisible[0] = true;
  gScript.caseVisible[1] = false;
  gScript.caseVisible[2] = true;
  // A grey background that differs from BASE, so the check at the end can tell which of the two is
  // the background after the map.
  seedPicture("OLD", kW, kH, 0xFF505050);
  showBackground("OLD", 0);
  openClickMap("PARTS");
  ASSERT_EQ(gChoice.count, 2);
  EXPECT_EQ(gChoice.options[1].x1, 200) << "the third region follows the first";
  EXPECT_EQ(gChoice.options[1].x2, 250) << "type 1: the rectangle is the part's size";
  pointAt(205, 205);
  EXPECT_EQ(gChoice.hovered, 2);
  frame();
  // (12, 12) lies in P1 at (10, 10) but outside the 10 x 10 hover part at (0, 0), so both parts
  // can be checked in one frame.
  EXPECT_EQ(backPixel(12, 12), 0xFF111111u);
  EXPECT_EQ(backPixel(105, 105), 0xFF000040u) << "the disabled region is not drawn";
  EXPECT_EQ(backPixel(5, 5), 0xFF333333u) << "the hover part of the hovered region";
  EXPECT_EQ(decide(1), 300);
  EXPECT_EQ(gEngine.gameMode, 1);
  // The scene the frame driver draws next shows the map's base picture, not the old background.
  platClearBackBuffer();
  drawBackgroundLayer(0, 0, 0, 0);
  EXPECT_EQ(backPixel(300, 300), 0xFF000040u) << "types below 3 leave their base picture as the background";
}

TEST_F(ClickMaps, TypeThreeKeepsDisabledRegionsUnhoverable) {
  useMaps(kMaps);
  gScript.blockDepth = 1;
  // One offered case for two regions. The disabled region keeps its option, so the hovered number
  // is 2 while the position comes from the first offered entry.
  gScript.choicePos[1][0] = 200;
  gScript.choiceCount[1] = 1;
  gScript.caseVisible[0] = false;
  gScript.caseVisible[1] = true;
  seedPicture("OLD", kW, kH, 0xFF505050);
  showBackground("OLD", 0);
  openClickMap("BUTTONS");
  ASSERT_EQ(gChoice.count, 2);
  EXPECT_FALSE(clickMapHasBasePicture());
  EXPECT_TRUE(choiceShowsWindow());
  pointAt(15, 15);
  EXPECT_EQ(gChoice.hovered, 0);
  pointAt(105, 105);
  EXPECT_EQ(gChoice.hovered, 2);
  frame();
  EXPECT_EQ(backPixel(11, 11), 0xFFFFFFFFu) << "the disabled picture";
  EXPECT_EQ(backPixel(101, 101), 0xFF222222u) << "the hover picture";
  // Set just before the decision: with S22 at 0 the map would end at once and the chosen picture
  // would not be seen.
  setSysVar(22, 1);
  EXPECT_EQ(decide(1), 200);
  frame();
  EXPECT_EQ(backPixel(101, 101), 0xFF333333u) << "the chosen picture while deciding";
  for (int k = 0; k < 100 && gEngine.gameMode == 3; ++k) frame();
  ASSERT_EQ(gEngine.gameMode, 1);
  platClearBackBuffer();
  drawBackgroundLayer(0, 0, 0, 0);
  EXPECT_EQ(backPixel(300, 300), 0xFF505050u) << "a type 3 map leaves the background as it was";
}

// A map with a base picture is drawn instead of the scene, so it draws the objects itself: those
// of layer 1 under the highlights, those of layer 2 over them.
TEST_F(ClickMaps, ObjectsOfLayersOneAndTwoAreDrawnWithABasePicture) {
  useMaps(kMaps);
  offer({"A", "B"});
  setObject(0, "P3", 20, 20);  // layer 2
  setObject(1, "MARK", 40, 20);
  // The stride steps from one object's system variables to the next, so this reaches object 1.
  // Objects 0 and 1 both lie inside the first region, which spans (10, 10) to (110, 60), so its
  // highlight covers their places.
  setSysVar(kSysObjects + kSysObjectStride * 1, 1);  // layer 1
  setObject(2, "P3", 300, 300);
  openClickMap("FADES");
  ASSERT_TRUE(clickMapHasBasePicture());
  frame();
  EXPECT_EQ(backPixel(301, 301), 0xFF333333u) << "an object of layer 2 on the base picture";
  pointAt(50, 30);
  ASSERT_EQ(gChoice.hovered, 1);
  frame();
  EXPECT_EQ(backPixel(21, 21), 0xFF333333u) << "layer 2 over the highlight";
  EXPECT_EQ(backPixel(41, 21), 0xFF00C000u) << "layer 1 under the highlight";
  pointAt(500, 200);
  // Sixteen frames of fading and one more that is free of the highlight.
  for (int k = 0; k < 17; ++k) frame();  // the marked region's highlight fades out
  EXPECT_EQ(backPixel(41, 21), 0xFFFFFFFFu) << "layer 1 on the base picture";
  deleteObject(255);
}

// After the platform lost every texture the frame driver's recovery draws the map again: its
// base picture and the hovered region's highlight.
TEST_F(ClickMaps, TheMapComesBackAfterATextureLoss) {
  useMaps(kMaps);
  offer({"A", "B"});
  openClickMap("FADES");
  cutTransitionShort();  // the map's crossfade is not what this is about
  gEngine.movieState = 0;
  pointAt(50, 30);
  ASSERT_EQ(gChoice.hovered, 1);
  // The real frame driver instead of the fixture's frame(), because the recovery after a texture
  // loss is part of it.
  drawFrame();
  EXPECT_EQ(backPixel(300, 300), 0xFF000040u);
  EXPECT_EQ(backPixel(50, 30), 0xFF00C000u);
  // Frees by bare handle number, behind the back of the code that holds the handles, as a loss on
  // the platform would.
  for (int t = 0; t < 4096; ++t) platTextureFree(t);
  drawFrame();
  EXPECT_EQ(backPixel(300, 300), 0xFF000040u) << "the base picture";
  EXPECT_EQ(backPixel(50, 30), 0xFF00C000u) << "the highlight from the hover picture";
}

TEST_F(ClickMaps, GraLinesByMapType) {
  // The effect number comes after the fields its type needs: third for type 0, fourth for type 1,
  // fifth for type 2 after the flag, second for types 3 and 4. Left out, it becomes 1 in the rows
  // for types 0 and 1. A written 0 gives 4 in the type 2 row but stays 0 for type 3.
  struct Case {
    const char* lines;
    int type, effect;
    const char* third;
    bool fade;
  } cases[] = {
      {"TYPE:0\nGRA:BASE,HOVER\n", 0, 1, "", false},
      {"TYPE:0\nGRA:BASE,HOVER,5\n", 0, 5, "", false},
      {"TYPE:1\nGRA:BASE,HOVER,THIRD,3\n", 1, 3, "THIRD", false},
      {"TYPE:1\nGRA:BASE,HOVER,THIRD\n", 1, 1, "THIRD", false},
      {"TYPE:2\nGRA:BASE,HOVER,THIRD,F,0\n", 2, 4, "THIRD", true},
      {"TYPE:2\nGRA:BASE,HOVER,THIRD,,7\n", 2, 7, "THIRD", false},
      {"TYPE:4\nGRA:BASE,6\n", 4, 6, "", false},
      {"TYPE:3\nGRA:,0\n", 3, 0, "", false},
  };
  for (const Case& c : cases) {
    std::string text = c.lines;
    std::vector<std::string> lines = {":M"};
    // Cuts the text at its newlines. A last line without one would be dropped, so the texts in the
    // table end in a newline.
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
      lines.push_back(text.substr(at, nl - at));
    ASSERT_EQ(showClickMap(lines, "m", offeredCases()), 0);
    EXPECT_EQ(gClickMap.type, c.type) << c.lines;
    EXPECT_EQ(gClickMap.effect, c.effect) << c.lines;
    EXPECT_EQ(gClickMap.thirdPictureName, c.third) << c.lines;
    EXPECT_EQ(gClickMap.fade, c.fade) << c.lines;
    // Closes the map so that the next row starts without an open screen.
    endChoice();
  }
}

TEST_F(ClickMaps, TypeTwoCopiesTheThirdPictureIntoTheBase) {
  useMaps(kMaps);
  offer({"A"});
  openClickMap("COPIES");
  ASSERT_EQ(gChoice.count, 1);
  EXPECT_TRUE(gChoice.options[0].fade) << "the F flag marks every region";
  frame();
  // The region spans (20, 20) to (40, 40): (25, 25) shows the copied third picture, while (45, 25)
  // lies outside and keeps the base.
  EXPECT_EQ(backPixel(25, 25), 0xFFC00000u);
  EXPECT_EQ(backPixel(45, 25), 0xFF000040u);
  pointAt(25, 25);
  frame();
  EXPECT_EQ(backPixel(25, 25), 0xFF00C000u);
}

TEST_F(ClickMaps, MissingMapIsReported) {
  useMaps(kMaps);
  offer({"A"});
  testing::internal::CaptureStderr();
  // Switched on just for this one call, with stderr captured first, so that the report ends up in
  // the checked text.
  gOptions.logScriptErrors = true;
  openClickMap("nothere");
  gOptions.logScriptErrors = false;
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("CMAP nothere"), std::string::npos) << err;
  EXPECT_EQ(gEngine.gameMode, 1);
  EXPECT_FALSE(clickMapActive());

  // Through the interpreter the block then has no screen and the script goes on after it.
  resetInterpreter();
  // Neither case may run, so V1 stays 0, and V2 = 5 shows that the script went on behind the
  // block.
  ASSERT_TRUE(loadSource(0, "T", "@CLICKMAP nothere\n{\n<A\n!V1=1\n<B\n!V1=2\n}\n!V2=5\n!V9999=1\n"));
  runToEnd();
  EXPECT_EQ(gVars.V[1], 0);
  EXPECT_EQ(gVars.V[2], 5);
  EXPECT_EQ(sysVar(801), 0);
}

TEST_F(ClickMaps, TypeFourTakesTheFirstCaseOnAClick) {
  std::vector<std::string> lines = {":WHOLE", "TYPE:4", "GRA:BASE,3"};
  offer({"A", "B"});
  ASSERT_EQ(showClickMap(lines, "whole", offeredCases()), 0);
  // The map has no region lines, hence no options and nothing to hover; the click goes to the
  // first offered case, at position 100.
  EXPECT_EQ(gChoice.count, 0);
  frame();
  EXPECT_EQ(backPixel(5, 5), 0xFF000040u);
  EXPECT_EQ(decide(1), 100);
  EXPECT_EQ(gEngine.gameMode, 1);
}

TEST_F(ClickMaps, ClickMapThroughTheInterpreter) {
  useMaps(kMaps);
  ASSERT_TRUE(loadSource(0, "T", "@CLICKMAP fades\n{\n<A\n!V1=1\n<B\n!V1=2\n<CANCEL\n!V1=3\n}\n!V9999=1\n"));
  runToEnd();
  ASSERT_EQ(gEngine.gameMode, 3);
  ASSERT_EQ(gChoice.count, 2);
  pointAt(250, 30);
  press(1);
  ASSERT_EQ(gEngine.gameMode, 1);
  runToEnd();
  EXPECT_EQ(gVars.V[1], 2);

  resetInterpreter();
  // The first run ended by setting V9999 to 1; it is cleared so that the second run starts as the
  // first did.
  gVars.V[9999] = 0;
  gEngine.gameMode = 1;
  ASSERT_TRUE(loadSource(0, "T", "@CLICKMAP fades\n{\n<A\n!V1=1\n<B\n!V1=2\n<CANCEL\n!V1=3\n}\n!V9999=1\n"));
  runToEnd();
  ASSERT_EQ(gEngine.gameMode, 3);
  // No region needs to be hovered: a right click goes to the CANCEL case, which sets V1 to 3.
  press(2);
  runToEnd();
  EXPECT_EQ(gVars.V[1], 3);
}

}  // namespace
