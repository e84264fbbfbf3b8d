#include "core/focus.h"

#include <algorithm>
#include <cstdlib>

#include "base/config.h"
#include "base/engine_state.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "core/input.h"
#include "extras/selection_tree.h"
#include "extras/viewer_screen.h"
#include "game/battle.h"
#include "graphics/composition.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "sound/speech.h"
#include "system/backlog_screen.h"
#include "system/config_screen.h"
#include "system/panels.h"
#include "system/save_screens.h"
#include "system/side_menu.h"
#include "text/choices.h"
#include "text/spoken_text.h"
#include "text/text_window.h"

namespace {

// A stick pushed past this counts as its d-pad direction; a trigger pulled past it as pressed.
constexpr int kAxisThreshold = 16384;
// A held direction moves the focus again after this many frames, then every kRepeatEvery.
constexpr int kRepeatAfter = 24, kRepeatEvery = 6;
constexpr int kDirections = PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT;

struct Focus {
  bool mode = false;      // the focus keys or the pad were used since the mouse last moved
  bool has = false;       // a control is focused
  FocusRect rect;
  int pointerX = 0, pointerY = 0;  // where the focus put the pointer (platform pixels)
  int padHeld = 0;        // buttons, stick directions and triggers held at the last step
  int heldFrames = 0;     // frames a direction has been held
  int screen = -1;        // the screen the focus was on (below): another one starts unfocused
};
Focus gFocus;

void enterMode();
void followMouse();
int screenKey();

// Triggers as two more buttons beside the platform's.
constexpr int kLeftTrigger = 1 << 20, kRightTrigger = 1 << 21;

int padState() {
  int bits = platPadButtons();
  const int x = platPadAxis(PAD_AXIS_LEFTX), y = platPadAxis(PAD_AXIS_LEFTY);
  if (x <= -kAxisThreshold) bits |= PAD_LEFT;
  if (x >= kAxisThreshold) bits |= PAD_RIGHT;
  if (y <= -kAxisThreshold) bits |= PAD_UP;
  if (y >= kAxisThreshold) bits |= PAD_DOWN;
  if (platPadAxis(PAD_AXIS_LTRIGGER) >= kAxisThreshold) bits |= kLeftTrigger;
  if (platPadAxis(PAD_AXIS_RTRIGGER) >= kAxisThreshold) bits |= kRightTrigger;
  return bits;
}

bool contains(const FocusRect& r, int x, int y) { return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2; }

// The pointer to a point of the game screen, as a mouse move there would put it.
void movePointerTo(int x, int y) {
  gFocus.pointerX = x + gScreen.offsetX;
  gFocus.pointerY = y + gScreen.offsetY;
  platMovePointer(gFocus.pointerX, gFocus.pointerY);
  gEngine.mouseRawX = gFocus.pointerX;
  gEngine.mouseRawY = gFocus.pointerY;
  gEngine.mouseX = x;
  gEngine.mouseY = y;
  onMove();
}

void focusOn(const FocusRect& r) {
  gFocus.has = true;
  gFocus.rect = r;
  movePointerTo((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  gFocus.screen = screenKey();
}

// The focused control's place among the targets; -1 when it is not among them.
int focusedIndex(const FocusRects& targets) {
  if (!gFocus.has) return -1;
  for (size_t i = 0; i < targets.size(); ++i)
    if (targets[i] == gFocus.rect) return (int)i;
  return -1;
}

// The next (+1) or previous (-1) control in reading order, round at either end; false when the
// screen has none.
bool moveFocus(int step) {
  enterMode();
  const FocusRects targets = focusTargets();
  if (targets.empty()) {
    gFocus.has = false;
    return false;
  }
  const int n = (int)targets.size();
  const int at = focusedIndex(targets);
  const int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
  focusOn(targets[next]);
  // Self-voicing says the label of the control that took the focus (markup read as the page is).
  if (!targets[next].label.empty()) speakLabel(spokenText(targets[next].label));
  return true;
}

// Where a press with nothing focused goes: the pointer where it is, unless a control lies under
// it (a button the focus left there) or it is off the screen; then a free point of the screen.
void parkPointer() {
  const FocusRects targets = focusTargets();
  auto free = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= gEngine.screenWidth || y >= gEngine.screenHeight) return false;
    for (const FocusRect& r : targets)
      if (contains(r, x, y)) return false;
    return true;
  };
  if (free(gEngine.mouseX, gEngine.mouseY)) return;
  const int w = gEngine.screenWidth, h = gEngine.screenHeight;
  const int points[][2] = {{w / 2, h / 2}, {w / 2, h / 4}, {w / 4, h / 2}, {3 * w / 4, h / 2}, {w / 2, 3 * h / 4}};
  for (const auto& p : points)
    if (free(p[0], p[1])) {
      movePointerTo(p[0], p[1]);
      return;
    }
}

// The left button down and up on the focused control (or on a free point when none is).
bool pressFocused() {
  enterMode();
  const FocusRects targets = focusTargets();
  const int at = focusedIndex(targets);
  if (at >= 0) focusOn(targets[at]);
  else {
    gFocus.has = false;
    parkPointer();
  }
  const bool pressed = onPress(1);
  const bool released = onRelease(1);
  return pressed || released;
}

// Focus mode from now on; the pointer as it is counts as where the focus left it.
void enterMode() {
  if (gFocus.mode) return;
  gFocus.mode = true;
  gFocus.pointerX = gEngine.mouseRawX;
  gFocus.pointerY = gEngine.mouseRawY;
}

// A mouse move since the focus last put the pointer ends focus mode. A scaled window may put the
// pointer back a pixel off where the focus asked for it: that is no move.
void followMouse() {
  const int dx = std::abs(gEngine.mouseRawX - gFocus.pointerX), dy = std::abs(gEngine.mouseRawY - gFocus.pointerY);
  if (gFocus.mode && (dx > 2 || dy > 2))
    gFocus.mode = gFocus.has = false;
}

// Which screen owns input; the focus of one screen means nothing on the next.
int screenKey() {
  const EngineState& e = gEngine;
  return ((e.panelKind * 8 + e.sideMenuState) * 16 + e.systemScreen) * 16 + e.gameMode;
}

void followScreen() {
  const int now = screenKey();
  if (now != gFocus.screen) gFocus.has = false;
  gFocus.screen = now;
}

// Left and right on a focused slider step it rather than move the focus.
bool stepFocusedSlider(int direction) {
  if (!gFocus.has) return false;
  const FocusRects targets = focusTargets();
  if (focusedIndex(targets) < 0) return false;
  return configStepSlider((gFocus.rect.x1 + gFocus.rect.x2) / 2, (gFocus.rect.y1 + gFocus.rect.y2) / 2, direction);
}

bool playing() { return sysVar(kSysPlayMode) != 0; }

// The shoulders: the wheel's two ways, as the Up and Down keys turn it.
bool turnWheel(int delta) {
  if (gConfig.keyDisable[4] || !playing()) return false;
  gEngine.wheelDelta = delta;
  onWheel();
  return true;
}

void holdSkip(bool on) {
  if (on) stopVoice();
  gEngine.skipMode = on ? 1 : 0;
  gEngine.skipKeyHeld = on ? 1 : 0;
  setSysVar(kSysSkipMode, on ? 1 : 0);
}

bool rowsTie(const FocusRect& first, const FocusRect& r) {
  const int middle = (r.y1 + r.y2) / 2;
  return middle >= first.y1 && middle < std::max(first.y2, first.y1 + 1);
}

}  // namespace

