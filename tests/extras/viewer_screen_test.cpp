// The viewer screen: pages, the hit test, the presses, the gallery display, the music controls
// and golden frames of each page.
#include "core/input.h"
#include "extras/viewer_fixture.h"
#include "support/golden.h"
#include "system/side_menu.h"
#include "system/system_definitions.h"

namespace {

struct ViewerScreenTest : ViewerFixture {
  void SetUp() override {
    ViewerFixture::SetUp();
    gSets.spriteSets = {"#CG_SET", "CG_SET_BASE", "CG_SET_PART,200,150", "#END"};
    gSets.spriteNames = {"#CG_SET"};
    writeGame();
  }
  void TearDown() override {
    resetMenus();
    gSystemDefinitions = SystemDefinitions();
    ViewerFixture::TearDown();
  }
};

// A colour drawn opaque into a picture: the in-memory blend gives (c * 255) >> 8 a channel.
uint32_t opaque(uint32_t c) {
  uint32_t out = c & 0xFF000000u;
  for (int sh : {0, 8, 16}) out |= (((c >> sh) & 255) * 255 >> 8) << sh;
  return out;
}

// The centre of slot k of the fixture's gallery page.
void slotCentre(int k, int* x, int* y) {
  static const int xs[] = {0, 20, 140, 260, 380};
  *x = xs[k] + 50;
  *y = 40 + 37;
}

}  // namespace

TEST_F(ViewerScreenTest, AViewerWithoutItsHeaderDoesNotOpen) {
  EXPECT_FALSE(open(7));
  EXPECT_FALSE(gViewer.open);
  EXPECT_EQ(gEngine.gameMode, 1);
  EXPECT_TRUE(open(1));
  EXPECT_EQ(gEngine.gameMode, 5);
}

TEST_F(ViewerScreenTest, AnAllUnseenEntryShowsThePlateAndCannotBeChosen) {
  reportPictureSeen("CG_B1");  // entry 2 (LOOP makes it whole)
  ASSERT_TRUE(open(1));
  int x, y;
  slotCentre(1, &x, &y);
  EXPECT_EQ(viewerHitTest(x, y), 0);
  EXPECT_EQ(pixelOf(gViewer.base, x, y), opaque(0xFF505050u));  // PLATE
  clickAt(x, y);
  EXPECT_FALSE(gViewer.display.on);
  slotCentre(2, &x, &y);
  EXPECT_EQ(viewerHitTest(x, y), 2);
  EXPECT_EQ(pixelOf(gViewer.base, x, y), opaque(0xFF600080u));  // THM_B
}

TEST_F(ViewerScreenTest, APartlySeenSlotAlsoGetsPlate2AndCounters) {
  std::vector<std::string> l = view;
  for (std::string& s : l)
    if (s == "LOOP:1") s = "LOOP:0";
  reportPictureSeen("CG_C1");
  ASSERT_TRUE(openViewer(1, l, ""));
  // Slot 3 partly seen: THM_C under the PLATE2 band, the counter "1/3" in grey, ending at x + 96.
  EXPECT_EQ(pixelOf(gViewer.base, 300, 45), opaque(0xFFFF8000u));
  EXPECT_EQ(pixelOf(gViewer.base, 300, 60), opaque(0xFF900080u));
  EXPECT_EQ(pixelOf(gViewer.base, 355, 70), 0xFF203040u);  // the base beside the smaller thumbnail
  bool grey = false, white = false;
  for (int yy = 100; yy < 116; ++yy)
    for (int xx = 260 + 96 - 24; xx < 260 + 96; ++xx) {
      uint32_t p = pixelOf(gViewer.base, xx, yy) & 0xFFFFFF;
      grey |= p == 0xC0C0C0;
      white |= p == 0xFFFFFF;
    }
  EXPECT_TRUE(grey);
  EXPECT_FALSE(white);
  // The percentage picture for 1 of 10 seen: percent010 at PER_POS.
  EXPECT_EQ(pixelOf(gViewer.base, 25, 445), opaque(0xFF001400u));
}

