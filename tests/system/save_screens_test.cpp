// The save and load screen: geometry and hover codes, the special pages, the quick and automatic
// rotations, copy, move and delete with the latest mark, title lines, and golden frames.
#include "support/golden.h"
#include "script/saved_position.h"
#include "system/save_slots_fixture.h"
#include "text/choices.h"

namespace {

struct SaveScreenTest : SlotFixture {
  void hoverAt(int x, int y) {
    gEngine.mouseX = x;
    gEngine.mouseY = y;
    saveScreenHover();
  }
  void clickAt(int x, int y) {
    hoverAt(x, y);
    saveScreenClick(1);
  }
  // The centre of slot position i on the page shown.
  static void slotCentre(int i, int* x, int* y) {
    slotPosition(i, x, y);
    *x += 60;
    *y += 30;
  }
  void clickSlot(int i) {
    int x, y;
    slotCentre(i, &x, &y);
    clickAt(x, y);
  }
  void openOnPage(int view, int page) {
    ASSERT_EQ(openSaveScreen(view, true), 0);
    clickAt(20 + page * 44 + 5, 10);  // its tab
    ASSERT_EQ(gSaveScreen.page, page);
  }
};

// Puts the glyphs of a text into the atlas, as start-up does for every character.
void renderText(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    int code = 0;
    int len = nextCharacter(text, i, &code);
    if (len <= 0) break;
    renderGlyph(code, 0);
    i += len;
  }
}

uint32_t pixelAt(int picture, int x, int y) {
  int w = 0;
  platPictureSize(picture, &w, nullptr);
  const uint8_t* p = platPicturePixels(picture) + ((size_t)y * w + x) * 4;
  return (uint32_t)p[3] << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

}  // namespace

TEST_F(SaveScreenTest, SlotsLieInRowsOrColumnsWithTheirDefaults) {
  int x, y;
  slotPosition(3, &x, &y);  // row-major, two columns
  EXPECT_EQ(x, 20 + 140);
  EXPECT_EQ(y, 40 + 70);
  gConfig.values[175] = 1;  // column-major, five rows
  slotPosition(7, &x, &y);
  EXPECT_EQ(x, 20 + 140);
  EXPECT_EQ(y, 40 + 2 * 70);
  gConfig.values[178] = gConfig.values[179] = gConfig.values[180] = 0;
  EXPECT_EQ(slotsPerPage(), 10);
  EXPECT_EQ(pageCount(), 10);
  gConfig.values[180] = 30;  // 300 slots asked for: 200 exist, and 20 tabs
  EXPECT_EQ(slotTotal(), 200);
}

TEST_F(SaveScreenTest, HoverCodesOfSlotsTabsAndButtons) {
  ASSERT_EQ(saveGame(2), 0);
  ASSERT_EQ(openSaveScreen(1, true), 0);
  struct Case { int x, y, code; };
  for (Case c : {Case{25, 45, 100}, Case{20 + 140 + 119, 40 + 59, 101}, Case{20 + 140 + 120, 40, 0},
                 Case{21, 9, 1}, Case{20 + 44 * 9 + 1, 9, 10}, Case{20 + 44 * 10 + 1, 9, 0},
                 Case{561, 381, 21}, Case{561, 421, 22}, Case{481, 381, 25}, Case{481, 421, 26},
                 Case{300, 470, 0}}) {
    hoverAt(c.x, c.y);
    EXPECT_EQ(gSaveScreen.hover, c.code) << c.x << "," << c.y;
  }
  // Absent buttons are not hit; the switch to the save view needs S0 = 0.
  setRect(156, 300, 440, 340, 470);
  setRect(160, 340, 440, 380, 470);
  hoverAt(301, 441);
  EXPECT_EQ(gSaveScreen.hover, 27);
  setSysVar(kSysSaveControl, 1);
  hoverAt(302, 441);
  EXPECT_EQ(gSaveScreen.hover, 0);
  hoverAt(341, 441);
  EXPECT_EQ(gSaveScreen.hover, 28);
  // A button drawn over a slot wins.
  setRect(148, 20, 40, 60, 60);
  hoverAt(25, 45);
  EXPECT_EQ(gSaveScreen.hover, 23);
}