FocusRects readingOrder(const FocusRects& rects) {
  FocusRects byTop = rects;
  std::stable_sort(byTop.begin(), byTop.end(),
                   [](const FocusRect& a, const FocusRect& b) { return a.y1 + a.y2 < b.y1 + b.y2; });
  FocusRects out;
  size_t row = 0;
  while (row < byTop.size()) {
    size_t end = row + 1;
    while (end < byTop.size() && rowsTie(byTop[row], byTop[end])) ++end;
    FocusRects line(byTop.begin() + (long)row, byTop.begin() + (long)end);
    std::stable_sort(line.begin(), line.end(), [](const FocusRect& a, const FocusRect& b) { return a.x1 < b.x1; });
    out.insert(out.end(), line.begin(), line.end());
    row = end;
  }
  return out;
}

FocusRects focusTargets() {
  FocusRects r;
  if (gEngine.panelKind != 0) {
    panelFocusRects(r);
  } else if (gEngine.sideMenuState != 0) {
    menuFocusRects(r);
  } else {
    switch (gEngine.systemScreen) {
      case 2: listFocusRects(r); break;
      case 3: replayFocusRects(r); break;
      case 4: configFocusRects(r); break;
      case 5: saveScreenFocusRects(r); break;
      case 0:
        if (gEngine.gameMode == 2 || gEngine.gameMode == 3) choiceFocusRects(r);
        if (gEngine.gameMode >= 1 && gEngine.gameMode <= 3) windowButtonFocusRects(r);
        if (gEngine.gameMode == 5) viewerFocusRects(r);
        if (gEngine.gameMode == 9) selectionTreeFocusRects(r);
        if (gEngine.gameMode == 4) battleFocusRects(r);
        break;
      default: break;  // the hidden window and the panic picture take any press
    }
  }
  r.erase(std::remove_if(r.begin(), r.end(), [](const FocusRect& x) { return x.empty(); }), r.end());
  return readingOrder(r);
}