TEST_F(ViewerScreenTest, TheRightButtonLeavesTheDisplayThenClosesTheViewer) {
  reportPictureSeen("CG_A1");
  ASSERT_TRUE(open(1));
  int x, y;
  slotCentre(1, &x, &y);
  clickAt(x, y);
  ASSERT_TRUE(gViewer.display.on);
  EXPECT_EQ(gViewer.display.field, 0);
  EXPECT_EQ(clickAt(x, y, 2).kind, ViewerRequest::None);
  EXPECT_FALSE(gViewer.display.on);
  EXPECT_TRUE(gViewer.open);
  EXPECT_EQ(clickAt(x, y, 2).kind, ViewerRequest::Closed);
  EXPECT_FALSE(gViewer.open);
  EXPECT_EQ(gEngine.gameMode, 1);
  EXPECT_EQ(sysVar(kSysSaveControl), 2);
  EXPECT_EQ(gBackground.name, "S000");
}

TEST_F(ViewerScreenTest, TheDisplayWalksSeenPicturesAndLoops) {
  std::vector<std::string> l = view;
  for (std::string& s : l)
    if (s == "LOOP:1") s = "LOOP:0";
  // Entry 3: CG_C1, CG_C2, CG_C3 with only the first and last seen.
  setSeenFlag(4, true);
  setSeenFlag(6, true);
  ASSERT_TRUE(openViewer(1, l, ""));
  int x, y;
  slotCentre(3, &x, &y);
  clickAt(x, y);
  EXPECT_EQ(gViewer.display.field, 0);
  clickAt(x, y);
  EXPECT_EQ(gViewer.display.field, 2);  // CG_C2 unseen: skipped
  clickAt(x, y);
  EXPECT_FALSE(gViewer.display.on);     // past the last field: the display ends
  // With LOOP the walk starts again at the first picture.
  gViewer.def.loop = true;
  clickAt(x, y);
  clickAt(x, y);
  clickAt(x, y);
  EXPECT_TRUE(gViewer.display.on);
  EXPECT_EQ(gViewer.display.field, 0);
}

TEST_F(ViewerScreenTest, AHashPictureIsCompositedFromItsSpriteSet) {
  setSeenFlag(2, true);
  setSeenFlag(3, true);
  ASSERT_TRUE(open(1));
  int x, y;
  slotCentre(2, &x, &y);
  clickAt(x, y);  // CG_B1, a pan picture
  clickAt(x, y);  // starts the pan
  EXPECT_TRUE(gViewer.display.panning);
  clickAt(x, y);  // the next picture: #CG_SET
  ASSERT_EQ(gViewer.display.field, 1);
  EXPECT_EQ(pixelOf(gViewer.display.picture, 10, 10), 0xFF0000A0u);
  EXPECT_EQ(pixelOf(gViewer.display.picture, 250, 200), opaque(0xFFFFFF00u));
}

TEST_F(ViewerScreenTest, PanSpeedFollowsThePointerDistanceFromTheCentre) {
  setSeenFlag(2, true);
  ASSERT_TRUE(open(1));
  int x, y;
  slotCentre(2, &x, &y);
  clickAt(x, y);
  const GalleryDisplay& g = gViewer.display;
  EXPECT_EQ(g.viewY, 480);  // "↑": from the bottom end
  clickAt(x, y);            // the pan starts; the pointer 50 pixels above the centre
  EXPECT_EQ(gEngine.mouseY, 240 - 50);
  struct Case { int d, step; } cases[] = {{0, 0}, {-29, 0}, {-30, -2}, {-49, -2}, {-50, -4}, {-70, -8},
                                          {-90, -16}, {-110, -32}, {-200, -32}, {30, 2}, {110, 32}};
  for (const Case& c : cases) {
    gViewer.display.viewY = 200;
    gEngine.mouseY = 240 + c.d;
    galleryDisplayFrame();
    EXPECT_EQ(g.viewY, 200 + c.step) << c.d;
  }
  // The view stops at the picture's edges.
  gViewer.display.viewY = 10;
  gEngine.mouseY = 0;
  galleryDisplayFrame();
  EXPECT_EQ(g.viewY, 0);
  gViewer.display.viewY = 470;
  gEngine.mouseY = 479;
  galleryDisplayFrame();
  EXPECT_EQ(g.viewY, 480);
}