TEST_F(SaveScreenTest, EmptySlotsAreDeadInTheLoadViewExceptAsCopyOrMoveTargets) {
  ASSERT_EQ(saveGame(2), 0);
  ASSERT_EQ(openSaveScreen(0, true), 0);
  int x, y;
  slotCentre(0, &x, &y);
  hoverAt(x, y);
  EXPECT_EQ(gSaveScreen.hover, 0);
  slotCentre(1, &x, &y);
  hoverAt(x, y);
  EXPECT_EQ(gSaveScreen.hover, 101);
  saveScreenClick(1);
  EXPECT_EQ(lastPanelKind(), 7);
  forgetPanelRequest();
  clickAt(481, 381);  // copy
  clickSlot(1);       // the source
  ASSERT_EQ(gSaveScreen.mode, 4);
  slotCentre(0, &x, &y);
  hoverAt(x, y);
  EXPECT_EQ(gSaveScreen.hover, 100);
  saveScreenClick(1);
  EXPECT_TRUE(fileExists(slotDisk(1)));
  EXPECT_EQ(slotBytes(1), slotBytes(2));
  EXPECT_EQ(gSaveScreen.mode, 0);
}

TEST_F(SaveScreenTest, TheSpecialPagesRefuseOrdinarySavesAndKeepTheLatestMark) {
  ASSERT_EQ(saveGame(5), 0);
  ASSERT_EQ(latestSetting(), 5);
  for (int page : {8, 9}) {  // quick-save and auto-save pages
    SCOPED_TRACE(page);
    openOnPage(1, page);
    forgetPanelRequest();
    clickSlot(0);
    EXPECT_EQ(lastPanelKind(), 10);
    EXPECT_EQ(lastPanelMessage(), sj("通常セーブ不可ページです"));
    EXPECT_FALSE(fileExists(slotDisk(page * 10 + 1)));
    // The save itself, as the rotations make it, leaves the mark.
    ASSERT_EQ(saveGame(page * 10 + 2), 0);
    EXPECT_EQ(latestSetting(), 5);
    closeSaveScreen();
  }
  // The tab of a special page is remembered for loading only.
  openOnPage(1, 3);
  clickAt(20 + 8 * 44 + 5, 10);
  EXPECT_EQ(gSaveScreen.lastLoadPage, 8);
  EXPECT_EQ(gSaveScreen.lastSavePage, 3);
}

TEST_F(SaveScreenTest, TheEleventhQuickSaveDropsTheOldestAndTheNextPageNeverShifts) {
  ASSERT_EQ(saveMarked(91, 500), 0);  // first slot of the page after the quick-save page
  for (int k = 1; k <= 11; ++k) {
    gVars.V[1] = (int16_t)k;
    ASSERT_EQ(quickSave(), 0);
  }
  for (int i = 0; i < 10; ++i) EXPECT_EQ(markerOf(81 + i), 11 - i) << i;
  EXPECT_EQ(markerOf(91), 500);
  EXPECT_EQ(markerOf(80), -1);
  EXPECT_EQ(quickLoad(), 0);
  EXPECT_EQ(gVars.V[1], 11);
}

