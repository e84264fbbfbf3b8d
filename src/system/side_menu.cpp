#include "system/side_menu.h"

#include "base/engine_state.h"

MenuContext gMenuContext;
MenuState gMenu;

namespace {
int windowRefresh = -1;
bool disabled = false;
}  // namespace

void menuHover() {}
bool menuPress(int) { return false; }
bool menuRelease(int) { return false; }
void menuStep() {}
void menuDraw() {}
void menuClose() {
  gEngine.sideMenuState = 0;
}
void openPopupMenu() {}
MenuRequest takeMenuRequest() {
  MenuRequest r = gMenu.request;
  gMenu.request = MenuRequest();
  return r;
}
int takeMenuWindowRefresh() {
  int k = windowRefresh;
  windowRefresh = -1;
  return k;
}
bool sideMenuDisabled() { return disabled; }
void clearSideMenuDisable() { disabled = false; }
void resetMenus() { menuClose(); gMenu = MenuState(); }
