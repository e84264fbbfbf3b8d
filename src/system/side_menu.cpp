/*
 * Runs three menus drawn inside the game picture: a right-click pop-up, a bar along the top edge
 * and a side menu built from picture files. One at a time lives in gMenu; opening it fixes which
 * items are available, pointer moves set the hovered item, and a press (for the side menu, the
 * release) closes it and leaves a request. Nothing is carried out here: the caller collects the
 * request with takeMenuRequest and the pending window refresh with takeMenuWindowRefresh, each
 * handed out once. gEngine.sideMenuState mirrors gMenu.kind, and clearing it from outside closes
 * the menu at the next input.
 */
#include "system/side_menu.h"

#include <algorithm>

#include "archive/resource_lookup.h"
#include "base/config.h"
#include "base/engine_state.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "platform/platform.h"
#include "system/save_screens.h"
#include "system/screen_mode.h"
#include "system/system_definitions.h"
#include "text/system_font.h"
#include "text/text_window.h"

MenuContext gMenuContext;
MenuState gMenu;

namespace {

// -1 means nothing is pending; opening a menu sets 3 and closing one sets 0. A later change
// replaces one that was not collected.
int windowRefresh = -1;
// Nothing sets it; a script reset clears it and a press tests it.
bool disabled = false;

constexpr uint32_t kMenuGrey = 0xC0C0C0C0;  // (192, 192, 192) at alpha 192
constexpr uint32_t kBlack = 0xFF000000, kGreyText = 0xFF808080, kWhite = 0xFFFFFFFF;
// The bar's text starts 16 pixels in and its items are kBarStep apart, so seven items end at 16 +
// 7 * 120 = 856, the limit used by hoverTopBar and menuFocusRects.
constexpr int kBarHeight = 24, kPopupWidth = 80, kRow = 20, kBarStep = 120;

// Side-menu pictures read when it opens: base, off, none, on, click.
int sidePictures[5] = {-1, -1, -1, -1, -1};
int sideTextures[2] = {-1, -1};  // "SIDEM_ON", "SIDEM_CLICK"
// The order is relied on by index: 0 is the body, 1 and 2 the available and unavailable buttons, 3
// and 4 the sources of the two overlay textures.
const char* const kSidePictureNames[5] = {"SIDEM_BASE", "SIDEM_OFF", "SIDEM_NONE", "SIDEM_ON", "SIDEM_CLICK"};

std::string sj(const char* utf8) { return platUtf8ToCp932(utf8); }

int S(int n) { return sysVar(n); }

// There is a single slot, so a new request overwrites one that has not been taken yet.
void request(int command, int value = 0) {
  gMenu.request.command = command;
  gMenu.request.value = value;
}

void freeImage() {
  platPictureFree(gMenu.picture);
  platTextureFree(gMenu.texture);
  gMenu.picture = gMenu.texture = -1;
  for (int& p : sidePictures) {
    platPictureFree(p);
    p = -1;
  }
  for (int& t : sideTextures) {
    platTextureFree(t);
    t = -1;
  }
}

// The right and bottom edges are exclusive and the rectangle is clipped to the picture. Bytes are
// stored blue, green, red, alpha, so 0xFF3030FF is written as FF 30 30 FF and shows as an opaque
// blue.
void fillRect(int picture, int x1, int y1, int x2, int y2, uint32_t argb) {
  int w = 0, h = 0;
  if (platPictureSize(picture, &w, &h) != 0) return;
  uint8_t* px = platPicturePixels(picture);
  for (int y = std::max(0, y1); y < std::min(h, y2); ++y)
    for (int x = std::max(0, x1); x < std::min(w, x2); ++x) {
      uint8_t* q = px + ((size_t)y * w + x) * 4;
      q[0] = argb & 0xFF, q[1] = (argb >> 8) & 0xFF, q[2] = (argb >> 16) & 0xFF, q[3] = argb >> 24;
    }
}

void frameRect(int picture, int w, int h) {
  fillRect(picture, 0, 0, w, 1, kBlack);
  fillRect(picture, 0, h - 1, w, h, kBlack);
  fillRect(picture, 0, 0, 1, h, kBlack);
  fillRect(picture, w - 1, 0, w, h, kBlack);
}

// menuDraw shows the texture, not the picture, so each repaint of the picture has to end here to
// become visible.
void remakeTexture() {
  platTextureFree(gMenu.texture);
  gMenu.texture = platTextureFromPicture(gMenu.picture);
}

// The pop-up and the bar are drawn again whenever the item under the mouse changes.
void drawPopup() {
  MenuState& m = gMenu;
  platPictureFill(m.picture, kMenuGrey);
  frameRect(m.picture, m.width, m.height);
  for (size_t i = 0; i < m.items.size(); ++i) {
    const int y = kRow * (int)i;
    const bool lit = m.hover == (int)i + 1;
    // The bar begins one pixel below the row's top and stops one short of each side, which keeps
    // it off the black frame.
    if (lit) fillRect(m.picture, 1, y + 1, m.width - 1, y + kRow + 1, 0xFF3030FF);
    uint32_t colour = lit ? kWhite : m.available[i] ? kBlack : kGreyText;
    drawSystemText(m.items[i], 8, y + 4, m.picture, colour, m.width);
  }
  remakeTexture();
}

void drawBar() {
  MenuState& m = gMenu;
  platPictureFill(m.picture, kMenuGrey);
  for (size_t i = 0; i < m.items.size(); ++i) {
    const int x = kBarStep * (int)i + 16;
    const bool lit = m.hover == (int)i + 1;
    if (lit) fillRect(m.picture, x - 8, 0, x + kBarStep - 8, kBarHeight, 0xFF3030C0);
    uint32_t colour = lit ? kWhite : m.available[i] ? kBlack : kGreyText;
    drawSystemText(m.items[i], x, 4, m.picture, colour, kBarStep);
  }
  remakeTexture();
}

// A side-menu button's rectangle, clipped to the menu picture.
DefinedRect buttonRect(int k) {
  DefinedRect r = gSystemDefinitions.sideMenuButtons[k];
  // Clipping needs the menu's width and height to be set already. A button wholly outside
  // collapses to an empty rectangle, which the callers test for before they copy, draw or offer
  // it.
  r.x1 = std::clamp(r.x1, 0, gMenu.width);
  r.x2 = std::clamp(r.x2, 0, gMenu.width);
  r.y1 = std::clamp(r.y1, 0, gMenu.height);
  r.y2 = std::clamp(r.y2, 0, gMenu.height);
  return r;
}

// Evaluated once, when the side menu opens. The save control value takes choices away step by
// step: at 1 saving goes, at 2 loading goes too, and at 3 the settings as well.
bool sideButtonAvailable(int k) {
  const int s0 = S(kSysSaveControl), s1 = S(kSysPlayMode), screen = gEngine.systemScreen;
  const bool gallery = gMenuContext.galleryShown;
  switch (k) {
    case kSdbTitle: return gMenuContext.titleMode != 1 && !gallery;
    case kSdbSave:
    case kSdbQuickSave: return s0 < 1 && screen == 0;
    case kSdbLoad:
    case kSdbQuickLoad: return s0 < 2 && screen == 0;
    case kSdbConfig: return s0 != 3 && screen == 0 && !gallery && gEngine.gameMode != 5;
    case kSdbBacklog:
    case kSdbAuto:
    case kSdbSkip: return gEngine.gameMode != 4 && s1 != 0;
    case kSdbViewerExit: return s1 == 2;
    case kSdbGalleryExit: return gallery;
    case kSdbEnd: return !gallery;
    // The mode shown now, and the standard size at scale 1.0, are no choice.
    case kSdbWindow:
    case kSdbFull:
    case kSdbMaximised: return screenMode() != k - kSdbWindow;
    case kSdbExpand: return gEngine.windowScale != 1.0;
    default: return true;
  }
}

// Sets the engine's record and the menu's own kind together; if they differed, followEngineState
// would close the new menu. It also clears the hover, so it comes before the first drawBar or
// drawPopup.
void opened(int kind) {
  gEngine.sideMenuState = kind;
  gMenu.kind = kind;
  gMenu.hover = gMenu.pressed = 0;
  windowRefresh = 3;
}

}  // namespace

