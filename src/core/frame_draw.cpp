#include "core/frame_draw.h"

#include "base/engine_state.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "graphics/composition.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "system/config_screen.h"
#include "system/save_screens.h"
#include "system/screen_mode.h"
#include "text/choices.h"
#include "text/message.h"
#include "text/scene_rebuild.h"
#include "text/text_window.h"

namespace {

// The probe texture is gone: the platform has lost its textures. Going back to the window rebuilds
// the scene; in the window already that would do nothing, so the scene is rebuilt here.
void recoverLostTextures() {
  if (screenMode() != 0) setScreenMode(0);
  else rebuildScene(true);
  remakeTextTextures();
}

// The scene layers are drawn (not a panic screen, a click map's own picture or a mode that
// draws its own screen).
bool sceneDrawn() {
  int mode = gEngine.gameMode;
  return gEngine.systemScreen != 7 && !(mode == 3 && clickMapHasBasePicture()) &&
         !(mode == 4 || mode == 5 || mode == 7 || mode == 8 || mode == 9 || mode == 10);
}

void drawScene() {
  int dx = gShake.dx, dy = gShake.dy;
  drawBackgroundLayer(dx, dy, gShake.bx, gShake.by);
  drawObjects(1, dx, dy);
  drawManpus(0);
  drawSprites(dx, dy);
  drawManpus(1);
  platSetBlendAlpha(255);
  int level = sysVar(kSysOverlayLevel);
  if (level == 0) drawOverlay(dx, dy);
  drawObjects(2, dx, dy);
  if (gEngine.systemScreen == 2) return;
  drawWindow(gScreen.offsetX, gScreen.offsetY);
  if (gEngine.gameMode == 3) {
    drawClickMap();
    return;
  }
  drawClickIcon(gScreen.offsetX, gScreen.offsetY);
  drawObjects(3, dx, dy);
  if (level == 2) drawOverlay(dx, dy);
  if (gEngine.systemScreen != 3 && gEngine.gameMode == 2) drawChoices();
}

// What the frame draws of the window and the choices, as drawFrame decides it; taken once the
// shake and the transition have moved on, so the steps before and after drawing follow it.
struct FrameParts {
  bool window = false, clickIcon = false, choices = false, clickMap = false;
};

FrameParts gParts;

FrameParts framePartsNow() {
  FrameParts p;
  const bool scene = sceneDrawn();
  if (scene && gEngine.systemScreen != 2) {
    p.window = true;
    p.clickMap = gEngine.gameMode == 3;
    p.clickIcon = !p.clickMap;
    p.choices = !p.clickMap && gEngine.systemScreen != 3 && gEngine.gameMode == 2;
  } else if (!scene && gEngine.systemScreen != 7) {
    p.clickMap = gEngine.gameMode == 3;
  }
  return p;
}

}  // namespace

void advanceFrame() {
  if (sceneDrawn()) shakeStep();
  transitionStep();
  gParts = framePartsNow();
  if (gParts.window) advanceWindow();
  if (gParts.clickIcon) advanceClickIcon();
}

int drawFrame() {
  int mode = gEngine.gameMode;
  bool scene = sceneDrawn();
  // An opaque background over the whole back buffer replaces every pixel the clear would set.
  if (!(scene && !gShake.inFrame && backgroundCoversBackBuffer())) platClearBackBuffer();
  if (probeTextureLost()) recoverLostTextures();
  platSetBlendAlpha(255);
  platSetDrawBrightness(255, 255, 255);
  if (scene) drawScene();
  else if (gEngine.systemScreen == 7) drawPanicPicture();
  else if (mode == 3) drawClickMap();
  if (gEngine.systemScreen == 5) saveScreenDraw();
  if (gEngine.systemScreen == 4) configDraw();
  // Modes 4, 5 and 7 to 10 draw their own screens.
  // A transition a tag in the page starts takes this frame as its old screen: the one that
  // runs now is not drawn over it.
  int result = pageEffectsStartTransition() ? 0 : drawTransition();
  platSetBlendAlpha(255);
  drawBars();
  return result;
}

void settleFrame(int drawResult) {
  // The tags the reveal reached act on the scene now that it is drawn; a transition one starts
  // takes the frame just drawn as its old screen.
  applyPageEffects();
  if (gParts.choices) settleChoices();
  if (gParts.clickMap) settleClickMap();
  gParts = FrameParts();
  settleTransition(drawResult);
  gEngine.framesBehind = 0;
}

void composeFrame() {
  advanceFrame();
  settleFrame(drawFrame());
}