TEST_F(ViewerScreenTest, NextWrapsAndSetTabsAndViewerTabsAreHit) {
  ASSERT_TRUE(open(1));
  EXPECT_EQ(gViewer.set, 0);
  clickAt(580, 450);  // NEXT
  EXPECT_EQ(gViewer.set, 1);
  clickAt(580, 450);
  EXPECT_EQ(gViewer.set, 0);  // the last set wraps to the first
  clickAt(540, 450);          // PREV
  EXPECT_EQ(gViewer.set, 1);
  EXPECT_EQ(viewerHitTest(120, 10), 80);   // P1
  EXPECT_EQ(viewerHitTest(200, 10), 119);  // P40
  clickAt(120, 10);
  EXPECT_EQ(gViewer.set, 0);
  clickAt(200, 10);                        // set 40 of 2: nothing
  EXPECT_EQ(gViewer.set, 0);
  EXPECT_EQ(viewerHitTest(580, 10), 70);   // M0: viewer tab 0
  EXPECT_EQ(viewerHitTest(50, 10), 72);    // M2
  clickAt(50, 10);
  EXPECT_EQ(gViewer.number, 2);
  clickAt(580, 10);                        // viewer 0: the last one opened
  EXPECT_EQ(gViewer.number, 2);
  EXPECT_TRUE(gViewer.open);
  clickAt(20, 10);                         // M1
  EXPECT_EQ(gViewer.number, 1);
  EXPECT_EQ(gViewer.set, 0);               // the set is kept per viewer
}

TEST_F(ViewerScreenTest, ASlotHighlightFadesOutOverSixteenFrames) {
  reportPictureSeen("CG_A1");
  reportPictureSeen("CG_B1");
  ASSERT_TRUE(open(1));
  int x1, y1, x2, y2;
  slotCentre(1, &x1, &y1);
  slotCentre(2, &x2, &y2);
  hoverAt(x1, y1);
  frame();
  int back = platBackBuffer();
  // Full strength: the highlight picture at the slot (its thumbnail drawn in).
  EXPECT_EQ(pixelOf(back, x1, y1), pixelOf(gViewer.highlight, x1, y1));
  hoverAt(x2, y2);
  for (int k = 1; k <= 17; ++k) {
    frame();
    int strength = 255 - 16 * k;
    if (strength < 0) strength = 0;
    uint32_t hi = pixelOf(gViewer.highlight, x1 + 30, y1 + 30), lo = pixelOf(gViewer.base, x1 + 30, y1 + 30);
    uint32_t want = 0xFF000000u;
    for (int sh : {0, 8, 16}) want |= (uint32_t)platBlendChannel((hi >> sh) & 255, (lo >> sh) & 255, strength) << sh;
    uint32_t got = pixelOf(back, x1 + 30, y1 + 30);
    for (int sh : {0, 8, 16}) EXPECT_NEAR((int)((got >> sh) & 255), (int)((want >> sh) & 255), 1) << k;
  }
  // FADETYPE: the old slot goes out at once.
  gViewer.def.fadeType = 1;
  hoverAt(x1, y1);
  frame();
  hoverAt(x2, y2);
  frame();
  EXPECT_EQ(gViewer.strength[1], 0);
}

TEST_F(ViewerScreenTest, TheCaptionShowsTheEntryCountsAndPlaysTheHoverSound) {
  setSeenFlag(4, true);
  std::vector<std::string> l = view;
  for (std::string& s : l)
    if (s == "LOOP:1") s = "LOOP:0";
  ASSERT_TRUE(openViewer(1, l, ""));
  int x, y;
  slotCentre(3, &x, &y);
  hoverAt(x, y);
  EXPECT_EQ(gViewer.hovered, 3);
  int w = 0, h = 0;
  platPictureSize(gViewer.caption, &w, &h);
  EXPECT_EQ(w, 700);
  EXPECT_EQ(h, 40);
  bool drawn = false;
  for (int yy = 0; yy < 40; ++yy)
    for (int xx = 0; xx < 200; ++xx) drawn |= (pixelOf(gViewer.caption, xx, yy) >> 24) != 0;
  EXPECT_TRUE(drawn);
}

TEST_F(ViewerScreenTest, TheWheelIsTaken) {
  ASSERT_TRUE(open(1));
  gEngine.mouseX = 580;
  gEngine.mouseY = 450;
  viewerWheel();
  EXPECT_EQ(gViewer.set, 0);
  EXPECT_TRUE(gViewer.open);
}

