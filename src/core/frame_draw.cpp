#include "core/frame_draw.h"

#include <algorithm>

#include "base/config.h"
#include "base/config_fields.h"
#include "base/engine_state.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "extras/selection_tree.h"
#include "extras/viewer_screen.h"
#include "game/battle.h"
#include "game/staff_roll.h"
#include "core/focus.h"
#include "core/window_menu.h"
#include "graphics/animations.h"
#include "graphics/composition.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "system/panels.h"
#include "system/backlog_screen.h"
#include "system/config_screen.h"
#include "system/save_screens.h"
#include "script/interpreter.h"
#include "sound/channels.h"
#include "system/screen_mode.h"
#include "system/side_menu.h"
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
  if (gEngine.gameMode == 4) rebuildBattleTextures();
  if (gEngine.gameMode == 9) remakeSelectionTreeTextures();
  remakeReplayTextures();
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
  drawManpus(0, dx, dy);
  drawSprites(dx, dy);
  drawManpus(1, dx, dy);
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

bool gDrawEveryFrame = false;
bool gAheadStep = false;
bool gCheckKnownStill = false;
// The last frame composed drew nothing: the back buffer holds the frame of the state before this step.
bool gLastUnchanged = false;
FrameDrawCounts gCounts;

// Draws the frame where it changed; returns drawFrame's result.
int drawChangedFrame() {
  ++gCounts.composed;
  // A transition or a shake changes the whole picture every frame: drawn at once, no summary.
  if (gDrawEveryFrame || gTransition.type != 0 || gShake.inFrame) {
    platBeginFrameDraw();
    int result = drawFrame();
    platEndFrameDraw();
    ++gCounts.drawn;
    ++gCounts.drawnInFull;
    return result;
  }
  // Summed up, then drawn where it differs from the frame the back buffer holds (the platform
  // draws the kept operations; the drawing code runs once).
  platBeginFrameSummary();
  int result = drawFrame();
  if (platEndFrameSummary() != 0) ++gCounts.drawn;
  return result;
}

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

// A full-screen movie ended this frame: cleaned up once the frame is drawn.
static bool gMovieEnded = false;

void advanceFrame() {
  AnimationEvent event = animationStep();
  if (event == AnimationEvent::SequenceEnded) refreshWindowMenu(0);
  if (event == AnimationEvent::MovieEnded) gMovieEnded = true;
  if (sceneDrawn()) shakeStep();
  transitionStep();
  gParts = framePartsNow();
  if (gParts.window) advanceWindow();
  if (gParts.clickIcon) advanceClickIcon();
  if (gEngine.gameMode == 4) advanceBattle();
  // The menus and the panel sit on top of every screen.
  menuStep();
  panelStep();
}

int drawFrame() {
  int mode = gEngine.gameMode;
  bool scene = sceneDrawn();
  // An opaque background over the whole back buffer replaces every pixel the clear would set.
  if (!(scene && !gShake.inFrame && backgroundCoversBackBuffer())) platClearBackBuffer();
  if (probeTextureLost()) recoverLostTextures();
  platSetBlendAlpha(255);
  platSetDrawBrightness(255, 255, 255);
  // A full-screen sequence or movie stands in for the scene; the bars are still drawn.
  if (drawFullScreenMedia()) {
    platSetBlendAlpha(255);
    drawBars();
    return 0;
  }
  if (scene) drawScene();
  else if (gEngine.systemScreen == 7) drawPanicPicture();
  else if (mode == 3) drawClickMap();
  else if (mode == 5) drawViewer();
  else if (mode == 4) drawBattle();
  else if (mode == 7) drawRoll();
  else if (mode == 9) drawSelectionTree();
  if (gEngine.systemScreen == 2) listDraw();
  if (gEngine.systemScreen == 3) replayDraw();
  if (gEngine.systemScreen == 5) saveScreenDraw();
  if (gEngine.systemScreen == 4) configDraw();
  // The menus, then the panel, over the screens.
  menuDraw();
  panelDraw();
  drawFocus();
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
  if (gEngine.gameMode == 4) settleBattle();
  gParts = FrameParts();
  settleTransition(drawResult);
  if (gMovieEnded) {
    gMovieEnded = false;
    cleanUpEndedMovie();
  }
  gEngine.framesBehind = 0;
}

