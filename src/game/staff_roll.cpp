/*
 * Scrolls text lines upwards and lets the script go on by elapsed steps. rollStep sets runsScript
 * when the accumulator passes the threshold, and addRollLine clears it, so each line waits its
 * turn. The lines sit in a ring of slots in gRoll that own their textures; startRoll must size it
 * first, or added lines are ignored. endRoll keeps mode 7 running until rollFrame has counted 256
 * frames and finishEnding brings the scene back.
 */
#include "game/staff_roll.h"

#include <algorithm>

#include "base/config.h"
#include "base/config_fields.h"
#include "base/engine_state.h"
#include "base/script_errors.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "game/menu_request.h"
#include "game/text_lines.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "text/scene_rebuild.h"

RollState gRoll;

namespace {

void freeLine(RollLine& l) {
  // Freed before the slot is overwritten, or the texture's number would be lost.
  if (l.texture >= 0) platTextureFree(l.texture);
  l = RollLine();
}

void freeLines() {
  for (RollLine& l : gRoll.slots) freeLine(l);
}

void clearBackgrounds() {
  for (int k = 0; k < 2; ++k) {
    if (gRoll.bgTexture[k] >= 0) platTextureFree(gRoll.bgTexture[k]);
    gRoll.bgTexture[k] = -1;
    gRoll.bgOpacity[k] = 0;
  }
}

// The fade is over: the scene of the story comes back and the script goes on.
void finishEnding() {
  clearBackgrounds();
  clearPictureCache();
  releaseBgcv();
  rebuildScene(true);
  gEngine.gameMode = 1;
  setSysVar(kSysMusicOnce, 0);
  gRoll.ending = false;
  gRoll.fadeCounter = 0;
  gEngine.waitState = 0;
}

void rollStep() {
  // Grows even while the lines are paused, so the script still gets its turns.
  gRoll.accumulator += 166;
  for (RollLine& l : gRoll.slots) {
    if (!l.used) continue;
    if (!gRoll.paused) --l.y;
    if (l.opacity < 255) l.opacity = std::min(255, l.opacity + 2);
    // Near the top the height sets the opacity and overrides the fade-in: y 100 gives 200, y 10
    // gives 20. At 0 the slot is emptied.
    if (l.y < 128) l.opacity = l.y * 2;
    if (l.y <= 0) freeLine(l);
  }
  int n = gRoll.newer, o = 1 - n;
  if (gRoll.bgOpacity[n] < 255) ++gRoll.bgOpacity[n];
  if (gRoll.bgOpacity[o] > 0) --gRoll.bgOpacity[o];
  // With speed 100 the threshold is 1000; six steps reach 996, so the seventh lets the script run.
  // The excess is dropped.
  if (gRoll.accumulator > gRoll.threshold) {
    gRoll.runsScript = true;
    gRoll.accumulator = 0;
  }
  if (gRoll.ending) gRoll.runsScript = false;
}

}  // namespace

bool rollRunsScript() { return gRoll.runsScript; }

void startRoll(int centreX, int speed, int lineHeight) {
  // The ring holds screen height / line height slots: a height of 0 or less has none.
  if (lineHeight <= 0) {
    reportScriptError("ROLLMODE: line height " + std::to_string(lineHeight));
    return;
  }
  setSysVar(kSysWindowShown, 0);
  // Must come before the values below, as it replaces the whole state.
  resetRoll();
  gRoll.centreX = centreX;
  gRoll.lineHeight = lineHeight;
  gRoll.threshold = speed * 10;
  gRoll.runsScript = true;
  // Height 768 with lines of 30 gives 25 + 10 = 35 slots. Once all are used, a new line takes the
  // oldest slot.
  gRoll.slots.assign(gEngine.screenHeight / lineHeight + 10, RollLine());
  gEngine.gameMode = 7;
  setSysVar(kSysMusicOnce, 1);
  askWindowMenuRefresh(4);
}