bool focusKeyDown(int code) {
  // The name entry's field takes the keys.
  if (gEngine.panelKind == 1) return false;
  followMouse();
  followScreen();
  switch (code) {
    // On a screen without controls the keys stay as unused as they were.
    case KEY_TAB: return moveFocus(gEngine.shiftHeld ? -1 : 1);
    case KEY_LEFT:
    case KEY_RIGHT: {
      const int direction = code == KEY_LEFT ? -1 : 1;
      return (gFocus.mode && stepFocusedSlider(direction)) || moveFocus(direction);
    }
    default: break;
  }
  if (!gFocus.mode) return false;
  switch (code) {
    case KEY_UP:
    case KEY_DOWN:
      if (focusTargets().empty()) return false;  // nothing to move between: the key's own meaning
      moveFocus(code == KEY_UP ? -1 : 1);
      return true;
    case KEY_RETURN:
    case KEY_NUMPADENTER: pressFocused(); return true;
    case KEY_ESCAPE:
      // The side menu takes no keys of its own; in focus mode Escape closes it.
      if (gEngine.sideMenuState == kSideMenu) {
        menuClose();
        return true;
      }
      return false;
    default: return false;
  }
}

bool focusPadStep() {
  const int now = padState();
  const int pressed = now & ~gFocus.padHeld;
  const int released = gFocus.padHeld & ~now;
  gFocus.padHeld = now;
  followMouse();
  followScreen();
  if (now != 0) enterMode();
  if (released & kRightTrigger) holdSkip(false);
  if (!pressed && !(now & kDirections)) {
    gFocus.heldFrames = 0;
    return (released & kRightTrigger) != 0;  // as the release of Ctrl
  }
  if (pressed & kRightTrigger) holdSkip(true);
  if ((pressed & kLeftTrigger) && !gConfig.keyDisable[2] && playing()) runSystemCommand(4);
  if (pressed & PAD_A) {
    pressFocused();
    return true;
  }
  if (pressed & PAD_B) {
    if (gEngine.sideMenuState == kSideMenu) menuClose();
    else onPress(2);
    return true;
  }
  if (pressed & PAD_START) {
    if (openMenuByButton()) {
      gFocus.has = false;
      moveFocus(1);
    }
    return true;
  }
  if (pressed & PAD_LSHOULDER) return turnWheel(2);
  if (pressed & PAD_RSHOULDER) return turnWheel(-2);
  // Directions: at once when pressed, then repeated while held.
  int moves = pressed & kDirections;
  if (now & kDirections) {
    ++gFocus.heldFrames;
    if (!moves && gFocus.heldFrames > kRepeatAfter && (gFocus.heldFrames - kRepeatAfter) % kRepeatEvery == 0)
      moves = now & kDirections;
  }
  if (moves & (PAD_LEFT | PAD_RIGHT)) {
    const int direction = (moves & PAD_LEFT) ? -1 : 1;
    if (!stepFocusedSlider(direction)) moveFocus(direction);
  } else if (moves & PAD_UP) {
    moveFocus(-1);
  } else if (moves & PAD_DOWN) {
    moveFocus(1);
  }
  return moves != 0 || pressed != 0;
}

bool focusModeOn() { return gFocus.mode; }

bool focusedRect(FocusRect* rect) {
  if (!gFocus.has || !gFocus.mode) return false;
  *rect = gFocus.rect;
  return true;
}

void drawFocus() {
  FocusRect r;
  if (!focusedRect(&r)) return;
  // A white ring between two dark ones, just outside the control, so the outline shows on light and dark pictures alike.
  const int x1 = r.x1 + gScreen.offsetX, y1 = r.y1 + gScreen.offsetY;
  const int x2 = r.x2 + gScreen.offsetX, y2 = r.y2 + gScreen.offsetY;
  platSetBlendAlpha(255);
  platDrawBox(x1 - 4, y1 - 4, x2 + 4, y2 + 4, 0x202020, false);
  platDrawBox(x1 - 3, y1 - 3, x2 + 3, y2 + 3, 0xFFFFFF, false);
  platDrawBox(x1 - 2, y1 - 2, x2 + 2, y2 + 2, 0xFFFFFF, false);
  platDrawBox(x1 - 1, y1 - 1, x2 + 1, y2 + 1, 0x202020, false);
}

void resetFocus() { gFocus = Focus(); }
