// The confirmation panel: button rectangles, the notice's fade, the opening, picture messages,
// the made box without "sys_panel", name entry, the save screen's questions answered by clicks
// and the title panel's return.
#include "base/options.h"
#include "base/setting_vars.h"
#include "core/input.h"
#include "support/golden.h"
#include "system/save_slots_fixture.h"

// The platform's text field keys (Enter, Escape), as the backends hand them over.
void textInputKey(int scanCode);

namespace {

// kBack is written the way pixelAt() returns a pixel, with the alpha in the top byte, so a spot
// the panel did not cover compares equal to it. drawOnBackground() masks the alpha off for the
// fill.
constexpr uint32_t kBody = 0xFF2040A0, kBack = 0xFF306090;

// Panel state lives in globals (gPanel, gEngine), so it is reset on both sides of a test. The
// reset comes after the base set-up and before the base tear-down, while what SlotFixture provides
// still stands.
struct PanelTest : SlotFixture {
  void SetUp() override {
    SlotFixture::SetUp();
    resetPanel();
    // Inside its border the shaded body has no white, so white text can be found by colour alone,
    // as the test of centred lines does.
    setSysVar(kSysTextColour, 0xFFFFFF);
  }
  void TearDown() override {
    resetPanel();
    SlotFixture::TearDown();
  }
  // The body 200 x 100 shaded by row, so that a stretch shows; buttons in plain colours.
  void panelPictures(bool withYes = true) {
    // Inside a white border of 2 pixels the red channel is twice the row: row 90 gives 0xFFB440A0.
    // The largest inner row, 97, gives 194 and still fits the channel.
    picture("SYS_PANEL", 200, 100, [](int x, int y) {
      return (x < 2 || y < 2 || x > 197 || y > 97) ? 0xFFFFFFFFu : 0xFF000000u | (uint32_t)(y * 2) << 16 | 0x40A0u;
    });
    if (withYes) {
      // Picture 1 of a button is its plain look and picture 2 the one under the pointer. Yes, no
      // and OK differ in size, so a rectangle computed from the wrong picture shows up in the
      // layout checks.
      picture("SYS_PANEL_Y1", 40, 16, [](int, int) { return 0xFF00C000u; });
      picture("SYS_PANEL_Y2", 40, 16, [](int, int) { return 0xFFC0C000u; });
    }
    picture("SYS_PANEL_N1", 36, 20, [](int, int) { return 0xFFC00000u; });
    picture("SYS_PANEL_N2", 36, 20, [](int, int) { return 0xFFC000C0u; });
    picture("SYS_PANEL_O1", 30, 18, [](int, int) { return 0xFF0000C0u; });
    picture("SYS_PANEL_O2", 30, 18, [](int, int) { return 0xFF00C0C0u; });
  }
  // The position has to be stored before onMove(), which takes no coordinates of its own.
  void pointAt(int x, int y) {
    gEngine.mouseX = x;
    gEngine.mouseY = y;
    onMove();
  }
  // The rectangle is read from gPanel, so a panel must be open. Pointing comes first because the
  // press carries no position.
  void clickYes() {
    pointAt(gPanel.yesX + 2, gPanel.yesY + 2);
    onPress(1);
  }
  // Kinds 1 and 10 keep their single OK button in the same no rectangle, so this click also
  // answers those.
  void clickNo() {
    pointAt(gPanel.noX + 2, gPanel.noY + 2);
    onPress(1);
  }
  static void drawOnBackground() {
    // The blend alpha is lasting state that an earlier panelDraw() may have lowered. Without full
    // alpha here the fill would mix with the previous frame and the exact colour checks would
    // fail.
    platSetBlendAlpha(255);
    platDrawBox(0, 0, 640, 480, kBack & 0xFFFFFF, true);
    panelDraw();
  }
  // Steps without drawing. Eight steps take a question through its opening: seven stretch the body
  // and the eighth brings the buttons.
  static void frames(int n) {
    for (int i = 0; i < n; ++i) panelStep();
  }
};

void renderText(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    int code = 0;
    int len = nextCharacter(text, i, &code);
    // A length of zero or less would leave i where it is and loop for ever, so the walk ends
    // there.
    if (len <= 0) break;
    renderGlyph(code, 0);
    i += len;
  }
}

