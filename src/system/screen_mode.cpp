/*
 * Moves the game between a window, exclusive full screen and a borderless window over the desktop,
 * and works out the back buffer size and picture offset for them. setScreenMode hands over to one
 * of three routines; each undoes the mode being left before it records the new one in gScreenMode,
 * because leaveMaximised does nothing unless the recorded mode is still 2. After a switch the
 * scene is rebuilt, the setting stored and a flag raised that takeScreenModeSwitch hands out once.
 */
#include "system/screen_mode.h"

#include <cmath>

#include "base/config.h"
#include "base/engine_state.h"
#include "graphics/composition.h"
#include "platform/platform.h"
#include "text/scene_rebuild.h"

ScreenModeState gScreenMode;

namespace {

constexpr int kMaxListedModes = 1000;

int gameWidth() { return gConfig.screenWidth; }
int gameHeight() { return gConfig.screenHeight; }

void storeMode(int mode) {
  gConfig.screenModeSetting = mode;
  platSettingsSetInt(userSettingsKey(), gConfig.registrySection, "CFG_SCR", mode);
}

// Bit 0 stands for a horizontal offset and bit 1 for a vertical one, so this has to run after the
// offsets have their final values.
void recomputeBarFlags() {
  gScreen.barFlags = (gScreen.offsetX != 0 ? 1 : 0) | (gScreen.offsetY != 0 ? 2 : 0);
}

bool listed(const std::vector<PlatDisplayMode>& modes, int w, int h, int depth) {
  for (const PlatDisplayMode& m : modes)
    if (m.width == w && m.height == h && m.depth == depth) return true;
  return false;
}

// The parts of a switch that are the same for every mode: the scene made again for the new
// back buffer, and core told to see to the window menu and the timing.
void finishSwitch() {
  rebuildScene(true);
  gScreenMode.switched = true;
}

int toWindow() {
  platSetWindowBorderless(false);
  if (gScreenMode.mode == 1) leaveFullScreen();
  else if (gScreenMode.mode == 2) leaveMaximised();
  gScreen.offsetX = gScreen.offsetY = 0;
  gScreenMode.mode = 0;
  finishSwitch();
  storeMode(0);
  recomputeBarFlags();
  return 0;
}

int toFullScreen() {
  if (gScreenMode.mode == 2) leaveMaximised();
  int dw = 0, dh = 0;
  platDesktopSize(&dw, &dh);
  std::vector<PlatDisplayMode> modes;
  // The list is only read when the forced size and the 800 x 600 rule leave the choice open.
  if (gConfig.fullScreenWidth == 0 && !(gameWidth() == 800 && gameHeight() == 600))
    modes = platDisplayModes(kMaxListedModes);
  FullScreenChoice c = chooseFullScreenMode(gameWidth(), gameHeight(), gConfig.fullScreenWidth,
                                            gConfig.fullScreenHeight, dw, dh, modes);
  // No mode to go to ends like a refused switch: in the window, with "CFG_SCR" 0.
  if (!c.found || platSetWindowed(false) != 0 || platSetGraphicsMode(c.width, c.height) != 0) {
    // The refusal can come after the platform has already left the window or changed its size, so
    // both are put back here, together with the offsets and the back buffer record.
    platSetGraphicsMode(gameWidth(), gameHeight());
    platSetWindowed(true);
    gScreen.offsetX = gScreen.offsetY = 0;
    gScreenMode.mode = 0;
    gScreenMode.backWidth = gScreenMode.backHeight = 0;
    finishSwitch();
    storeMode(0);
    recomputeBarFlags();
    return 1;
  }
  platMenuReset();
  platShowPointer(true);
  gScreenMode.mode = 1;
  gScreenMode.backWidth = c.width;
  gScreenMode.backHeight = c.height;
  // Centres the picture: a 1024 x 768 game in a 1366 x 768 mode gets offsetX (1366 - 1024) / 2 =
  // 171 and offsetY 0. A mode smaller than the game gives 0, not a negative offset.
  gScreen.offsetX = c.width > gameWidth() ? (c.width - gameWidth()) / 2 : 0;
  gScreen.offsetY = c.height > gameHeight() ? (c.height - gameHeight()) / 2 : 0;
  finishSwitch();
  storeMode(1);
  recomputeBarFlags();
  return 0;
}

int toMaximised() {
  if (gScreenMode.mode == 1) leaveFullScreen();
  int dw = 0, dh = 0;
  platDesktopSize(&dw, &dh);
  MaximisedGeometry g = maximisedGeometry(gameWidth(), gameHeight(), dw, dh);
  if (platSetGraphicsMode(g.backWidth, g.backHeight) != 0) {
    recomputeBarFlags();
    return 1;
  }
  gScreen.offsetX = g.offsetX;
  gScreen.offsetY = g.offsetY;
  gScreenMode.backWidth = g.backWidth;
  gScreenMode.backHeight = g.backHeight;
  platSetWindowBorderless(true);
  platSetWindowPosition(0, 0);
  platMenuReset();
  platShowPointer(true);
  gScreenMode.mode = 2;
  rebuildScene(true);
  // The scale follows the side that was extended: 1280 x 720 on a 1920 x 1200 desktop is
  // heightened to 1280 x 800 and gets 1200 / 800 = 1.5. An unchanged size goes by the width.
  double scale = g.heightened ? (double)dh / g.backHeight : (double)dw / g.backWidth;
  gEngine.windowScale = scale;
  platSetWindowScale(scale, -1.0);
  gScreenMode.switched = true;
  // The taskbar and the Start button are another system's: there is nothing to hide here.
  storeMode(2);
  recomputeBarFlags();
  return 0;
}

}  // namespace

