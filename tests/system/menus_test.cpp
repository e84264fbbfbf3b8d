// The pop-up, the top bar and the side menu: what opens them, their items and availability, the
// edge cases of hovering, pressing and releasing, and each right-click option.
#include "base/setting_vars.h"
#include "core/input.h"
#include "support/golden.h"
#include "system/save_slots_fixture.h"
#include "system/side_menu.h"
#include "text/system_font.h"

namespace {

struct Menus : SlotFixture {
  void SetUp() override {
    SlotFixture::SetUp();
    resetMenus();
    gMenuContext = MenuContext();
    gSystemDefinitions = SystemDefinitions();
    setSysVar(kSysPlayMode, 1);
    setSysVar(kSysSaveControl, 0);
  }
  void TearDown() override {
    resetMenus();
    gSystemDefinitions = SystemDefinitions();
    SlotFixture::TearDown();
  }
  static void pointAt(int x, int y) {
    gEngine.mouseX = x;
    gEngine.mouseY = y;
    menuHover();
  }
  // The side menu: opened by the area (0, 100)-(20, 300), its picture 100 x 200 at (500, 100),
  // button k a 100 x 10 row at y = 10k; one rectangle reaches past the picture.
  void sideMenu() {
    SystemDefinitions& d = gSystemDefinitions;
    d.sideMenu = true;
    d.sideMenuArea = {0, 100, 20, 300};
    d.sideMenuX = 500, d.sideMenuY = 100;
    for (int k = 0; k < kSideMenuButtons; ++k) d.sideMenuButtons[k] = {0, 10 * k, 100, 10 * k + 10};
    d.sideMenuButtons[kSdbExpand] = {50, 160, 300, 400};
    picture("SIDEM_BASE", 100, 200, [](int, int) { return 0xFF202020u; });
    picture("SIDEM_OFF", 100, 200, [](int, int) { return 0xFF00A000u; });
    picture("SIDEM_NONE", 100, 200, [](int, int) { return 0xFF606060u; });
    picture("SIDEM_ON", 100, 200, [](int, int) { return 0xFF00FF00u; });
    picture("SIDEM_CLICK", 100, 200, [](int, int) { return 0xFFFF0000u; });
  }
  static void openSide() {
    pointAt(5, 150);
    ASSERT_EQ(gEngine.sideMenuState, kSideMenu);
    for (int i = 0; i < 8; ++i) menuStep();
  }
  static uint32_t back(int x, int y) {
    int b = platBackBuffer(), w = 0;
    platPictureSize(b, &w, nullptr);
    const uint8_t* p = platPicturePixels(b) + ((size_t)y * w + x) * 4;
    return (uint32_t)p[3] << 24 | p[2] << 16 | p[1] << 8 | p[0];
  }
};

}  // namespace

TEST_F(Menus, ThePopupHasFourItemsWithoutAQuickSavePage) {
  for (int page : {9, 0}) {
    gConfig.values[182] = page;
    gEngine.mouseX = 630, gEngine.mouseY = 470;
    ASSERT_TRUE(menuPress(2));
    ASSERT_EQ(gEngine.sideMenuState, kPopupMenu);
    const int items = page != 0 ? 6 : 4;
    EXPECT_EQ((int)gMenu.items.size(), items);
    EXPECT_EQ(gMenu.items[3], sj("ログ"));
    // Kept on the screen: moved left and up.
    EXPECT_EQ(gMenu.x, 640 - 80);
    EXPECT_EQ(gMenu.y, 480 - (20 * items + 2));
    EXPECT_EQ(takeMenuWindowRefresh(), 3);
    menuClose();
    EXPECT_EQ(takeMenuWindowRefresh(), 0);
  }
}