uint32_t pixelAt(int picture, int x, int y) {
  int w = 0;
  platPictureSize(picture, &w, nullptr);
  // Pixels lie in memory as blue, green, red, alpha, four bytes each and rows without gaps. The
  // result is 0xAARRGGBB. Coordinates are not checked, so callers must stay inside the picture.
  const uint8_t* p = platPicturePixels(picture) + ((size_t)y * w + x) * 4;
  return (uint32_t)p[3] << 24 | p[2] << 16 | p[1] << 8 | p[0];
}

// A source over a destination at weight w, channel by channel, as the blend is defined.
uint32_t blend(uint32_t s, uint32_t d, int w) {
  uint32_t out = 0xFF000000u;
  for (int shift : {0, 8, 16}) {
    int a = (s >> shift) & 0xFF, b = (d >> shift) & 0xFF;
    // Adding 127 rounds to the nearest value. Red 180 over 48 at weight 32 is (5760 + 10704 + 127)
    // / 255 = 65; weight 255 gives the source back exactly.
    out |= (uint32_t)((a * w + b * (255 - w) + 127) / 255) << shift;
  }
  return out;
}

// Must stay the same formula as the body in panelPictures(). It holds for rows 2 to 97 inside the
// side borders, where neither text nor a button lies.
uint32_t bodyAt(int y) { return 0xFF000000u | (uint32_t)(y * 2) << 16 | 0x40A0u; }

}  // namespace

TEST_F(PanelTest, ButtonRectanglesFollowTheFormulas) {
  panelPictures();
  int* v = gConfig.values;
  // Offsets of the yes button (x, y), then of the no button. All four differ and the signs are
  // mixed, so a swapped or dropped offset cannot pass.
  v[197] = 3, v[198] = -2, v[199] = -4, v[200] = 5;
  const int px = (640 - 200) / 2, py = (480 - 100) / 2;
  // With the panel at (220, 190) this gives yesX = 220 + 50 - 20 + 3 = 253 and yesY = 290 - 16 -
  // 16 - 2 = 256.
  const int yesX = px + 200 / 4 - 40 / 2 + 3, yesY = py + 100 - 16 - 16 - 2;
  struct Case { int kind, noWidth, noHeight; };
  // Kinds 2 and 4 take the size of the no picture, 36 x 20; kinds 1 and 10 that of the OK picture,
  // 30 x 18.
  for (Case c : {Case{2, 36, 20}, Case{4, 36, 20}, Case{1, 30, 18}, Case{10, 30, 18}}) {
    openPanel("?", c.kind);
    EXPECT_EQ(gEngine.panelKind, c.kind);
    EXPECT_EQ(gPanel.x, px);
    EXPECT_EQ(gPanel.y, py);
    int noX = px + 3 * 200 / 4 - c.noWidth / 2 - 4, noY = py + 100 - c.noHeight - 16 + 5;
    // The one button of kind 10 sits halfway between the two usual places, each coordinate rounded
    // down: from (253, 256) and (351, 261) to (302, 258).
    if (c.kind == 10) {
      noX = (yesX + noX) / 2;
      noY = (yesY + noY) / 2;
    }
    EXPECT_EQ(gPanel.yesX, yesX) << c.kind;
    EXPECT_EQ(gPanel.yesY, yesY) << c.kind;
    EXPECT_EQ(gPanel.noX, noX) << c.kind;
    EXPECT_EQ(gPanel.noY, noY) << c.kind;
    EXPECT_EQ(gPanel.noWidth, c.noWidth) << c.kind;
    closePanel();
  }
  // Without yes pictures the yes button takes the OK button's size.
  resetImageCaches();
  ::remove(game.file("zl_pg/SYS_PANEL_Y1.png").c_str());
  openPanel("?", 2);
  EXPECT_EQ(gPanel.yesWidth, 30);
  // The centre stays a quarter of the way across, so the narrower button starts further right: 220
  // + 50 - 15 + 3 = 258 instead of 253.
  EXPECT_EQ(gPanel.yesX, px + 50 - 15 + 3);
  // G60 puts the pointer 1 pixel inside the yes button.
  closePanel();
  setSettingVar(kSetPointerToChoice, 1);
  openPanel("?", 2);
  int mx = 0, my = 0;
  platPointer(&mx, &my);
  EXPECT_EQ(mx, gPanel.yesX + 1);
  EXPECT_EQ(my, gPanel.yesY + 1);
}