TEST_F(ViewerScreenTest, TrackButtonsSkipLockedTracksAndGiveUpWhenAllAreLocked) {
  ASSERT_TRUE(open(2));  // a scene viewer with the shared TRACKS, tracks 2 and 3 locked
  struct Case { int current; int flags; int button; int want; } cases[] = {
      {1, 0, kBtnTrNext, 4},          // over 2 and 3
      {4, 0, kBtnTrNext, 1},          // wraps
      {1, 0, kBtnTrPrev, 4},          // back over the end
      {4, 0, kBtnTrPrev, 1},
      {1, 1 | 2, kBtnTrNext, 2},      // 2 and 3 unlocked
      {0, 0, kBtnTrNext, 1},
  };
  for (const Case& c : cases) {
    setFlagE(50, (c.flags & 1) != 0);
    setFlagE(51, (c.flags & 2) != 0);
    gViewer.currentTrack = c.current;
    viewerMusicButton(c.button);
    EXPECT_EQ(gViewer.currentTrack, c.want) << c.current << " " << c.button;
  }
  // Every track locked: nothing changes (and the search ends).
  gViewer.def.trackFlags = {-1, 60, 61, 62, 63};
  gViewer.currentTrack = 2;
  viewerMusicButton(kBtnTrNext);
  EXPECT_EQ(gViewer.currentTrack, 2);
  viewerMusicButton(kBtnTrPrev);
  EXPECT_EQ(gViewer.currentTrack, 2);
}

TEST_F(ViewerScreenTest, TheMusicRoomPlaysSlotsAndWrapsNextAndPrev) {
  ASSERT_TRUE(open(4));
  EXPECT_EQ(viewerHitTest(50, 50), 1);
  clickAt(50, 95);
  EXPECT_EQ(gViewer.currentTrack, 2);
  clickAt(580, 450);  // NEXT
  EXPECT_EQ(gViewer.currentTrack, 3);
  clickAt(580, 450);
  EXPECT_EQ(gViewer.currentTrack, 1);
  clickAt(540, 450);  // PREV
  EXPECT_EQ(gViewer.currentTrack, 3);
  EXPECT_EQ(clickAt(620, 450).kind, ViewerRequest::Closed);  // EXIT
}

TEST_F(ViewerScreenTest, TheHideButtonHidesThePageUntilTheNextClick) {
  std::vector<std::string> l = view;
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == "LOOP:1") {
      l.insert(l.begin() + (long)i, "HIDE:0,440,40,470");
      break;
    }
  ASSERT_TRUE(openViewer(1, l, ""));
  clickAt(20, 450);
  EXPECT_TRUE(gViewer.hidden);
  clickAt(580, 450);  // shows the page only: NEXT does not act
  EXPECT_FALSE(gViewer.hidden);
  EXPECT_EQ(gViewer.set, 0);
}

TEST_F(ViewerScreenTest, GoldenPages) {
  reportPictureSeen("CG_A1");
  reportPictureSeen("CG_C2");
  struct Case { const char* name; int viewer; int x, y; } cases[] = {
      {"viewer_gallery", 1, 70, 77}, {"viewer_scene", 2, 190, 77}, {"viewer_display_only", 3, 70, 77},
      {"viewer_music_room", 4, 50, 95}};
  setFlagE(101, true);
  for (const Case& c : cases) {
    ASSERT_TRUE(open(c.viewer)) << c.name;
    if (c.viewer == 4) clickAt(c.x, c.y);
    hoverAt(c.x, c.y);
    frame();
    EXPECT_EQ(compareGolden(c.name, platBackBuffer()), "") << c.name;
    closeViewer();
  }
}