TEST_F(Menus, PopupItemsRunTheirActions) {
  gConfig.values[182] = 9;
  setSysVar(kSysLineRead, 1);
  struct Case { int item, command, value; };
  for (Case c : {Case{1, kMenuQuickAction, 2}, Case{2, kMenuQuickAction, 1}, Case{3, kMenuQuickAction, 4},
                 Case{4, kMenuQuickAction, 3}, Case{5, kMenuQuickSave, 0}, Case{6, kMenuQuickLoad, 0}}) {
    gEngine.mouseX = 100, gEngine.mouseY = 100;
    ASSERT_TRUE(menuPress(2));
    pointAt(110, 100 + 20 * (c.item - 1) + 5);
    EXPECT_EQ(gMenu.hover, c.item);
    EXPECT_TRUE(menuPress(1));
    EXPECT_EQ(gEngine.sideMenuState, 0);
    MenuRequest r = takeMenuRequest();
    EXPECT_EQ(r.command, c.command) << c.item;
    EXPECT_EQ(r.value, c.value) << c.item;
  }
  // Unavailable items are never under the mouse: skip on an unread line, quick save with S0 = 1.
  setSysVar(kSysLineRead, 0);
  setSettingVar(kSetSkipUnread, 0);
  setSysVar(kSysSaveControl, 1);
  gEngine.mouseX = 100, gEngine.mouseY = 100;
  ASSERT_TRUE(menuPress(2));
  for (int item : {2, 5}) {
    pointAt(110, 100 + 20 * (item - 1) + 5);
    EXPECT_EQ(gMenu.hover, 0) << item;
  }
  pointAt(110, 100 + 20 * 5 + 5);
  EXPECT_EQ(gMenu.hover, 6);  // quick load needs only S0 < 2
  EXPECT_TRUE(menuPress(2));  // any press closes it
  EXPECT_EQ(gEngine.sideMenuState, 0);
  EXPECT_EQ(takeMenuRequest().command, kMenuNothing);
}

TEST_F(Menus, TheEdgeCasesOfTheMenus) {
  // A right click during auto only stops auto.
  gEngine.autoMode = 1;
  EXPECT_TRUE(menuPress(2));
  EXPECT_EQ(gEngine.autoMode, 0);
  EXPECT_EQ(gEngine.sideMenuState, 0);
  // G66 = 0 with S0 = 3: nothing at all.
  setSysVar(kSysSaveControl, 3);
  EXPECT_TRUE(menuPress(2));
  EXPECT_EQ(gEngine.sideMenuState, 0);
  EXPECT_EQ(takeMenuRequest().command, kMenuNothing);
  setSysVar(kSysSaveControl, 0);
  // No right-click menu outside play, over a screen, in the battle, or under a panel.
  for (int c = 0; c < 4; ++c) {
    setSysVar(kSysPlayMode, c == 0 ? 0 : 1);
    gEngine.systemScreen = c == 1 ? 5 : 0;
    gEngine.gameMode = c == 2 ? 4 : 1;
    gEngine.panelKind = c == 3 ? 2 : 0;
    EXPECT_FALSE(menuPress(2)) << c;
  }
  gEngine.systemScreen = 0, gEngine.gameMode = 1, gEngine.panelKind = 0;
  setSysVar(kSysPlayMode, 1);
  // The top bar closes when the pointer goes to y = 24 or below, without a choice.
  openTopBar();
  pointAt(16 + 120 * 2 + 5, 23);
  EXPECT_EQ(gMenu.hover, 3);
  pointAt(16 + 120 * 2 + 5, 24);
  EXPECT_EQ(gEngine.sideMenuState, 0);
  EXPECT_EQ(takeMenuRequest().command, kMenuNothing);
}

TEST_F(Menus, TopBarItemsAndTheirAvailability) {
  openTopBar();
  EXPECT_EQ((int)gMenu.items.size(), 6);
  menuClose();
  setSysVar(kSysPlayMode, 2);
  setSysVar(kSysSaveControl, 1);
  openTopBar();
  ASSERT_EQ((int)gMenu.items.size(), 7);
  EXPECT_EQ(gMenu.items[6], sj("回想を終了"));
  EXPECT_EQ(gMenu.available, std::vector<bool>({true, true, false, true, true, true, true}));
  struct Case { int item, command, value; };
  for (Case c : {Case{1, kMenuConfirm, 2}, Case{2, kMenuConfirm, 3}, Case{4, kMenuSaveScreen, 0},
                 Case{5, kMenuConfig, 0}, Case{6, kMenuScreenMode, 0}, Case{7, kMenuConfirm, 8}}) {
    if (gEngine.sideMenuState == 0) openTopBar();
    pointAt(16 + 120 * (c.item - 1) + 3, 5);
    ASSERT_EQ(gMenu.hover, c.item);
    EXPECT_TRUE(menuPress(1));
    MenuRequest r = takeMenuRequest();
    EXPECT_EQ(r.command, c.command) << c.item;
    EXPECT_EQ(r.value, c.value) << c.item;
  }
  // Over the save screen only the exit and the title are offered.
  gEngine.systemScreen = 5;
  setSysVar(kSysSaveControl, 0);
  openTopBar();
  EXPECT_EQ(gMenu.available, std::vector<bool>({true, true, false, false, false, false, false}));
}