void openTopBar() {
  MenuState& m = gMenu;
  freeImage();
  m.items.clear();
  for (const char* t : {"ゲーム終了", "タイトルヘ", "セーブ", "ロード", "設定", "ウィンドウ"}) m.items.push_back(sj(t));
  if (S(kSysPlayMode) == 2) m.items.push_back(sj("回想を終了"));
  const int screen = gEngine.systemScreen, s0 = S(kSysSaveControl);
  const bool onSaveOrConfig = screen == 4 || screen == 5;
  // Entries run parallel to the items, and pressTopBar acts on the same positions counted from 1.
  // A change to the order or number of items must be made in all three places.
  m.available = {true,
                 gMenuContext.titleMode != 1,
                 s0 < 1 && !onSaveOrConfig,
                 s0 < 2 && !onSaveOrConfig,
                 s0 != 3 && !onSaveOrConfig,
                 !onSaveOrConfig};
  if (m.items.size() == 7) m.available.push_back(!onSaveOrConfig);
  m.x = m.y = 0;
  m.width = gEngine.screenWidth;
  m.height = kBarHeight;
  m.picture = platPictureCreate(m.width, m.height);
  opened(kTopBar);
  drawBar();
}

void openSideMenu() {
  MenuState& m = gMenu;
  // The side menu may therefore stay shut after this call; openMenuByButton looks at gMenu.kind
  // afterwards for that reason.
  if (gMenuContext.titleMode == 1 || (gEngine.systemScreen >= 2 && gEngine.systemScreen <= 5)) return;
  freeImage();
  for (int i = 0; i < 5; ++i)
    if (pictureExists(rewriteGraphicName(kSidePictureNames[i]))) sidePictures[i] = readPicture(kSidePictureNames[i]);
  const SystemDefinitions& d = gSystemDefinitions;
  m.x = d.sideMenuX;
  m.y = d.sideMenuY;
  if (platPictureSize(sidePictures[0], &m.width, &m.height) == 0) {
    m.picture = platPictureCreate(m.width, m.height);
    platPictureCopyRect(sidePictures[0], 0, 0, m.width, m.height, m.picture, 0, 0);
  } else {
    // No body picture: the menu spans its buttons and shows only them.
    m.width = m.height = 0;
    for (const DefinedRect& r : d.sideMenuButtons) {
      m.width = std::max(m.width, r.x2);
      m.height = std::max(m.height, r.y2);
    }
    m.picture = platPictureCreate(std::max(1, m.width), std::max(1, m.height));
  }
  m.available.assign(kSideMenuButtons, true);
  for (int k = 0; k < kSideMenuButtons; ++k) {
    m.available[k] = sideButtonAvailable(k);
    DefinedRect r = buttonRect(k);
    // Each button is cut from the same place in the sheet that matches its state. A sheet that was
    // not found is -1, and the button is then left as the body shows it.
    int from = sidePictures[m.available[k] ? 1 : 2];
    if (r.x2 > r.x1 && r.y2 > r.y1 && from >= 0)
      platPictureCopyRect(from, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, m.picture, r.x1, r.y1);
  }
  for (int i = 0; i < 2; ++i) sideTextures[i] = sidePictures[3 + i] >= 0 ? platTextureFromPicture(sidePictures[3 + i]) : -1;
  remakeTexture();
  // Eight steps of sliding in, or none at all when short effects are set.
  m.slide = settingVar(kSetShortEffects) != 0 ? 0 : 8;
  opened(kSideMenu);
}