TEST_F(ViewerScreenTest, GoldenDisplayMidGrowAndMidPan) {
  setSeenFlag(2, true);
  ASSERT_TRUE(open(1));
  int x, y;
  slotCentre(2, &x, &y);
  clickAt(x, y);
  for (int k = 0; k < 8; ++k) frame();
  EXPECT_EQ(gViewer.display.grow, 8);
  {
    // Half way from the slot (140, 40, 100 x 75) to the screen: (70, 20)-(440, 297), showing the
    // view the pan starts with, rows 480.. of the picture (green = row / 4).
    int back = platBackBuffer();
    EXPECT_NEAR((int)(pixelOf(back, 71, 21) >> 8 & 255), 120, 2);
    EXPECT_NEAR((int)(pixelOf(back, 300, 295) >> 8 & 255), 239, 2);
    EXPECT_EQ(pixelOf(back, 69, 100) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixelOf(back, 300, 298) & 0xFFFFFF, 0u);
  }
  EXPECT_EQ(compareGolden("viewer_display_grow", platBackBuffer()), "");
  for (int k = 0; k < 8; ++k) frame();
  clickAt(x, y);  // starts the pan upwards at 4 pixels a frame
  for (int k = 0; k < 30; ++k) frame();
  EXPECT_EQ(gViewer.display.viewY, 480 - 4 * 30);
  // The view is the picture's rows from viewY: pixels computed from the picture.
  int back = platBackBuffer();
  EXPECT_EQ(pixelOf(back, 10, 0), 0xFF000000u | (uint32_t)((480 - 120) / 4) << 8);
  EXPECT_EQ(pixelOf(back, 10, 479), 0xFF000000u | (uint32_t)((480 - 120 + 479) / 4) << 8);
  EXPECT_EQ(compareGolden("viewer_display_pan", back), "");
}

TEST_F(ViewerScreenTest, ABackgroundShownByTheSceneIsSeen) {
  showBackgroundNow("cg_e1");
  EXPECT_TRUE(seenFlag(9));
  EXPECT_TRUE(flagE(998));
  ASSERT_TRUE(open(1));
  EXPECT_EQ(gViewer.def.sets[1].entries[1].state, 3);
}

TEST_F(ViewerScreenTest, ADisplayOnlySlotIsPartlySeenAndChoosingItDoesNothing) {
  ASSERT_TRUE(open(3));
  EXPECT_EQ(gViewer.def.sets[0].entries[1].state, 2);
  EXPECT_EQ(viewerHitTest(70, 77), 1);
  EXPECT_EQ(clickAt(70, 77).kind, ViewerRequest::None);
  EXPECT_FALSE(gViewer.display.on);
  EXPECT_TRUE(gViewer.open);
}

TEST_F(ViewerScreenTest, TheSideMenuLeavesTheGalleryDisplayBackToThePage) {
  // The side menu: opened by the area (0, 100)-(20, 300), button k a 100 x 10 row at (500, 100 + 10k).
  SystemDefinitions& d = gSystemDefinitions;
  d.sideMenu = true;
  d.sideMenuArea = {0, 100, 20, 300};
  d.sideMenuX = 500, d.sideMenuY = 100;
  for (int k = 0; k < kSideMenuButtons; ++k) d.sideMenuButtons[k] = {0, 10 * k, 100, 10 * k + 10};
  auto openSide = [] {
    settlePanelAndMenus();  // the input step's: what the menus read of the viewer
    gEngine.mouseX = 5, gEngine.mouseY = 150;
    onMove();
    ASSERT_EQ(gEngine.sideMenuState, kSideMenu);
    for (int i = 0; i < 8; ++i) menuStep();
  };
  auto pressButton = [](int k) {
    gEngine.mouseX = 550, gEngine.mouseY = 100 + 10 * k + 5;
    onMove();
    ASSERT_EQ(gMenu.hover, k + 1);
    EXPECT_TRUE(onPress(1));
    EXPECT_TRUE(onRelease(1));
    settlePanelAndMenus();
  };
  reportPictureSeen("CG_A1");
  ASSERT_TRUE(open(1));
  // The menus take no press while the opening transition runs; it is clicked through here.
  cutTransitionShort();
  gEngine.movieState = 0;
  // On the page the item is not offered.
  openSide();
  EXPECT_FALSE(gMenu.available[kSdbGalleryExit]);
  EXPECT_TRUE(gMenu.available[kSdbEnd]);
  menuClose();
  int x, y;
  slotCentre(1, &x, &y);
  clickAt(x, y);
  ASSERT_TRUE(gViewer.display.on);
  ASSERT_GE(gViewer.display.texture, 0);
  openSide();
  EXPECT_TRUE(gMenu.available[kSdbGalleryExit]);
  EXPECT_FALSE(gMenu.available[kSdbEnd]);
  EXPECT_FALSE(gMenu.available[kSdbTitle]);
  pressButton(kSdbGalleryExit);
  EXPECT_EQ(gEngine.sideMenuState, 0);
  EXPECT_FALSE(gViewer.display.on);
  EXPECT_EQ(gViewer.display.texture, -1);
  // Back on the same page of the same viewer, which goes on as before.
  EXPECT_TRUE(gViewer.open);
  EXPECT_EQ(gEngine.gameMode, 5);
  EXPECT_EQ(gViewer.number, 1);
  EXPECT_EQ(gViewer.set, 0);
  hoverAt(x, y);
  EXPECT_EQ(gViewer.hovered, 1);
  clickAt(x, y);
  EXPECT_TRUE(gViewer.display.on) << "the slot can be chosen again";
}