FullScreenChoice chooseFullScreenMode(int w, int h, int forcedWidth, int forcedHeight, int desktopWidth,
                                      int desktopHeight, const std::vector<PlatDisplayMode>& modes) {
  FullScreenChoice c;
  if (forcedWidth != 0) {
    c.found = forcedWidth > 0 && forcedHeight > 0;
    c.width = forcedWidth;
    c.height = forcedHeight;
    return c;
  }
  if (w == 800 && h == 600) {
    c.found = true;
    c.width = 800;
    c.height = 600;
    return c;
  }
  if (w == 1024 && h == 768 && desktopWidth == 1920 && desktopHeight == 1080) {
    // Walking from the end lets the order of the list decide between the three widths, not their
    // size. Without a match the general rule below still applies.
    for (size_t i = modes.size(); i-- > 0;) {
      const PlatDisplayMode& m = modes[i];
      if (m.depth == 32 && m.height == 768 && (m.width == 1366 || m.width == 1360 || m.width == 1280)) {
        c.found = true;
        c.width = m.width;
        c.height = m.height;
        return c;
      }
    }
  }
  if (w <= 0 || h <= 0) return c;
  int k = w, g = h;
  // The target is 16 : 9 whatever the desktop is; only maximised mode takes the desktop's shape.
  const double target = 1920.0 / 1080.0, aspect = (double)w / (double)h;
  // Shapes less than 0.05 apart count as equal, so a 1280 x 720 game keeps its size. 1024 x 768 is
  // 0.44 away and is widened: 1024 * 1.7778 / 1.3333 + 0.5 truncates to 1365, so the target is
  // 1365 x 768.
  if ((int)(std::fabs(target - aspect) * 100.0) >= 5) {
    if (target <= aspect) g = (int)(h * aspect / target + 0.5);
    else k = (int)(w * target / aspect + 0.5);
  }
  for (int depth : {32, 16})
    if (listed(modes, k, g, depth)) {
      c.found = true;
      c.width = k;
      c.height = g;
      c.depth = depth;
      return c;
    }
  int best = -1;
  for (size_t i = 0; i < modes.size(); ++i) {
    const PlatDisplayMode& m = modes[i];
    // For a target of 1365 x 768 this admits widths 1365 to 2729 and heights 768 to 1535, so a
    // 1366 x 768 entry qualifies. Only the width ranks the candidates.
    if (m.width < k || m.width >= 2 * k || m.height < g || m.height >= 2 * g) continue;
    if (best < 0 || m.width <= modes[best].width) best = (int)i;
  }
  if (best < 0) return c;
  c.found = true;
  c.width = modes[best].width;
  c.height = modes[best].height;
  c.depth = 32;
  return c;
}

MaximisedGeometry maximisedGeometry(int w, int h, int desktopWidth, int desktopHeight) {
  MaximisedGeometry g;
  g.backWidth = w;
  g.backHeight = h;
  if (w <= 0 || h <= 0 || desktopWidth <= 0 || desktopHeight <= 0) return g;
  const double desktop = (double)desktopWidth / desktopHeight, aspect = (double)w / h;
  // Close shapes keep the game's size and zero offsets. Otherwise just one side grows: 1024 x 768
  // on a 1920 x 1080 desktop becomes 1365 wide, with offsetX 341 / 2 = 170.
  if ((int)(std::fabs(desktop - aspect) * 100.0) < 5) return g;
  if (desktop > aspect) {
    g.backWidth = (int)(w * desktop / aspect + 0.5);
    g.offsetX = (g.backWidth - w) / 2;
  } else {
    g.backHeight = (int)(h * aspect / desktop + 0.5);
    g.offsetY = (g.backHeight - h) / 2;
    g.heightened = true;
  }
  return g;
}

int screenMode() { return gScreenMode.mode; }

int setScreenMode(int mode) {
  if (mode == gScreenMode.mode) return 0;
  switch (mode) {
    case 0: return toWindow();
    case 1: return toFullScreen();
    case 2: return toMaximised();
    default: return 1;
  }
}

// Leaves gScreenMode.mode and the picture offsets alone; the callers set those.
void leaveFullScreen() {
  platSetWindowBorderless(false);
  platSetWindowed(true);
  // SDL reports no return to the window of its own accord, so the mode is simply set after it.
  platSetGraphicsMode(gameWidth(), gameHeight());
  gScreenMode.backWidth = gScreenMode.backHeight = 0;
}

void leaveMaximised() {
  if (gScreenMode.mode != 2) return;
  int bw = 0, bh = 0;
  platPictureSize(platBackBuffer(), &bw, &bh);
  if (bw != gameWidth() || bh != gameHeight()) platSetGraphicsMode(gameWidth(), gameHeight());
  gScreenMode.backWidth = gScreenMode.backHeight = 0;
  gScreen.offsetX = gScreen.offsetY = 0;
  gScreen.barFlags = 0;
  double scale = 1.0;
  // Shrinks the window when the game's height plus 64 does not fit the work area: a 720 high game
  // with 740 rows available gets 740 / 784, about 0.94.
  if (gConfig.windowSizing == 0 && platWorkAreaHeight() < gameHeight() + 64)
    scale = (double)platWorkAreaHeight() / (double)(gameHeight() + 64);
  gEngine.windowScale = scale;
  platSetWindowScale(scale, -1.0);
}

bool takeScreenModeSwitch() {
  bool s = gScreenMode.switched;
  gScreenMode.switched = false;
  return s;
}

void resetScreenMode() { gScreenMode = ScreenModeState(); }