namespace {

bool inside(int x, int y, int x1, int y1, int x2, int y2) { return x >= x1 && x < x2 && y >= y1 && y < y2; }

void hoverTopBar() {
  MenuState& m = gMenu;
  if (gEngine.mouseY >= kBarHeight) {
    menuClose();
    return;
  }
  const int offset = gScreen.offsetX, x = gEngine.mouseX;
  int item = 0;
  // Counted from the picture's left edge, x = 130 gives 130 / 120 + 1 = 2. Columns 840 to 855 give
  // 8, which the size check below turns back into no item.
  if (x >= offset + 16 && x < offset + 856) item = (x - offset) / kBarStep + 1;
  if (item > (int)m.items.size() || (item > 0 && !m.available[item - 1])) item = 0;
  // Repainting makes a new texture, so it is done on a change of item and not on each pointer
  // move.
  if (item != m.hover) {
    m.hover = item;
    drawBar();
  }
}

void hoverPopup() {
  MenuState& m = gMenu;
  const int n = (int)m.items.size();
  int item = 0;
  if (inside(gEngine.mouseX, gEngine.mouseY, m.x, m.y, m.x + kPopupWidth, m.y + kRow * n))
    item = (gEngine.mouseY - m.y) / kRow + 1;
  if (item > 0 && !m.available[item - 1]) item = 0;
  if (item != m.hover) {
    m.hover = item;
    drawPopup();
  }
}

void hoverSideMenu() {
  MenuState& m = gMenu;
  // While the menu slides in, the pointer is ignored, even when it is outside the picture;
  // otherwise the menu could close before it had arrived.
  if (m.slide > 0) return;
  const int x = gEngine.mouseX - m.x, y = gEngine.mouseY - m.y;
  // Leaving the picture on any side closes it.
  if (x < 0 || y < 0 || x >= m.width || y >= m.height) {
    menuClose();
    return;
  }
  m.hover = 0;
  for (int k = 0; k < kSideMenuButtons; ++k) {
    DefinedRect r = buttonRect(k);
    if (!inside(x, y, r.x1, r.y1, r.x2, r.y2)) continue;
    // The first button under the pointer settles the matter: an unavailable one gives no hover,
    // and a later button that overlaps it is not tried. No repaint is needed, since menuDraw lays
    // the highlight over the body.
    if (m.available[k]) m.hover = k + 1;
    return;
  }
}

// Handles a right press during play with no menu open. True means the press is used up, even where
// no request results, as when the save control value of 3 keeps the pop-up shut.
bool pressNoMenu(int bits) {
  if (!(bits & 2) || gEngine.gameMode == 4 || S(kSysPlayMode) == 0 || gEngine.systemScreen != 0) return false;
  switch (settingVar(kSetRightClickAction)) {
    case 0:
      if (S(kSysSaveControl) < 3) openPopupMenu();
      return true;
    case 1: request(kMenuQuickAction, 2); return true;
    case 2: request(kMenuQuickAction, 1); return true;
    case 3:
      // The configuration file's own right-click choice.
      switch (gConfig.sideMenuRightClick) {
        case 0: request(kMenuQuickAction, 9); break;
        case 1: request(kMenuQuickAction, 16); break;
        case 2: request(kMenuQuickAction, 4); break;
        default: break;
      }
      return true;
    case 4: request(kMenuQuickAction, 16); return true;
    default: return false;
  }
}

void pressPopup(int bits) {
  // Read first, because menuClose sets the hover back to 0. Any press closes the pop-up, including
  // one beside it or on an unavailable item.
  const int item = gMenu.hover;
  menuClose();
  if (!(bits & 1) || item == 0) return;
  // Translates the item order into quick action numbers: hide window 2, skip 1, auto 4, log 3.
  // Items 5 and 6 exist only when a quick-save page is configured.
  static const int kActions[4] = {2, 1, 4, 3};
  if (item <= 4) request(kMenuQuickAction, kActions[item - 1]);
  else if (item == 5) request(kMenuQuickSave);
  else request(kMenuQuickLoad);
}

bool pressTopBar(int bits) {
  const int item = gMenu.hover;
  // Unlike the pop-up, the bar stays open and passes the press on when no item is hovered or the
  // left button is not involved.
  if (!(bits & 1) || item == 0) return false;
  menuClose();
  switch (item) {
    case 1: request(kMenuConfirm, 2); break;
    case 2: request(kMenuConfirm, 3); break;
    case 3: request(kMenuSaveScreen, 1); break;
    case 4: request(kMenuSaveScreen, 0); break;
    case 5: request(kMenuConfig); break;
    case 6: request(kMenuScreenMode, 0); break;
    case 7:
      if (S(kSysPlayMode) == 2) request(kMenuConfirm, 8);
      break;
    default: break;
  }
  return true;
}

}  // namespace