TEST_F(PanelTest, WithoutSysPanelAMadeBoxOf400By160AsksTheQuestion) {
  testing::internal::CaptureStderr();
  // Logging is on just around the opening, so the captured text is what openPanel() reports about
  // the absent picture.
  gOptions.logScriptErrors = true;
  openPanel("?", 2);
  gOptions.logScriptErrors = false;
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("sys_panel"), std::string::npos) << err;
  EXPECT_EQ(gPanel.width, 400);
  EXPECT_EQ(gPanel.height, 160);
  EXPECT_GE(gPanel.body, 0);
  EXPECT_EQ(gEngine.panelKind, 2);
  // Without button pictures the buttons are made boxes too, and both answers can be given.
  EXPECT_EQ(gPanel.yesWidth, 96);
  EXPECT_EQ(gPanel.yesHeight, 36);
  EXPECT_EQ(gPanel.noWidth, 96);
  EXPECT_GE(gPanel.yes[0], 0);
  EXPECT_GE(gPanel.no[0], 0);
  // Button 2 closes the question without a yes, and it works even before the first step of the
  // opening.
  onPress(2);
  EXPECT_EQ(gEngine.panelKind, 0);
  openPanel("?", 2);
  frames(8);
  clickYes();
  EXPECT_EQ(gEngine.quitRequested, 1);
}

TEST_F(PanelTest, TheQuickSavedNoticeFadesInHoldsFadesOutAndCloses) {
  panelPictures();
  // The text's glyphs are rendered ahead of the opening, so they are there for the golden frames.
  renderText(sj("Ｑセーブしました"));
  openPanel(sj("Ｑセーブしました"), 6);
  const int back = platBackBuffer();
  const int px = gPanel.x, py = gPanel.y;
  for (int t = 1; t <= 31; ++t) {
    panelStep();
    ASSERT_EQ(gEngine.panelKind, 6) << t;
    drawOnBackground();
    // Seven steps rise from 32 to 224, steps 8 to 23 hold 255, and from step 24 the alpha falls
    // from 255 by 32 a step to 31 at step 31. The next step closes the notice.
    const int alpha = t <= 7 ? 32 * t : t <= 23 ? 255 : 1023 - 32 * t;
    // A body pixel away from the text, against the blend worked out here.
    EXPECT_EQ(pixelAt(back, px + 10, py + 90), blend(bodyAt(90), kBack, alpha)) << t;
    // One golden frame from each phase, at alpha 128, 255 and 127.
    if (t == 4 || t == 16 || t == 28) {
      EXPECT_EQ(compareGolden("panel_notice_" + std::to_string(t), back), "") << t;
    }
  }
  panelStep();
  EXPECT_EQ(gEngine.panelKind, 0);
  EXPECT_EQ(gPanel.body, -1);
}

TEST_F(PanelTest, TheOpeningStretchesTheBodyAboutItsCentre) {
  panelPictures();
  renderText(sj("上書きしますか？"));
  openPanel(sj("上書きしますか？"), 4);
  const int back = platBackBuffer();
  const int px = gPanel.x, py = gPanel.y, centre = py + 50;
  for (int step = 1; step <= 7; ++step) {
    panelStep();
    ASSERT_EQ(gPanel.animation, 1);
    drawOnBackground();
    // Half the visible height, rounded down: 6 at step 1, 43 at step 7. The body covers rows
    // centre - half to centre + half - 1, so at step 1 rows 234 to 245 are drawn while 233 and 246
    // still show the background.
    const int half = step * 100 / 16;
    EXPECT_EQ(pixelAt(back, px + 100, centre - half - 1), kBack) << step;
    EXPECT_EQ(pixelAt(back, px + 100, centre + half), kBack) << step;
    EXPECT_NE(pixelAt(back, px + 100, centre - half), kBack) << step;
    EXPECT_EQ(pixelAt(back, gPanel.yesX + 1, gPanel.yesY + 1) == 0xFF00C000u, false) << "no buttons yet";
    if (step == 1 || step == 4 || step == 7) {
      EXPECT_EQ(compareGolden("panel_opening_" + std::to_string(step), back), "") << step;
    }
  }
  // The eighth step would reach half = 50, the full height, so the stretch ends here and the
  // buttons appear.
  panelStep();
  EXPECT_EQ(gPanel.animation, 0);
  drawOnBackground();
  EXPECT_EQ(pixelAt(back, px + 10, py + 90), bodyAt(90));
  EXPECT_EQ(pixelAt(back, gPanel.yesX + 1, gPanel.yesY + 1), 0xFF00C000u);
  EXPECT_EQ(pixelAt(back, gPanel.noX + 1, gPanel.noY + 1), 0xFFC00000u);
  pointAt(gPanel.noX + 1, gPanel.noY + 1);
  drawOnBackground();
  EXPECT_EQ(pixelAt(back, gPanel.noX + 1, gPanel.noY + 1), 0xFFC000C0u);  // the hover picture
  EXPECT_EQ(compareGolden("panel_question", back), "");
}