TEST_F(Menus, EachRightClickOption) {
  struct Case { int g66, configured, command, value; };
  for (Case c : {Case{0, 0, -1, 0}, Case{1, 0, kMenuQuickAction, 2}, Case{2, 0, kMenuQuickAction, 1},
                 Case{3, 0, kMenuQuickAction, 9}, Case{3, 1, kMenuQuickAction, 16}, Case{3, 2, kMenuQuickAction, 4},
                 Case{4, 0, kMenuQuickAction, 16}}) {
    setSettingVar(kSetRightClickAction, c.g66);
    gConfig.sideMenuRightClick = c.configured;
    EXPECT_TRUE(menuPress(2)) << c.g66;
    if (c.command < 0) {
      EXPECT_EQ(gEngine.sideMenuState, kPopupMenu);
      menuClose();
    } else {
      MenuRequest r = takeMenuRequest();
      EXPECT_EQ(r.command, c.command) << c.g66 << "/" << c.configured;
      EXPECT_EQ(r.value, c.value) << c.g66 << "/" << c.configured;
    }
  }
  // A left press with no menu open is not the menus'.
  EXPECT_FALSE(menuPress(1));
}

TEST_F(Menus, TheSideMenuOpensHoversAndRunsItsButtons) {
  sideMenu();
  gEngine.windowScale = 1.0;
  openSide();
  // Settled: the current mode's button and the standard size at scale 1.0 are unavailable.
  EXPECT_FALSE(gMenu.available[kSdbWindow]);
  EXPECT_TRUE(gMenu.available[kSdbFull]);
  EXPECT_FALSE(gMenu.available[kSdbExpand]);
  EXPECT_FALSE(gMenu.available[kSdbViewerExit]);   // no recollection
  EXPECT_FALSE(gMenu.available[kSdbGalleryExit]);  // no gallery display
  struct Case { int button, command, value; };
  for (Case c : {Case{kSdbEnd, kMenuConfirm, 2}, Case{kSdbTitle, kMenuConfirm, 3}, Case{kSdbSave, kMenuComposeThen, 0},
                 Case{kSdbLoad, kMenuSaveScreen, 0}, Case{kSdbQuickSave, kMenuComposeThen, 5},
                 Case{kSdbQuickLoad, kMenuQuickAction, 6}, Case{kSdbBacklog, kMenuQuickAction, 3},
                 Case{kSdbAuto, kMenuQuickAction, 4}, Case{kSdbSkip, kMenuQuickAction, 1},
                 Case{kSdbConfig, kMenuQuickAction, 9}, Case{kSdbFull, kMenuScreenMode, 1},
                 Case{kSdbMaximised, kMenuScreenMode, 2}, Case{kSdbClose, kMenuNothing, 0}}) {
    if (gEngine.sideMenuState == 0) openSide();
    pointAt(550, 100 + 10 * c.button + 5);
    ASSERT_EQ(gMenu.hover, c.button + 1) << c.button;
    EXPECT_TRUE(menuPress(1));
    EXPECT_EQ(gMenu.pressed, c.button + 1);
    EXPECT_TRUE(menuRelease(1));
    EXPECT_EQ(gEngine.sideMenuState, 0);
    MenuRequest r = takeMenuRequest();
    EXPECT_EQ(r.command, c.command) << c.button;
    EXPECT_EQ(r.value, c.value) << c.button;
  }
  // Releasing after pressing an unavailable button does nothing, and the menu stays.
  openSide();
  pointAt(550, 100 + 10 * kSdbWindow + 5);
  EXPECT_EQ(gMenu.hover, 0);
  EXPECT_TRUE(menuPress(1));
  EXPECT_FALSE(menuRelease(1));
  EXPECT_EQ(gEngine.sideMenuState, kSideMenu);
  EXPECT_EQ(takeMenuRequest().command, kMenuNothing);
  // The rectangle reaching past the picture is clipped to it.
  gEngine.windowScale = 2.0;
  menuClose();
  openSide();
  pointAt(599, 299);
  EXPECT_EQ(gMenu.hover, kSdbExpand + 1);
  // Title mode 1 refuses the side menu, so do the save and configuration screens.
  menuClose();
  gMenuContext.titleMode = 1;
  pointAt(5, 150);
  EXPECT_EQ(gEngine.sideMenuState, 0);
  gMenuContext.titleMode = 0;
  gEngine.systemScreen = 4;
  pointAt(5, 151);
  EXPECT_EQ(gEngine.sideMenuState, 0);
}

TEST_F(Menus, LeavingTheSideMenuOnAnySideClosesIt) {
  sideMenu();
  struct Case { int x, y; bool closes; };
  for (Case c : {Case{499, 150, true}, Case{550, 99, true}, Case{600, 150, true}, Case{550, 300, true},
                 Case{500, 100, false}, Case{599, 299, false}}) {
    openSide();
    pointAt(c.x, c.y);
    EXPECT_EQ(gEngine.sideMenuState == 0, c.closes) << c.x << "," << c.y;
    menuClose();
  }
  // While it slides in the pointer does not close it.
  pointAt(5, 150);
  menuStep();
  pointAt(10, 10);
  EXPECT_EQ(gEngine.sideMenuState, kSideMenu);
}