void openPopupMenu() {
  MenuState& m = gMenu;
  freeImage();
  m.items.clear();
  for (const char* t : {"窓消", "スキップ", "オート", "ログ"}) m.items.push_back(sj(t));
  const bool quickPage = quickSavePage() >= 0;
  if (quickPage) {
    m.items.push_back(sj("Ｑセーブ"));
    m.items.push_back(sj("Ｑロード"));
  }
  // Skipping is offered for a line already read, or for any line when the skip-unread setting is 2
  // or more, but not in title mode 1.
  const bool skip = !((S(kSysLineRead) == 0 && settingVar(kSetSkipUnread) < 2) || gMenuContext.titleMode == 1);
  m.available = {true, skip, true, true};
  if (quickPage) {
    m.available.push_back(S(kSysSaveControl) < 1);
    m.available.push_back(S(kSysSaveControl) < 2);
  }
  m.width = kPopupWidth;
  // The two extra rows hold the frame: four items make 82, the last highlight covers rows 61 to
  // 80, and row 81 stays black.
  m.height = kRow * (int)m.items.size() + 2;
  // Keeps the pop-up on the screen: with a width of 1280, a press at x = 1250 opens it at 1280 -
  // 80 = 1200. The outer maximum wins if the screen is smaller than the menu.
  m.x = std::max(0, std::min(gEngine.mouseX, gEngine.screenWidth - m.width));
  m.y = std::max(0, std::min(gEngine.mouseY, gEngine.screenHeight - m.height));
  m.picture = platPictureCreate(m.width, m.height);
  opened(kPopupMenu);
  drawPopup();
}