TEST_F(PanelTest, TextLinesAreCentredAboutTheConfiguredTop) {
  panelPictures();
  // Full-width blocks: every pixel of a glyph cell's ink lies inside its cell.
  const std::string line1 = sj("■■"), line2 = sj("■■■■");
  renderText(line1);
  gConfig.values[203] = 40;
  openPanel(line1 + "\n" + line2, 4);
  frames(8);
  const int back = platBackBuffer();
  drawOnBackground();
  // Lines of 4 and 8 bytes at size 12: x = (200 - 24) / 2 and (200 - 48) / 2; y = 32i + 40 - 32 + 16.
  auto inkIn = [&](int x1, int y1, int x2, int y2) {
    // The rectangle is in panel coordinates, with x2 and y2 left out. Text is recognised by pure
    // white, so the areas expected to be empty start at x = 3, clear of the white border.
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x)
        if ((pixelAt(back, gPanel.x + x, gPanel.y + y) & 0xFFFFFF) == 0xFFFFFF) return true;
    return false;
  };
  EXPECT_TRUE(inkIn(88, 24, 88 + 24, 24 + 24));
  EXPECT_FALSE(inkIn(3, 24, 80, 48));
  EXPECT_TRUE(inkIn(76, 56, 76 + 48, 56 + 24));
  EXPECT_FALSE(inkIn(3, 56, 70, 80));
  EXPECT_FALSE(inkIn(3, 10, 197, 23));
}

TEST_F(PanelTest, APictureMessageSitsAtConfirmGra) {
  panelPictures();
  picture("PMSG", 50, 20, [](int, int) { return 0xFFE0E0E0u; });
  gSystemDefinitions.pictureMessageX = 100;
  gSystemDefinitions.pictureMessageY = 30;
  const int back = platBackBuffer();
  for (int centred : {0, 1}) {
    gSystemDefinitions.pictureMessageCentred = centred;
    openPanel(">PMSG", 7);
    frames(8);
    drawOnBackground();
    // Centring moves the picture left by half its width of 50 and leaves the y position alone. The
    // checks one pixel outside either edge prove the exact width.
    const int x = gPanel.x + 100 - (centred ? 25 : 0), y = gPanel.y + 30;
    EXPECT_EQ(pixelAt(back, x, y), 0xFFE0E0E0u) << centred;
    EXPECT_EQ(pixelAt(back, x + 49, y + 19), 0xFFE0E0E0u) << centred;
    EXPECT_EQ(pixelAt(back, x - 1, y), bodyAt(30)) << centred;
    EXPECT_EQ(pixelAt(back, x + 50, y), bodyAt(30)) << centred;
    if (centred) {
      EXPECT_EQ(compareGolden("panel_picture_message", back), "");
    }
    closePanel();
  }
  // The notice draws its picture at the same place.
  gSystemDefinitions.pictureMessageCentred = 0;
  openPanel(">PMSG", 6);
  // Ten steps lie in the notice's hold phase, where alpha is 255, so the picture's colour arrives
  // unmixed.
  frames(10);
  drawOnBackground();
  EXPECT_EQ(pixelAt(back, gPanel.x + 100, gPanel.y + 30), 0xFFE0E0E0u);
}

TEST_F(PanelTest, YesBlinksAndClosesAfterTwentyFramesNoClosesAtOnce) {
  panelPictures();
  openPanel("?", 9);
  frames(8);
  clickNo();
  EXPECT_EQ(gEngine.panelKind, 0);
  openPanel("?", 10);
  frames(8);
  clickYes();  // kind 10 has no yes button: its one button is at the middle
  EXPECT_EQ(gEngine.panelKind, 10);
  clickNo();
  EXPECT_EQ(gEngine.panelKind, 0);

  openPanel("?", 8);
  frames(8);
  clickYes();
  EXPECT_EQ(gPanel.animation, 2);
  // The action can be taken as soon as yes is pressed, while the panel is still blinking.
  EXPECT_EQ(takePanelAction(), kPanelEndRecollection);
  const int back = platBackBuffer();
  for (int t = 1; t < 20; ++t) {
    onPress(2);  // presses while closing change nothing
    panelStep();
    ASSERT_EQ(gEngine.panelKind, 8) << t;
    drawOnBackground();
    // Bit 2 of the step count hides the button: shown for steps 1 to 3, hidden for 4 to 7, shown
    // again for 8 to 11, and so on. The picture is the hover one because the pointer still rests
    // on the button.
    const bool shown = (t & 4) == 0;
    EXPECT_EQ(pixelAt(back, gPanel.yesX + 1, gPanel.yesY + 1) == 0xFFC0C000u, shown) << t;
  }
  panelStep();
  EXPECT_EQ(gEngine.panelKind, 0);
  EXPECT_EQ(takePanelMenuRefresh(), 0);
}

