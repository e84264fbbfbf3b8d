// The engine's own menus, kept in sideMenuState: the right-click pop-up (1), the bar that drops
// from the top edge in full-screen and maximised modes (2) and the picture side menu of the
// system definitions (3). Core's input hands them the pointer and the presses; the frame driver
// steps (menuStep) and draws them (menuDraw). An item's action is left as a request for core
// (takeMenuRequest): most end in a quick action, a panel or a screen that core opens.
#pragma once

#include <string>
#include <vector>

#include "base/focus_rect.h"

enum { kPopupMenu = 1, kTopBar = 2, kSideMenu = 3 };

// The side-menu buttons, in the order of their "SDB_" keys.
enum SideMenuButton {
  kSdbClose = 0, kSdbEnd, kSdbTitle, kSdbViewerExit, kSdbGalleryExit, kSdbSave, kSdbLoad, kSdbQuickSave,
  kSdbQuickLoad, kSdbBacklog, kSdbAuto, kSdbSkip, kSdbConfig, kSdbWindow, kSdbFull, kSdbMaximised, kSdbExpand
};

// What core reads of the layers above for the availability table, filled before each call.
struct MenuContext {
  int titleMode = 0;          // the TITLEMODE value
  bool galleryShown = false;  // the viewer's gallery display is on
};
extern MenuContext gMenuContext;

// What an item asks of core.
enum MenuCommand {
  kMenuNothing = 0,
  kMenuQuickAction,     // value: the quick action
  kMenuConfirm,         // value: the panel kind (2, 3, 8)
  kMenuSaveScreen,      // value: 1 save, 0 load
  kMenuQuickSave,       // quick save and, when it saved, the notice
  kMenuQuickLoad,
  kMenuConfig,          // the configuration screen
  kMenuScreenMode,      // value: 0 window, 1 full screen, 2 maximised
  kMenuStandardScale,   // the window back to scale 1.0
  kMenuViewerExit,      // close the viewer for the title, then the end-of-recollection question
  kMenuGalleryExit,     // leave the gallery display
  kMenuComposeThen,     // compose the screen for the thumbnail, then value's quick action (5) or the save screen (0)
};
struct MenuRequest {
  int command = kMenuNothing;
  int value = 0;
};

struct MenuState {
  int kind = 0;                 // as sideMenuState
  int hover = 0;                // 1-based item under the mouse, 0 none (side menu: button + 1)
  int pressed = 0;              // side menu: pressed button + 1, 0 none
  std::vector<std::string> items;
  std::vector<bool> available;
  int picture = -1, texture = -1;  // the built menu image
  int x = 0, y = 0, width = 0, height = 0;
  int slide = 0;                // side menu slide-in counter, 8 .. 0
  MenuRequest request;
};
extern MenuState gMenu;

// The pointer moved: opens the side menu or the top bar, or follows the item under the mouse.
void menuHover();
// A press (bit 0 left, bit 1 right); true when a menu took it.
bool menuPress(int bits);
// A release: runs the side menu's pressed item; true when taken.
bool menuRelease(int bits);
// One frame: the side menu's slide-in.
void menuStep();
// Draws the open menu (drawing only).
void menuDraw();
// Frees the menu image; sideMenuState 0. The window menu's refresh is left for core.
void menuClose();
// Opens the pop-up at the pointer (the G66 = 0 right click), the top bar, the side menu (refused
// in title mode 1 and over the backlog, configuration and save screens).
void openPopupMenu();
void openTopBar();
void openSideMenu();
// The items of the open menu the player can take, for the keyboard and pad focus.
void menuFocusRects(FocusRects& out);
// Opens a menu without the pointer (the pad's Start): the side menu when the system definitions
// have one, else the top bar (in every screen mode); true when one is open.
bool openMenuByButton();
// The request an item left; taken once.
MenuRequest takeMenuRequest();
// A window-menu refresh the menus left for core (-1 none); taken once.
int takeMenuWindowRefresh();
// The side-menu disable flag: nothing sets it; a script reset clears it.
bool sideMenuDisabled();
void clearSideMenuDisable();
// Forgets the menus (between in-process runs).
void resetMenus();