// The engine record is the truth: a reset of it (a new run) closes the menu here as well.
static void followEngineState() {
  if (gEngine.sideMenuState == 0 && gMenu.kind != 0) menuClose();
}

void menuHover() {
  followEngineState();
  switch (gMenu.kind) {
    case kPopupMenu: hoverPopup(); return;
    case kTopBar: hoverTopBar(); return;
    case kSideMenu: hoverSideMenu(); return;
    default: break;
  }
  const SystemDefinitions& d = gSystemDefinitions;
  // Once a side menu is defined, the top bar is not opened by the pointer, even in the two modes
  // that fill the display.
  if (d.sideMenu) {
    const DefinedRect& a = d.sideMenuArea;
    if (inside(gEngine.mouseX, gEngine.mouseY, a.x1, a.y1, a.x2, a.y2)) openSideMenu();
  } else if ((screenMode() == 1 || screenMode() == 2) && gEngine.mouseY >= 0 && gEngine.mouseY < kBarHeight) {
    openTopBar();
  }
}

bool menuPress(int bits) {
  followEngineState();
  if (gEngine.movieState != 0 || fullScreenStillShown() || gEngine.panelKind != 0 || gEngine.objectScriptState != 0)
    return false;
  // Comes before the menus, so a right press during skip or auto mode only stops that mode and
  // leaves an open menu as it is.
  if ((bits & 2) && (gEngine.skipMode || gEngine.autoMode)) {
    gEngine.skipMode = 0;
    gEngine.skipKeyHeld = 0;
    gEngine.autoMode = 0;
    setSysVar(kSysSkipMode, 0);
    return true;
  }
  switch (gMenu.kind) {
    case 0: return pressNoMenu(bits);
    case kPopupMenu: pressPopup(bits); return true;
    case kTopBar: return pressTopBar(bits);
    case kSideMenu:
      // Only remembers the button; menuRelease acts on it. Moving off the picture before letting
      // go closes the menu and so cancels the choice, while moving to another button does not
      // change it.
      if (bits & 1) gMenu.pressed = gMenu.hover;
      return true;
    default: return false;
  }
}

bool menuRelease(int) {
  followEngineState();
  if (gMenu.kind != kSideMenu || gMenu.pressed == 0) return false;
  const int k = gMenu.pressed - 1;
  menuClose();
  switch (k) {
    case kSdbEnd: request(kMenuConfirm, 2); break;
    case kSdbTitle: request(kMenuConfirm, 3); break;
    case kSdbViewerExit: request(kMenuViewerExit); break;
    case kSdbGalleryExit: request(kMenuGalleryExit); break;
    case kSdbSave: request(kMenuComposeThen, 0); break;
    case kSdbLoad: request(kMenuSaveScreen, 0); break;
    case kSdbQuickSave: request(kMenuComposeThen, 5); break;
    case kSdbQuickLoad: request(kMenuQuickAction, 6); break;
    case kSdbBacklog: request(kMenuQuickAction, 3); break;
    case kSdbAuto: request(kMenuQuickAction, 4); break;
    case kSdbSkip: request(kMenuQuickAction, 1); break;
    case kSdbConfig: request(kMenuQuickAction, 9); break;
    case kSdbWindow:
    case kSdbFull:
    case kSdbMaximised: request(kMenuScreenMode, k - kSdbWindow); break;
    case kSdbExpand: request(kMenuStandardScale); break;
    default: break;  // SDB_CLOSE
  }
  return true;
}