TEST_F(ViewerScreenTest, TheHoveredSlotComesFromTheFramePictureWhenThePageHasOne) {
  std::vector<std::string> l = view;
  for (std::string& s : l)
    if (s == "GRA:PAGE_BASE,PAGE_HI") {
      s = "GRA:PAGE_BASE,PAGE_HI,PAGE_FRAME";
      break;
    }
  solid("PAGE_FRAME", 640, 480, 0xFF00C0C0);
  reportPictureSeen("CG_A1");
  ASSERT_TRUE(openViewer(1, l, ""));
  ASSERT_GE(gViewer.frame, 0);
  hoverAt(70, 77);
  frame();
  // Beside the thumbnail, inside the slot: the frame picture, not the highlight.
  EXPECT_EQ(pixelOf(platBackBuffer(), 115, 110), pixelOf(gViewer.frame, 115, 110));
  EXPECT_EQ(pixelOf(gViewer.frame, 115, 110) & 0xFFFFFF, 0x00C0C0u);
  // The thumbnail is drawn into the frame picture too.
  EXPECT_EQ(pixelOf(platBackBuffer(), 30, 50), opaque(0xFF300080u));
  // Outside the slot the base.
  EXPECT_EQ(pixelOf(platBackBuffer(), 10, 300), 0xFF203040u);
}

TEST_F(ViewerScreenTest, CountersFromTheDigitPictureAndAtTheirFontSize) {
  // The scene viewer: "%d:%d" cell by cell from SABUN_DIGITS (11 cells of 8 pixels, cell c a grey
  // of 40 + 20c), at the slot's x (SABUN_TYPE 1), y + 60; slot 1 is unlocked, slot 2 is not.
  setFlagE(100, true);
  ASSERT_TRUE(open(2));
  struct Case { int x, cell; } cases[] = {{20, 1}, {28, 10}, {36, 1}, {140, 0}, {148, 10}, {156, 1}};
  for (const Case& c : cases) {
    uint32_t g = 40 + 20 * (uint32_t)c.cell;
    EXPECT_EQ(pixelOf(gViewer.base, c.x + 4, 106), opaque(0xFF000000u | g << 16 | g << 8 | g)) << c.x;
    EXPECT_EQ(pixelOf(gViewer.highlight, c.x + 4, 106), pixelOf(gViewer.base, c.x + 4, 106)) << c.x;
  }
  EXPECT_EQ(pixelOf(gViewer.base, 44 + 4, 106), pixelOf(gViewer.base, 44 + 4, 130)) << "three cells only";
  closeViewer();
  // The gallery's text counter "1/3" placed to end at x + 96 at 8 pixels a character: in the
  // system font it does; drawn by drawFontText at SABUN_FONTSIZE its wider characters reach on.
  // The ink: the counter's grey (alpha byte 0) where the glyphs cover the cell.
  auto inkFrom = [&](const std::vector<std::string>& lines, int* right) {
    EXPECT_TRUE(openViewer(1, lines, ""));
    int ink = 0;
    *right = -1;
    for (int yy = 100; yy < 140; ++yy)
      for (int xx = 300; xx < 420; ++xx)
        if (pixelOf(gViewer.base, xx, yy) == 0x00C0C0C0u) {
          ++ink;
          *right = std::max(*right, xx);
        }
    closeViewer();
    return ink;
  };
  std::vector<std::string> l = view;
  for (std::string& s : l)
    if (s == "LOOP:1") s = "LOOP:0";
  reportPictureSeen("CG_C1");
  int systemRight = 0, sizedRight = 0;
  int system = inkFrom(l, &systemRight);
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == "SABUN_TYPE:2") {
      l.insert(l.begin() + (long)i, "SABUN_FONTSIZE:28");
      break;
    }
  int sized = inkFrom(l, &sizedRight);
  EXPECT_GT(system, 0);
  EXPECT_GT(sized, 0);
  EXPECT_LT(systemRight, 260 + 96);
  EXPECT_GE(systemRight, 260 + 96 - 8);
  EXPECT_GE(sizedRight, 260 + 96 + 8);
}

