/*
 * Keeps the window's menu in step with the state of the game. The item texts serve as keys: each
 * lookup asks the platform for the id again, so no ids are stored here. buildWindowMenu empties
 * the menu, fills it and then only disables items, while refreshWindowMenu sets both states and
 * hands its save decision on to the quick save lock. settleScreenRequests and applyGameMenuRequest
 * take pending requests and turn them into those calls, a build coming before a refresh.
 */
#include "core/window_menu.h"

#include "base/engine_state.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "core/main_loop.h"
#include "game/menu_request.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "system/config_screen.h"
#include "system/panels.h"
#include "system/save_screens.h"
#include "system/screen_mode.h"
#include "text/text_window.h"

const std::string& menuText(MenuText which) {
  // Indexed by the enum value, so the order here must follow MenuText. The conversion runs once,
  // at the first call.
  static const std::string texts[] = {
      platUtf8ToCp932("セーブ"),   platUtf8ToCp932("ロード"),         platUtf8ToCp932("設定"),
      platUtf8ToCp932("終了"),     platUtf8ToCp932("ゲーム終了"),     platUtf8ToCp932("回想終了"),
      platUtf8ToCp932("タイトルへ戻る"), platUtf8ToCp932("標準サイズ"), platUtf8ToCp932("最大化"),
  };
  return texts[(int)which];
}

int menuItem(MenuText which) { return platMenuFindItem(menuText(which)); }

static void enable(MenuText which, bool on) { platMenuEnableItem(menuItem(which), on); }

void buildWindowMenu(bool withItems) {
  platMenuReset();
  // The reset has already happened, so in these cases the menu stays empty.
  if (screenMode() != 0 || windowMenuDisabled()) return;
  if (withItems) {
    for (MenuText t : {MenuText::GameQuit, MenuText::BackToTitle, MenuText::Save, MenuText::Load,
                       MenuText::Settings, MenuText::Maximise})
      platMenuAddItem(-1, menuText(t));
    if (gEngine.windowScale != 1.0) {
      platMenuAddItem(-1, menuText(MenuText::StandardSize));
      gEngine.standardSizeItemShown = 1;
    }
    if (sysVar(kSysPlayMode) == 2) {
      int quit = platMenuAddItem(-1, menuText(MenuText::Quit));
      platMenuAddItem(quit, menuText(MenuText::EndRecollection));
    }
  }
  if (!gameStarted()) enable(MenuText::GameQuit, false);
  if (gEngine.systemScreen == 4 || !gameStarted()) {
    for (MenuText t : {MenuText::Load, MenuText::Save, MenuText::Settings, MenuText::Quit,
                       MenuText::Maximise, MenuText::EndRecollection, MenuText::StandardSize,
                       MenuText::BackToTitle})
      enable(t, false);
    return;
  }
  int s0 = sysVar(kSysSaveControl);
  // In play mode 1 the save control takes away saving (1), loading too (2) or nearly everything
  // (3); in other modes saving is off whatever its value.
  if (sysVar(kSysPlayMode) == 1) {
    if (s0 == 1) enable(MenuText::Save, false);
    if (s0 == 2) { enable(MenuText::Load, false); enable(MenuText::Save, false); }
    if (s0 == 3)
      for (MenuText t : {MenuText::Load, MenuText::Save, MenuText::Settings, MenuText::Quit, MenuText::Maximise})
        enable(t, false);
  } else {
    if (s0 == 2 || s0 == 3) enable(MenuText::Load, false);
    enable(MenuText::Save, false);
  }
  if (titleMode() == 1) enable(MenuText::BackToTitle, false);
}

void refreshWindowMenu(int kind) {
  int s = gEngine.systemScreen;
  int s0 = sysVar(kSysSaveControl);
  enable(MenuText::GameQuit, s != 4 && gameStarted());
  // With no save control and no system screen, kind 1 turns off saving alone, kind 2 loading as
  // well, and kind 3 the other items too.
  bool save = s0 != 1 && s0 != 2 && s0 != 3 && (kind == 0 || kind > 3) && s < 2;
  enable(MenuText::Save, save);
  enable(MenuText::Load, kind != 2 && kind != 3 && s0 != 2 && s0 != 3 && s < 2);
  bool others = kind != 3 && s0 != 3 && s < 2;
  for (MenuText t : {MenuText::Settings, MenuText::Quit, MenuText::EndRecollection, MenuText::Maximise,
                     MenuText::StandardSize})
    enable(t, others);
  enable(MenuText::BackToTitle, titleMode() != 1 && (s == 5 || others));
  setQuickSaveLock(!save);
  clearHoveredWindowButton();
}

void settleScreenRequests() {
  // The rebuild comes first so that a refresh due at the same time acts on the new items.
  if (takeScreenModeSwitch()) {
    buildWindowMenu(true);
    chooseTimingMode();
  }
  int kind = takeConfigMenuRequest();
  if (kind >= 0) refreshWindowMenu(kind);
}

void applyGameMenuRequest() {
  int kind = takeWindowMenuRefresh();
  if (kind < 0) return;
  refreshWindowMenu(kind);
  if (kind != 4 || windowMenuDisabled()) return;
  // Added only when missing, so repeated requests do not double the item. The enable below also
  // overrides the refresh, which disables it in title mode 1.
  if (menuItem(MenuText::BackToTitle) < 0) platMenuAddItem(-1, menuText(MenuText::BackToTitle));
  enable(MenuText::BackToTitle, true);
}