void menuStep() {
  // Late frames are caught up: from 8 with two frames behind, the slide goes to 5. It stops at 0,
  // where the pointer starts to count.
  if (gMenu.kind == kSideMenu && gMenu.slide > 0) gMenu.slide = std::max(0, gMenu.slide - 1 - gEngine.framesBehind);
}

// The alpha rises as the slide count falls: 8 gives 0, 4 gives 160, 2 gives 240, and 1 would give
// 280 but is held at 255.
int slideAlpha(int c) { return std::clamp(320 - 40 * c, 0, 255); }

void menuDraw() {
  const MenuState& m = gMenu;
  if (m.kind == 0 || m.texture < 0) return;
  platSetDrawBrightness(255, 255, 255);
  if (m.kind == kSideMenu && m.slide > 0) {
    platSetBlendAlpha(slideAlpha(m.slide));
    // Starts a full menu width to the right and moves left: a 200 wide menu at count 4 is drawn
    // 100 pixels from its place.
    platDrawTexture(m.x + m.width * m.slide / 8, m.y, m.texture, true);
    platSetBlendAlpha(255);
    return;
  }
  platSetBlendAlpha(255);
  if (m.kind == kTopBar) {
    platDrawTexture(gScreen.offsetX, 0, m.texture, true);
    return;
  }
  platDrawTexture(m.x, m.y, m.texture, true);
  if (m.kind != kSideMenu) return;
  // A held button keeps its pressed look even when the pointer has moved on to another one.
  const int item = m.pressed != 0 ? m.pressed : m.hover;
  const int texture = sideTextures[m.pressed != 0 ? 1 : 0];
  if (item == 0 || texture < 0) return;
  DefinedRect r = buttonRect(item - 1);
  if (r.x2 > r.x1 && r.y2 > r.y1) platDrawSub(m.x + r.x1, m.y + r.y1, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, texture, true);
}

void menuClose() {
  const bool wasOpen = gMenu.kind != 0;
  freeImage();
  gMenu.kind = 0;
  gMenu.hover = gMenu.pressed = 0;
  gMenu.slide = 0;
  gEngine.sideMenuState = 0;
  // Set only if a menu was really open, so closing twice asks for no extra refresh. A pending
  // request survives the close.
  if (wasOpen) windowRefresh = 0;
}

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

void resetMenus() {
  // Closes first so that the pictures and textures are freed before their handles are overwritten.
  // The refresh is cleared last, because the close may have just set it.
  menuClose();
  gMenu = MenuState();
  windowRefresh = -1;
}

void menuFocusRects(FocusRects& out) {
  const MenuState& m = gMenu;
  switch (m.kind) {
    case kPopupMenu:
      for (size_t i = 0; i < m.items.size(); ++i)
        if (m.available[i]) out.push_back({m.x, m.y + kRow * (int)i, m.x + kPopupWidth, m.y + kRow * ((int)i + 1)});
      break;
    case kTopBar:
      for (size_t i = 0; i < m.items.size(); ++i) {
        // Where the bar lights the item (its centre is where the hover finds it).
        const int x1 = gScreen.offsetX + kBarStep * (int)i + 8, x2 = x1 + kBarStep;
        // The rectangles are in screen coordinates, so the picture's offset is added. The seventh
        // item runs from 728 to 848 past the offset and still fits.
        if (m.available[i] && x2 <= gScreen.offsetX + 856) out.push_back({x1, 0, x2, kBarHeight});
      }
      break;
    case kSideMenu:
      for (int k = 0; k < kSideMenuButtons; ++k) {
        const DefinedRect r = buttonRect(k);
        if (m.available[k] && r.x2 > r.x1 && r.y2 > r.y1) out.push_back({m.x + r.x1, m.y + r.y1, m.x + r.x2, m.y + r.y2});
      }
      break;
    default: break;
  }
}

bool openMenuByButton() {
  followEngineState();
  // A menu already on screen counts as success, whatever the disable flag says; with none open,
  // the flag makes the call return false.
  if (gMenu.kind != 0 || disabled) return gMenu.kind != 0;
  if (gEngine.gameMode < 1 || gEngine.gameMode > 3 || gEngine.systemScreen != 0) return false;
  // The top bar in every screen mode: a pad cannot reach the window menu's save, load and settings.
  if (gSystemDefinitions.sideMenu) openSideMenu();
  else openTopBar();
  return gMenu.kind != 0;
}