TEST_F(ViewerScreenTest, FitAndFillPicturesFollowThePointerAboutTheCentre) {
  // Red = x / 4, blue = y / 4 of the picture.
  auto xy = [](int x, int y) { return 0xFF000000u | (uint32_t)(x / 4) << 16 | (uint32_t)(y / 4); };
  picture("CG_FIT", 800, 600, xy);
  picture("CG_FILL", 800, 1000, xy);
  for (std::string& s : view)
    if (s == "1:THM_A,CG_A1,CG_A2" + viewerfix::kFit) s = "1:THM_A,CG_FIT" + viewerfix::kFit + ",CG_FILL" + viewerfix::kFill;
  writeGame();
  reportPictureSeen("CG_FIT");
  reportPictureSeen("CG_FILL");
  ASSERT_TRUE(open(1));
  int x, y;
  slotCentre(1, &x, &y);
  clickAt(x, y);
  ASSERT_TRUE(gViewer.display.on);
  for (int k = 0; k < 16; ++k) frame();
  ASSERT_EQ(gViewer.display.grow, 16);
  auto red = [](uint32_t p) { return (int)(p >> 16 & 255); };
  auto blue = [](uint32_t p) { return (int)(p & 255); };
  // Fit, at 1000 per mille: the pointer's place on the screen picks the part shown, the centre
  // showing the picture's centre.
  struct Case { int mx, my, sx, sy; } fit[] = {{0, 0, 0, 0}, {640, 480, 160, 120}, {320, 240, 80, 60}, {160, 480, 40, 120}};
  for (const Case& c : fit) {
    gEngine.mouseX = c.mx, gEngine.mouseY = c.my;
    frame();
    uint32_t p = pixelOf(platBackBuffer(), 320, 240);
    EXPECT_EQ(red(p), (320 + c.sx) / 4) << c.mx << "," << c.my;
    EXPECT_EQ(blue(p), (240 + c.sy) / 4) << c.mx << "," << c.my;
  }
  // Fill: scaled to the screen width (800 x 1000 to 640 x 800); the pointer's height picks the rows.
  clickAt(x, y);
  ASSERT_EQ(gViewer.display.field, 1);
  for (int my : {0, 240, 480}) {
    gEngine.mouseX = 100, gEngine.mouseY = my;
    frame();
    int top = -320 * my / 480;
    for (int sy : {0, 300, 479}) {
      uint32_t p = pixelOf(platBackBuffer(), 320, sy);
      EXPECT_NEAR(red(p), 400 / 4, 1) << my << " " << sy;
      EXPECT_NEAR(blue(p), (sy - top) * 1000 / 800 / 4, 1) << my << " " << sy;
    }
  }
}

TEST_F(ViewerScreenTest, TheCompletionFromTheDigitPicture) {
  // DIGITS: ten cells of 12 pixels, cell c a grey of 40 + 20c, drawn at PER_POS (20, 440); the
  // scene viewer has 1 of its 2 scenes unlocked.
  setFlagE(101, true);
  auto grey = [](int cell) { uint32_t g = 40 + 20 * (uint32_t)cell; return 0xFF000000u | g << 16 | g << 8 | g; };
  struct Case { const char* mpos; std::vector<std::pair<int, int>> cells; int blankX; } cases[] = {
      {"PER_MPOS:80,440", {{20, 1}, {80, 2}}, 32},             // the seen count and the total
      {"PER_MPOS:-1,0", {{20, 0}, {32, 5}, {44, 0}}, 80},      // the percentage alone, three digits
  };
  for (const Case& c : cases) {
    std::vector<std::string> l = view;
    for (std::string& s : l)
      if (s == "PER_MPOS:80,440") s = c.mpos;
    ASSERT_TRUE(openViewer(2, l, ""));
    hoverAt(300, 300);
    frame();
    for (const auto& cell : c.cells)
      EXPECT_EQ(pixelOf(platBackBuffer(), cell.first + 6, 450), grey(cell.second)) << c.mpos << " at " << cell.first;
    EXPECT_EQ(pixelOf(platBackBuffer(), c.blankX + 6, 450), 0xFF203040u) << c.mpos;
    closeViewer();
  }
}