void composeFrame() {
  // Decided before the click icon moves on: whether this step can show its next frame.
  // Only after a step that drew nothing: the end of a transition, say, leaves a still state whose
  // first frame differs from the last one drawn.
  const bool still = (gAheadStep || gCheckKnownStill) && gLastUnchanged && drawingKnownStill();
  advanceFrame();
  if (still) ++gCounts.knownStill;
  if (still && !gCheckKnownStill) {
    // Nothing to draw, and nothing to sum up: the back buffer holds this frame already.
    ++gCounts.composed;
    settleFrame(0);
    return;  // gLastUnchanged stays true
  }
  const int drawn = gCounts.drawn;
  settleFrame(drawChangedFrame());
  gLastUnchanged = gCounts.drawn == drawn;
  if (still && !gLastUnchanged) ++gCounts.knownStillDrawn;
}

int stillStepsAhead() {
  const EngineState& e = gEngine;
  if ((e.gameMode != 1 && e.gameMode != 2) || e.systemScreen != 0 || e.previousSystemScreen != 0 ||
      e.panelKind != 0 || e.sideMenuState != 0 || e.movieState != 0 || e.objectScriptState != 0 ||
      e.waitTimer != 0 || e.skipMode || e.autoMode)
    return 0;
  if (e.gameMode == 1 && e.waitState != 1 && e.waitState != 2) return 0;
  // A choice waits for the pointer: nothing moves unless it is being decided (its blink) or is a
  // click map (its highlights may fade).
  if (e.gameMode == 2) {
    if (gClickMap.active || gChoice.countdown != 0) return 0;
    for (int i = 0; i < gChoice.count; ++i)
      if (gChoice.options[i].fade) return 0;
  }
  if (messageTyping() || windowFading() || gTransition.type != 0 || gShake.kind != 0) return 0;
  if (gBackground.mode == 4 || gBackground.mode == 5) return 0;  // a movie or sequence plays behind
  if (gScript.syncFired < gScript.syncCount || voicePlaying()) return 0;
  if (gSound.rampLevel >= 0 || gSound.musicFadeLeft > 0) return 0;
  for (int step : gSound.loopStep)
    if (step != 0) return 0;
  // Held buttons and keys as the input step last read them (reading the platform's here would
  // take presses from the input step).
  if (e.mouseButtons != 0) return 0;
  for (uint8_t k : e.keyTables[e.currentKeyTable & 1])
    if (k) return 0;
  // The click icon moves on one tick a step and shows its next frame when the ticks are full.
  const int frames = gConfig.values[kCfgClickIconFrames];
  const int ticks = std::max(1, gConfig.values[kCfgClickIconTicks]);
  if (e.gameMode == 1 && e.waitState == 1 && frames > 0) return std::max(0, ticks - gWindow.clickTick);
  return 30;
}

void setDrawEveryFrame(bool on) { gDrawEveryFrame = on; }
bool drawEveryFrame() { return gDrawEveryFrame; }
FrameDrawCounts frameDrawCounts() { return gCounts; }
void resetFrameDrawCounts() {
  gCounts = FrameDrawCounts();
  gLastUnchanged = false;
}

bool drawingKnownStill() {
  // A message wait only: a choice follows the pointer, which the summaries watch.
  if (gDrawEveryFrame || gEngine.gameMode != 1 || stillStepsAhead() <= 1) return false;
  // What moves while it is drawn or between steps and that the state list above leaves to the
  // summaries: a zoom (its drawing moves it) and a running manpu program.
  const BackgroundLayer& b = gBackground;
  if (b.mode == 1 || b.mode == 3 || (b.mode == 2 && b.framesLeft > 0)) return false;
  for (const ManpuSlot& m : gManpus)
    if (m.state == 1) return false;
  return true;
}

void setStepAheadOfSleep(bool on) { gAheadStep = on; }
void setCheckKnownStill(bool on) { gCheckKnownStill = on; }