TEST_F(PanelTest, NameEntryAcceptsDoubleByteNamesOnly) {
  panelPictures();
  for (int n = 0; n < 4; ++n) {
    gConfig.defaultNames[n] = sj(n == 0 ? "太郎" : n == 1 ? "花子" : n == 2 ? "次郎" : "三郎");
    setNameSlot(n, gConfig.defaultNames[n]);
  }
  // The fallback "-" stands for an entry that was not written, which an empty string could not be
  // told from.
  auto stored = [&](int n) {
    return platSettingsGetText(userSettingsKey(), gConfig.registrySection, "NAME" + std::to_string(n), "-");
  };
  enum How { kOk, kEnter, kCancel };
  struct Case {
    const char* typed;
    How how;
    bool closes;
    const char* name;  // entry 1 afterwards
    int s6;
  };
  // A single-byte character anywhere refuses the name and keeps the panel open, whether confirmed
  // by click or by Enter. An empty name and Escape both close it with the old name and without the
  // changed mark.
  const Case cases[] = {
      {"桜", kOk, true, "桜", 1},
      {"桜子ちゃん", kEnter, true, "桜子ちゃん", 1},
      {"桜a", kOk, false, "花子", 0},
      {"A", kEnter, false, "花子", 0},
      {"", kOk, true, "花子", 0},
      {"桜", kCancel, true, "花子", 0},
  };
  for (const Case& c : cases) {
    setNameSlot(1, gConfig.defaultNames[1]);
    setSysVar(kSysNamesChanged, 0);
    platSettingsSetText(userSettingsKey(), gConfig.registrySection, "NAME1", "-");
    platSettingsSetText(userSettingsKey(), gConfig.registrySection, "NAME2", "-");
    openNameEntry("", 1);
    ASSERT_EQ(gEngine.panelKind, 1);
    EXPECT_EQ(lastPanelMessage(), sj("名前を変更しますか？"));
    platTextInputSetText(gPanel.input, sj(c.typed));
    if (c.how == kOk) {
      clickNo();  // the OK button stands at the no position
    } else {
      // A key goes to the text field, and the panel acts on it in its next step. The click on OK
      // needs no step.
      textInputKey(c.how == kEnter ? KEY_RETURN : KEY_ESCAPE);
      panelStep();
    }
    EXPECT_EQ(gEngine.panelKind == 0, c.closes) << c.typed;
    EXPECT_EQ(nameSlot(1), sj(c.name)) << c.typed;
    EXPECT_EQ(sysVar(kSysNamesChanged), c.s6) << c.typed;
    if (c.closes) {
      // Settings entries count from 1 while name slots count from 0, so slot 1 is NAME2. Closing
      // writes the chosen entry and the ones after it, even when the name did not change.
      EXPECT_EQ(stored(2), sj(c.name)) << c.typed;
      EXPECT_EQ(stored(3), sj("次郎")) << c.typed;
      EXPECT_EQ(stored(1), "-") << "entries before the chosen one stay";
    } else {
      EXPECT_EQ(stored(2), "-") << c.typed;
      EXPECT_EQ(platTextInputState(gPanel.input), 0) << "the input stays open";
    }
    // A refused name leaves the panel open; it must go before the next case opens its own.
    closePanel();
  }
  // Entries beyond the four names are not the player's.
  openNameEntry("", 9);
  EXPECT_EQ(gEngine.panelKind, 0);
}