TEST_F(SaveScreenTest, AQuickSavePageOfSixSlotsTurnsOverItsOwnSlots) {
  gConfig.values[179] = 3;  // 2 x 3 slots: the quick-save page 9 holds slots 49..54
  ASSERT_EQ(saveMarked(55, 500), 0);
  for (int k = 1; k <= 8; ++k) {
    gVars.V[1] = (int16_t)k;
    ASSERT_EQ(quickSave(), 0);
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(markerOf(49 + i), 8 - i) << i;
  EXPECT_EQ(markerOf(55), 500);
  EXPECT_EQ(markerOf(48), -1);
}

TEST_F(SaveScreenTest, TheFirstQuickAndAutoSavesOfARunNeedNoScreen) {
  ASSERT_FALSE(gSaveScreen.open);
  gVars.V[1] = 7;
  ASSERT_EQ(quickSave(), 0);
  EXPECT_EQ(markerOf(81), 7);
  autoSave();
  EXPECT_EQ(markerOf(91), 7);
  // Not again right after a load, nor while S0 forbids saving.
  ASSERT_EQ(loadGame(81), 0);
  gVars.V[1] = 8;
  autoSave();
  EXPECT_EQ(markerOf(92), -1);
  clearJustLoaded();
  gPendingLoad.pending = false;
  setSysVar(kSysSaveControl, 1);
  autoSave();
  EXPECT_EQ(quickSave(), 1);
  EXPECT_EQ(markerOf(92), -1);
  setSysVar(kSysSaveControl, 0);
  setQuickSaveLock(true);
  EXPECT_EQ(quickSave(), 1);
  setQuickSaveLock(false);
  autoSave();
  EXPECT_EQ(markerOf(91), 8);
  EXPECT_EQ(markerOf(92), 7);
  // Without a quick-save page a quick load does nothing.
  gConfig.values[182] = 0;
  gVars.V[1] = 3;
  EXPECT_EQ(quickLoad(), 1);
  EXPECT_EQ(gVars.V[1], 3);
}

TEST_F(SaveScreenTest, MovesCarryTheLatestMarkWithTheirFile) {
  struct Case { const char* what; int latest; int from, to; bool targetUsed; int latestAfter; };
  for (Case c : {Case{"latest onto an empty slot", 1, 1, 3, false, 3}, Case{"latest onto a used slot", 1, 1, 2, true, 2},
                 Case{"another onto the latest", 1, 2, 1, true, 2}, Case{"others", 4, 1, 2, true, 4}}) {
    SCOPED_TRACE(c.what);
    for (int n = 1; n <= 4; ++n) platDeleteFile(saveFilePath(n));
    ASSERT_EQ(saveMarked(1, 10), 0);
    if (c.targetUsed || c.to == 2) {
      ASSERT_EQ(saveMarked(2, 20), 0);
    }
    ASSERT_EQ(saveMarked(4, 40), 0);
    setLatestSave(c.latest, 0);
    ASSERT_EQ(openSaveScreen(1, true), 0);
    const int fromMarker = markerOf(c.from), toMarker = markerOf(c.to);
    clickAt(481, 421);  // move
    clickSlot(c.from - 1);
    ASSERT_EQ(gSaveScreen.mode, 5);
    clickSlot(c.to - 1);
    EXPECT_EQ(gSaveScreen.mode, 0);
    EXPECT_EQ(markerOf(c.to), fromMarker);
    EXPECT_EQ(markerOf(c.from), c.targetUsed ? toMarker : -1);
    EXPECT_EQ(gSaveScreen.latest, c.latestAfter);
    EXPECT_EQ(latestSetting(), c.latestAfter);
    closeSaveScreen();
  }
}

TEST_F(SaveScreenTest, DeletingTheLatestSlotClearsTheMark) {
  ASSERT_EQ(saveGame(3), 0);
  ASSERT_EQ(latestSetting(), 3);
  ASSERT_EQ(openSaveScreen(1, true), 0);
  clickAt(561, 381);  // delete mode
  ASSERT_EQ(gSaveScreen.mode, 1);
  clickSlot(0);       // empty: nothing to ask
  EXPECT_EQ(lastPanelKind(), 0);
  clickSlot(2);
  ASSERT_EQ(lastPanelKind(), 5);
  saveScreenConfirmed(5);
  EXPECT_FALSE(fileExists(slotDisk(3)));
  EXPECT_EQ(latestSetting(), 0);
  EXPECT_EQ(gSaveScreen.latest, 0);
  EXPECT_EQ(gSaveScreen.mode, 0);
}

TEST_F(SaveScreenTest, SavingOverAndLoadingGoThroughTheirConfirmations) {
  ASSERT_EQ(openSaveScreen(1, true), 0);
  gVars.V[1] = 1;
  clickSlot(0);  // empty: saved at once
  EXPECT_EQ(markerOf(1), 1);
  EXPECT_TRUE(gSaveScreen.used[0]);
  gVars.V[1] = 2;
  clickSlot(0);
  ASSERT_EQ(lastPanelKind(), 4);
  EXPECT_EQ(lastPanelMessage(), sj("上書きしますか？"));
  EXPECT_EQ(markerOf(1), 1);
  saveScreenConfirmed(4);
  EXPECT_EQ(markerOf(1), 2);
  // Load view; the load closes the screen.
  clickAt(20 + 44 * 0 + 5, 10);
  setRect(160, 340, 440, 380, 470);
  clickAt(341, 441);
  ASSERT_EQ(gSaveScreen.view, 0);
  gVars.V[1] = 9;
  clickSlot(0);
  ASSERT_EQ(lastPanelKind(), 7);
  saveScreenConfirmed(7);
  EXPECT_EQ(gVars.V[1], 2);
  EXPECT_FALSE(gSaveScreen.open);
  EXPECT_EQ(gEngine.systemScreen, 0);
}

TEST_F(SaveScreenTest, RefusalsAndTheRememberedPage) {
  setSysVar(kSysSaveControl, 1);
  EXPECT_EQ(openSaveScreen(1, true), 1);
  EXPECT_EQ(openSaveScreen(0, true), 0);
  closeSaveScreen();
  setSysVar(kSysSaveControl, 0);
  gEngine.systemScreen = 4;
  EXPECT_EQ(openSaveScreen(0, true), 1);
  gEngine.systemScreen = 0;
  // The latest page opens both views, once a run; past the last page it is clamped.
  platSettingsSetInt(userSettingsKey(), gConfig.registrySection, "LATEST_SAVE_PAGE", 14);
  resetSaveScreen();
  ASSERT_EQ(openSaveScreen(0, true), 0);
  EXPECT_EQ(gSaveScreen.page, 9);
  saveScreenClick(2);  // right click in mode 0 closes
  EXPECT_FALSE(gSaveScreen.open);
  EXPECT_EQ(gEngine.systemScreen, 0);
}

TEST_F(SaveScreenTest, TitlesSplitIntoAtMostTenLines) {
  const std::string a = sj("あ");  // two bytes
  struct Case { const char* what; std::string title; int wrap; std::vector<std::string> lines; };
  std::vector<std::string> eleven;
  std::string elevenTitle;
  for (int k = 0; k < 11; ++k) {
    elevenTitle += (k ? "\\N" : "") + std::string(1, (char)('a' + k));
    if (k < 10) eleven.push_back(std::string(1, (char)('a' + k)));
  }
  const Case cases[] = {
      {"eleven lines", elevenTitle, 0, eleven},
      {"no wrap width", "abcdefghij", 0, {"abcdefghij"}},
      {"not longer than w", "abcd", 4, {"abcd"}},
      {"a single-byte after w: w - 1", "abcdef", 4, {"abc", "def"}},
      {"a double-byte after w: w", "abcd" + a, 4, {"abcd", a}},
      {"a double-byte across w", "abc" + a + "d", 4, {"abc", a + "d"}},
      {"double-bytes up to w, then a letter", a + a + "x", 4, {a + a, "x"}},
      {"the marker", "ab\\Ncd", 8, {"ab", "cd"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitSaveTitle(c.title, c.wrap), c.lines) << c.what;
}

TEST_F(SaveScreenTest, GoldenFramesOfBothViews) {
  // Pictures of plain colours with a pattern, so every part shows where it comes from.
  auto shade = [](uint32_t base) {
    return [base](int x, int y) { return base + (uint32_t)(((x / 8 + y / 8) & 1) * 0x101010); };
  };
  const auto sv1 = shade(0xFF203040), sv2 = shade(0xFF806020), ld1 = shade(0xFF402030), ld2 = shade(0xFF208060);
  picture("sys_sv1", 640, 480, shade(0xFF203040));
  picture("sys_sv2", 640, 480, shade(0xFF806020));
  picture("sys_sv_on", 640, 480, shade(0xFF20A060));
  picture("sys_sv3", 120, 60, [](int x, int y) {
    return x < 2 || y < 2 || x >= 118 || y >= 58 ? 0xFFE0E0E0u : 0x40000000u;
  });
  picture("sys_sv4", 120, 60, [](int x, int y) {
    return x < 3 || y < 3 || x >= 117 || y >= 57 ? 0xFFFFE000u : 0x60000000u;
  });
  picture("sys_sv_latest", 16, 16, [](int, int) { return 0xFFFF2020u; });
  picture("sys_ld1", 640, 480, shade(0xFF402030));
  picture("sys_ld2", 640, 480, shade(0xFF208060));
  picture("thm1_BG", 64, 48, [](int x, int y) { return 0xFF000000u | (uint32_t)(x * 4) << 16 | (uint32_t)(y * 5); });
  gConfig.values[131] = 1;  // thumbnails in the slots
  gConfig.values[129] = 100, gConfig.values[130] = 40;
  gConfig.values[173] = 104, gConfig.values[174] = 4;
  gConfig.values[165] = 4, gConfig.values[168] = 2;
  gConfig.values[166] = 4, gConfig.values[169] = 16;
  gConfig.values[164] = 4, gConfig.values[167] = 30;
  gConfig.values[176] = 12;
  gConfig.values[177] = 14;
  setSysVar(kSysTextColour, 0xFFFFFF);
  gConfig.values[17] = 16;  // the standard font's column width
  renderText("0123456789/: Chapterlongit" + sj("はじまり"));
  gBackground.name = "BG";
  setNameSlot(9, sj("はじまり"));
  ASSERT_EQ(saveGame(1), 0);
  setNameSlot(9, "Chapter 2 long title");
  ASSERT_EQ(saveGame(4), 0);  // the latest
  // A fixed date and time, so the frame does not follow the clock.
  for (int n : {1, 4}) {
    std::string b = slotBytes(n);
    std::memcpy(&b[2], "2026/01/02 03:04:05", 19);
    writeFile(slotDisk(n), b);
  }

  ASSERT_EQ(openSaveScreen(1, true), 0);
  int x, y;
  slotCentre(2, &x, &y);
  hoverAt(x, y);  // an empty slot under the pointer
  platClearBackBuffer();
  saveScreenDraw();
  const int back = platBackBuffer();
  // Pixels worked out from the pictures: the base, the current tab from "2", the hovered frame,
  // the latest mark, the thumbnail in slot 1 with alpha 255.
  EXPECT_EQ(pixelAt(back, 300, 470), sv1(300, 470));
  EXPECT_EQ(pixelAt(back, 21, 9), sv2(21, 9));
  int sx, sy;
  slotPosition(2, &sx, &sy);
  EXPECT_EQ(pixelAt(back, sx, sy), 0xFFFFE000u);
  slotPosition(3, &sx, &sy);
  EXPECT_EQ(pixelAt(back, sx + 104 + 5, sy + 4 + 5), 0xFFFF2020u);
  slotPosition(0, &sx, &sy);
  EXPECT_EQ(pixelAt(back, sx + 100, sy + 40), 0xFF000000u);  // thumbnail pixel (0, 0)
  EXPECT_EQ(pixelAt(back, sx + 107, sy + 45), 0xFF000000u | (uint32_t)(56 * 4) << 16 | (uint32_t)(40 * 5));
  EXPECT_EQ(compareGolden("save_screen_save_view", back), "");

  // Load view in delete mode, the pointer on a used slot.
  closeSaveScreen();
  ASSERT_EQ(openSaveScreen(0, true), 0);
  clickAt(561, 381);
  slotCentre(3, &x, &y);
  hoverAt(x, y);
  gEngine.frameCounter = 8;  // the blinking delete button is shown
  platClearBackBuffer();
  saveScreenDraw();
  EXPECT_EQ(pixelAt(back, 300, 470), ld1(300, 470));
  // No "on" picture in the load view: the "2" picture at alpha 150 over the base.
  uint32_t want = 0xFF000000u;
  for (int shift : {0, 8, 16})
    want |= (uint32_t)platBlendChannel((ld2(561, 381) >> shift) & 0xFF, (ld1(561, 381) >> shift) & 0xFF, 150) << shift;
  EXPECT_EQ(pixelAt(back, 561, 381), want);
  EXPECT_EQ(compareGolden("save_screen_load_view_delete", back), "");
}

TEST_F(SaveScreenTest, LayoutValuesAreGameData) {
  // Huge or negative sizes give no thumbnail, and a screen with more slots than exist opens.
  struct Case { int thumbW, thumbH, columns, rows, pages, slotW, slotH; size_t fileSize; };
  for (Case c : {Case{5000, 6, 255, 255, 255, 32767, 32767, 100018}, Case{-8, 6, 1, 1, 1, 0, 0, 100018},
                 Case{8, 6, 3, 1, 200, -5, 10, 100018 + 8 * 6 * 4}}) {
    int* v = gConfig.values;
    v[127] = c.thumbW, v[128] = c.thumbH, v[178] = c.columns, v[179] = c.rows, v[180] = c.pages;
    v[113] = c.slotW, v[114] = c.slotH;
    ASSERT_EQ(saveGame(1), 0);
    EXPECT_EQ(slotBytes(1).size(), c.fileSize);
    EXPECT_LE(slotTotal(), 200);
    ASSERT_EQ(openSaveScreen(0, true), 0);
    hoverAt(25, 45);
    saveScreenClick(1);
    platClearBackBuffer();
    saveScreenDraw();
    closeSaveScreen();
    EXPECT_EQ(loadGame(1), 0);
    gPendingLoad.pending = false;
  }
}

// The choice screen saves on the auto-save page when its choices appear; that save loads back
// onto the same choice, which does not save again.
TEST_F(SaveScreenTest, AChoiceSavesOnTheAutoSavePageAndItsLoadOffersTheChoiceAgain) {
  closeArchives();
  writeStartArchive(game.path, "!V1=5\n@SELECT\n{\n<a\n!V2=1\n<b\n!V2=2\n}\n@END\n");
  openArchives();
  resetInterpreter();
  ASSERT_EQ(openScript("_start", 0), 0);
  auto runToChoice = [] {
    for (int k = 0; k < 100 && gEngine.gameMode == 1; ++k) {
      finishLoadedGame();
      stepScript();
      if (gEngine.movieState == 2) {
        cutTransitionShort();
        gEngine.movieState = 0;
      }
    }
  };
  runToChoice();
  ASSERT_EQ(gEngine.gameMode, 2) << "the choice is shown";
  EXPECT_EQ(markerOf(91), 5);
  endChoice();
  gEngine.gameMode = 1;
  gVars.V[1] = 0;
  ASSERT_EQ(loadGame(91), 0);
  runToChoice();
  EXPECT_EQ(gEngine.gameMode, 2);
  EXPECT_EQ(gVars.V[1], 5);
  EXPECT_EQ(markerOf(92), -1) << "the loaded choice saves nothing";
}