TEST_F(Menus, TheSideMenuSlidesInAndShowsItsButtons) {
  sideMenu();
  pointAt(5, 150);
  ASSERT_EQ(gMenu.slide, 8);
  for (int c = 7; c >= 1; --c) {
    menuStep();
    ASSERT_EQ(gMenu.slide, c);
    platClearBackBuffer();
    menuDraw();
    const int x = 500 + 100 * c / 8, alpha = std::min(255, 320 - 40 * c);
    // Button 0 (available, "SIDEM_OFF") over black at the slide alpha.
    const uint32_t want = 0xFF000000u | (uint32_t)((0xA0 * alpha + 127) / 255) << 8;
    EXPECT_EQ(back(x + 1, 101), want) << c;
    EXPECT_EQ(back(x - 1, 101), 0xFF000000u) << c;
    if (c == 4) {
      EXPECT_EQ(compareGolden("side_menu_sliding", platBackBuffer()), "");
    }
  }
  menuStep();
  pointAt(550, 100 + 10 * kSdbSkip + 5);
  platClearBackBuffer();
  menuDraw();
  EXPECT_EQ(back(501, 101), 0xFF00A000u);                    // available
  EXPECT_EQ(back(501, 100 + 10 * kSdbWindow + 1), 0xFF606060u);  // unavailable
  EXPECT_EQ(back(501, 100 + 10 * kSdbSkip + 1), 0xFF00FF00u);    // under the mouse
  menuPress(1);
  platClearBackBuffer();
  menuDraw();
  EXPECT_EQ(back(501, 100 + 10 * kSdbSkip + 1), 0xFFFF0000u);    // pressed
  // G62 shows it at once.
  menuClose();
  setSettingVar(kSetShortEffects, 1);
  pointAt(5, 150);
  EXPECT_EQ(gMenu.slide, 0);
}

TEST_F(Menus, GoldenFramesOfThePopupAndTheTopBar) {
  if (buildSystemFont() != 0) GTEST_SKIP() << "no gothic face";
  gConfig.values[182] = 9;
  setSysVar(kSysLineRead, 0);
  setSettingVar(kSetSkipUnread, 0);
  gEngine.mouseX = 200, gEngine.mouseY = 150;
  ASSERT_TRUE(menuPress(2));
  pointAt(210, 150 + 20 * 2 + 5);  // "オート" lit; "スキップ" unavailable
  platClearBackBuffer();
  platSetBlendAlpha(255);
  platDrawBox(0, 0, 640, 480, 0x4080C0, true);
  menuDraw();
  EXPECT_EQ(compareGolden("menu_popup", platBackBuffer()), "");
  menuClose();
  setSysVar(kSysPlayMode, 2);
  openTopBar();
  pointAt(16 + 120 * 4 + 3, 5);  // "設定" lit
  platClearBackBuffer();
  platDrawBox(0, 0, 640, 480, 0x4080C0, true);
  menuDraw();
  EXPECT_EQ(compareGolden("menu_top_bar", platBackBuffer()), "");
}

TEST_F(Menus, ThroughCoreAPopupItemRunsItsQuickAction) {
  showWindowNow();
  gEngine.mouseX = 100, gEngine.mouseY = 100;
  EXPECT_TRUE(onPress(2));
  ASSERT_EQ(gEngine.sideMenuState, kPopupMenu);
  settlePanelAndMenus();
  gEngine.mouseY = 105;
  onMove();
  ASSERT_EQ(gMenu.hover, 1);  // "窓消"
  EXPECT_TRUE(onPress(1));
  settlePanelAndMenus();
  EXPECT_EQ(gEngine.sideMenuState, 0);
  EXPECT_EQ(gEngine.systemScreen, 1);  // the window is hidden
  EXPECT_EQ(sysVar(kSysWindowShown), 0);
  // The side menu's exit button asks the exit question through core.
  gEngine.systemScreen = 0;
  sideMenu();
  openSide();
  pointAt(550, 100 + 10 * kSdbEnd + 5);
  EXPECT_TRUE(onPress(1));
  EXPECT_TRUE(onRelease(1));
  settlePanelAndMenus();
  EXPECT_EQ(gEngine.panelKind, 2);
  EXPECT_EQ(lastPanelMessage(), sj("ゲームを終了しますか？"));
  EXPECT_EQ(takePanelMenuRefresh(), 3);
}