TEST_F(PanelTest, TheSaveScreensQuestionsAreAnsweredByClicks) {
  panelPictures();
  // Takes the position in the list, counted from 0, while the file functions count from 1:
  // slotClick(0) is save 1.
  auto slotClick = [&](int i) {
    int x, y;
    slotPosition(i, &x, &y);
    gEngine.mouseX = x + 60;
    gEngine.mouseY = y + 30;
    onMove();
    onPress(1);
  };
  ASSERT_EQ(saveMarked(1, 1), 0);
  ASSERT_EQ(openSaveScreen(1, true), 0);
  ASSERT_EQ(gEngine.systemScreen, 5);
  // The live value now differs from the saved marker 1, so the marker tells whether the file was
  // overwritten.
  gVars.V[1] = 2;
  slotClick(0);
  ASSERT_EQ(gEngine.panelKind, 4);
  clickNo();
  EXPECT_EQ(gEngine.panelKind, 0);
  EXPECT_EQ(markerOf(1), 1);
  slotClick(0);
  ASSERT_EQ(gEngine.panelKind, 4);
  clickYes();
  // The file is written at the press itself; the following 20 steps just let the yes button finish
  // blinking.
  EXPECT_EQ(markerOf(1), 2);
  frames(20);
  EXPECT_EQ(gEngine.panelKind, 0);

  // Delete mode, then yes.
  gEngine.mouseX = 561, gEngine.mouseY = 381;
  onMove();
  onPress(1);
  ASSERT_EQ(gSaveScreen.mode, 1);
  slotClick(0);
  ASSERT_EQ(gEngine.panelKind, 5);
  clickYes();
  EXPECT_FALSE(fileExists(slotDisk(1)));
  frames(20);

  // The load: yes restores the saved game and closes the screen.
  ASSERT_EQ(saveMarked(2, 7), 0);
  closeSaveScreen();
  // A first argument of 0 opens the screen for loading, so a click on a slot asks question 7
  // instead of 4.
  ASSERT_EQ(openSaveScreen(0, true), 0);
  gVars.V[1] = 9;
  slotClick(1);
  ASSERT_EQ(gEngine.panelKind, 7);
  clickYes();
  EXPECT_EQ(gVars.V[1], 7);
  EXPECT_EQ(gEngine.systemScreen, 0);
}

TEST_F(PanelTest, TheTitlePanelsYesGoesBackToStitle) {
  panelPictures();
  setSysVar(kSysPlayMode, 1);
  setSysVar(kSysSaveControl, 0);
  askConfirmation(3);
  ASSERT_EQ(gEngine.panelKind, 3);
  EXPECT_EQ(lastPanelMessage(), sj("タイトルへ戻りますか？"));
  frames(8);
  clickYes();
  // The press just marks the panel. The return to the title happens in settlePanelAndMenus(),
  // which is why the error log is captured around that call.
  EXPECT_EQ(gPanel.animation, 3);
  testing::internal::CaptureStderr();
  gOptions.logScriptErrors = true;
  settlePanelAndMenus();
  gOptions.logScriptErrors = false;
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(sysVar(kSysSaveControl), 2);
  EXPECT_EQ(sysVar(kSysPlayMode), 0);
  EXPECT_EQ(titleMode(), 1);
  EXPECT_EQ(gBackground.name, "S000");
  EXPECT_NE(err.find("stitle"), std::string::npos) << err;  // this game has no title script
  // In title mode 2 the question is not asked.
  closePanel();
  setSysVar(kSysPlayMode, 1);
  gScript.titleMode = 2;
  confirmOrLeave(3);
  EXPECT_EQ(gEngine.panelKind, 0);
  EXPECT_EQ(sysVar(kSysPlayMode), 0);
  EXPECT_EQ(titleMode(), 1);
}

TEST_F(PanelTest, ExitLeavesTheLoop) {
  panelPictures();
  askConfirmation(2);
  EXPECT_EQ(lastPanelMessage(), sj("ゲームを終了しますか？"));
  frames(8);
  clickYes();
  EXPECT_EQ(gEngine.quitRequested, 1);
}

TEST_F(PanelTest, GoldenFrameOfTheNameEntry) {
  panelPictures();
  renderText(sj("名前を変更しますか？桜子"));
  gConfig.defaultNames[0] = sj("太郎");
  openNameEntry("", 0);
  platTextInputSetText(gPanel.input, sj("桜子"));
  // One step is enough here: name entry shows its button at once, without the seven stretching
  // steps of a question.
  panelStep();
  const int back = platBackBuffer();
  drawOnBackground();
  // The OK button at the no position, no yes button, the typed name at (x + 80, y + 3h / 4 - 20).
  EXPECT_EQ(pixelAt(back, gPanel.noX + 1, gPanel.noY + 1), 0xFF0000C0u);
  EXPECT_EQ(pixelAt(back, gPanel.yesX + 1, gPanel.yesY + 1), bodyAt(gPanel.yesY + 1 - gPanel.y));
  EXPECT_EQ(compareGolden("panel_name_entry", back), "");
}