void addRollLine(const std::string& text) {
  gRoll.runsScript = false;
  if (gRoll.ending || gRoll.slots.empty()) return;
  gRoll.ring = (gRoll.ring + 1) % (int)gRoll.slots.size();
  RollLine& l = gRoll.slots[gRoll.ring];
  freeLine(l);
  if (text.empty()) return;
  int s = gConfig.values[kCfgColumnWidth];
  // Counts half a column per byte: 20 bytes at column width 24 give 240 + 20 = 260 pixels, so the
  // line starts 130 left of the centre.
  int width = (int)text.size() * s / 2 + 20;
  int picture = platPictureCreate(width, gRoll.lineHeight + 4);
  if (picture < 0) return;
  drawSizedLine(text, 0, 0, s - 2, s / 2, 0xFFFFFFu, picture);
  l.texture = platTextureFromPicture(picture);
  platPictureFree(picture);
  l.used = true;
  l.y = 600;
  l.x = gRoll.centreX - width / 2;
  l.opacity = 1;
}

void rollFrame() {
  if (gEngine.gameMode != 7) return;
  // Fast mode runs a fixed 30 steps and leaves framesBehind alone; otherwise the late frames are
  // made up for and cleared.
  int steps = gRoll.ending ? 1 : gRoll.fast ? 30 : 1;
  if (steps == 1) {
    steps = 1 + gEngine.framesBehind;
    gEngine.framesBehind = 0;
  }
  for (int k = 0; k < steps; ++k) rollStep();
  // Counted once per frame, not per step, so late frames do not shorten the fade.
  if (gRoll.ending && ++gRoll.fadeCounter >= 256) finishEnding();
}

void drawRoll() {
  int f = gRoll.ending ? 256 - gRoll.fadeCounter : 256;
  if (f <= 0) return;
  int ox = gScreen.offsetX, oy = gScreen.offsetY;
  int n = gRoll.newer, o = 1 - n;
  if (gRoll.bgTexture[o] >= 0) {
    // The older background is drawn at full strength and the newer one blended over it, so nothing
    // behind them shows through during the crossfade.
    platSetBlendAlpha(255);
    platDrawTexture(ox, oy, gRoll.bgTexture[o], false);
  }
  if (gRoll.bgTexture[n] >= 0) {
    platSetBlendAlpha(f * gRoll.bgOpacity[n] / 256);
    platDrawTexture(ox, oy, gRoll.bgTexture[n], true);
  }
  for (const RollLine& l : gRoll.slots) {
    if (!l.used || l.texture < 0) continue;
    // Both fades multiply: f 128 and opacity 200 give 100.
    platSetBlendAlpha(f * l.opacity / 256);
    platDrawTexture(ox + l.x, oy + l.y, l.texture, true);
  }
  platSetBlendAlpha(255);
}

void setRollBackground(const std::string& name) {
  // The two slots swap roles: the last background becomes the older one and the one before it is
  // freed. If the picture does not load, the older one stays visible.
  gRoll.newer = 1 - gRoll.newer;
  int n = gRoll.newer;
  if (gRoll.bgTexture[n] >= 0) platTextureFree(gRoll.bgTexture[n]);
  gRoll.bgTexture[n] = -1;
  gRoll.bgOpacity[n] = 0;
  int picture = loadPicture(name);
  if (picture >= 0) gRoll.bgTexture[n] = platTextureFromPicture(picture);
}

bool rollClicked(int) {
  // Stays on until resetRoll replaces the state.
  if (flagE(999)) gRoll.fast = true;
  return true;
}

void pauseRoll(int) { gRoll.paused = true; }

void endRoll() {
  clearBackgrounds();
  freeLines();
  gRoll.ending = true;
  gRoll.fadeCounter = 0;
  gRoll.runsScript = false;
  askWindowMenuRefresh(3);
}

void abortRoll() {
  freeLines();
  clearBackgrounds();
  gRoll.ending = false;
  gRoll.runsScript = false;
  // Other game modes are left as they are, so this can be called outside the roll.
  if (gEngine.gameMode == 7) gEngine.gameMode = 1;
  askWindowMenuRefresh(3);
}

void resetRoll() {
  // Textures go first, because the assignment below forgets their numbers. The game mode is not
  // touched.
  freeLines();
  clearBackgrounds();
  gRoll = RollState();
}
