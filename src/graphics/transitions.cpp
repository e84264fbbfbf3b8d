/*
 * Runs the change from the old screen to the new one, and the screen shake. beginTransition or
 * startRuleFade copies the last frame and sets a type and a counter; transitionStep moves the
 * counter, drawTransition draws what remains of the old screen, and settleTransition releases
 * everything once finished is set. That order matters, because the old screen is still needed by
 * the last draw. A rule made for one effect is freed with its transition, while the mask set by
 * name stays for later fades.
 */
#include "graphics/transitions.h"

#include <cmath>

#include "archive/resource_lookup.h"
#include "base/engine_state.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "graphics/composition.h"
#include "platform/platform.h"

ShakeState gShake;
TransitionState gTransition;

namespace {

// A texture of one pixel, drawn only to find out whether textures have been lost.
int gProbe = -1;

int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The old screen: the game-screen rectangle of the back buffer, which between frames holds the
// frame last drawn (a tag in the page starts its transition once its frame is drawn).
void captureOldScreen() {
  int w = gEngine.screenWidth, h = gEngine.screenHeight;
  int ox = gScreen.offsetX, oy = gScreen.offsetY;
  platTextureFree(gTransition.oldScreen);
  // A failed copy is tried once more with a new texture. After a second failure oldScreen is -1.
  for (int attempt = 0; attempt < 2; ++attempt) {
    gTransition.oldScreen = platTextureBlank(w, h);
    if (platTextureCopyBackBuffer(gTransition.oldScreen, ox, oy, ox + w, oy + h) == 0) return;
    platTextureFree(gTransition.oldScreen);
    gTransition.oldScreen = -1;
  }
}

// Frees only the rule made by makeRulePattern. The mask rule has its own texture and is not
// touched.
void freeGeneratedRule() {
  platPictureFree(gTransition.rulePicture);
  platTextureFree(gTransition.ruleTexture);
  gTransition.rulePicture = gTransition.ruleTexture = -1;
}

void endTransition() {
  gTransition.type = 0;
  gTransition.finished = false;
  gEngine.movieState = 0;
  platTextureFree(gTransition.oldScreen);
  gTransition.oldScreen = -1;
  freeGeneratedRule();
  // The speed register holds for one transition only; the next runs at speed 0 unless it is set
  // again.
  setSysVar(kSysTransitionSpeed, 0);
}

}  // namespace

// Works out the offsets for one frame, then counts down. dx and dy serve kinds 1 to 3, bx and by
// kind 4. inFrame is set before the countdown, so the frame that ends the shake still counts as
// shaken.
void shakeStep() {
  ShakeState& k = gShake;
  k.dx = k.dy = k.bx = k.by = 0;
  k.inFrame = k.kind != 0;
  if (k.kind == 0) return;
  int a = k.amplitude, r = k.remaining, t = k.total > 0 ? k.total : 1;
  // Gives -a to a - 1. The test keeps an amplitude of 0 away from the modulo.
  auto jitter = [a]() { return a > 0 ? platRandom() % (2 * a) - a : 0; };
  switch (k.kind) {
    // Swings from side to side and dies away. With amplitude 10 and total 8, remaining 8 gives 10
    // and remaining 7 gives -8.
    case 1: k.dx = (r & 1) ? -(a * r / t) : a * r / t; break;
    case 2: k.dy = (r & 1) ? -(a * r / t) : a * r / t; break;
    case 3:
      k.dx = jitter() * r / t;
      k.dy = jitter() * r / t;
      break;
    case 4:
      k.bx = jitter();
      k.by = jitter();
      break;
    default: break;
  }
  if (k.remaining > 0) {
    // The count falls on every third call, so a swing to one side is held for three frames.
    if (++k.subStep % 3 == 0) --k.remaining;
    if (k.remaining == 0) {
      k.kind = 0;
      gEngine.movieState = 0;
    }
  }
}

namespace {

// Blinds: the strip count, strip size and how much of strip j the old screen keeps.
void drawBlinds(int type, int step) {
  int w = gEngine.screenWidth, h = gEngine.screenHeight;
  int ox = gScreen.offsetX, oy = gScreen.offsetY, old = gTransition.oldScreen;
  bool columns = type == 11 || type == 13;
  int size = columns ? 32 : 24;
  int strips = (columns ? w : h) / size;
  bool reversed = type == 13 || type == 14;
  // Neighbouring strips start one step apart. With size 32 and step 10, strip 0 keeps 22, strip 5
  // keeps 27, and strips from 10 on are still whole.
  for (int j = 0; j < strips; ++j) {
    // Right to left and bottom to top: the strips close in the mirrored order too.
    int keep = size - step + (reversed ? strips - 1 - j : j);
    if (keep > size) keep = size;
    if (keep <= 0) continue;
    int at = j * size;
    if (type == 11) platDrawSub(ox + at, oy, at, 0, keep, h, old, false);
    else if (type == 13) platDrawSub(ox + at + size - keep, oy, at + size - keep, 0, keep, h, old, false);
    else if (type == 12) platDrawSub(ox, oy + at, 0, at, w, keep, old, false);
    else platDrawSub(ox, oy + at + size - keep, 0, at + size - keep, w, keep, old, false);
  }
}

// Iris: the old screen outside (opening) or inside (closing) a circle about the screen centre.
void drawIris(int radius, bool outside) {
  int w = gEngine.screenWidth, h = gEngine.screenHeight;
  int ox = gScreen.offsetX, oy = gScreen.offsetY, old = gTransition.oldScreen;
  int cx = w / 2, cy = h / 2;
  for (int y = 0; y < h; ++y) {
    int d = y - cy;
    // Half the chord of the circle on this row: radius 100 at a distance of 60 gives 80. Rows the
    // circle misses get -1.
    long inside = (long)radius * radius - (long)d * d;
    int half = radius > 0 && inside >= 0 ? (int)std::sqrt((double)inside) : -1;
    if (outside) {
      if (half < 0) {
        platDrawSub(ox, oy + y, 0, y, w, 1, old, false);
        continue;
      }
      if (cx - half > 0) platDrawSub(ox, oy + y, 0, y, cx - half, 1, old, false);
      if (cx + half < w) platDrawSub(ox + cx + half, oy + y, cx + half, y, w - cx - half, 1, old, false);
    } else if (half >= 0) {
      platDrawSub(ox + cx - half, oy + y, cx - half, y, 2 * half, 1, old, false);
    }
  }
}

// Pixels of radius per counted frame, by speed register. Speed 1 is the fastest, and 2 to 4 are
// slower than 0.
const int kIrisFactor[5] = {20, 40, 10, 5, 3};
// How much of the 255 count a frame takes off. At speed 0 that is 8, so the pattern runs 32
// frames.
const int kPatternAdvance[5] = {8, 16, 4, 2, 1};

int speedRegister() {
  // A value outside 0..4 counts as 0, which keeps the index inside the speed tables.
  int v = sysVar(kSysTransitionSpeed);
  return v < 0 || v > 4 ? 0 : v;
}

// How far the blinds have closed after n frames at the speed register's rate.
int blindsStep(int n) {
  static const int kMul[5] = {1, 3, 1, 1, 1}, kDiv[5] = {1, 1, 2, 3, 4};
  return n * kMul[speedRegister()] / kDiv[speedRegister()];
}

}  // namespace

// Moves the counter by the frames now due and returns true when the transition has ended or none
// is running. It frees nothing, so the last frame can still be drawn.
bool transitionStep() {
  TransitionState& t = gTransition;
  if (t.type == 0) return true;
  int s = gEngine.framesBehind;
  int w = gEngine.screenWidth;
  bool done = false;
  auto advance = [&](int k) {
    // Frames that were missed are counted too, so a slow machine takes larger steps rather than
    // longer. From 255 by 16 takes 16 steps when none are missed.
    t.counter -= k * (s + 1);
    if (t.counter <= 0) {
      t.counter = 0;
      done = true;
    }
  };
  switch (t.type) {
    case 1: case 2: case 3: advance(t.type == 1 ? 32 : t.type == 2 ? 16 : 4); break;
    case 5: case 6: case 7: case 8: case 9: case 10: {
      // Types 5 to 7 and 8 to 10 share the same three rates; they differ in the edge that
      // drawTransition uses.
      int k = (t.type - 5) % 3;
      advance(k == 0 ? 16 : k == 1 ? 8 : 4);
      if (t.type == 10) {
        // The slowest hard fade makes up for skipped frames twice over.
        t.counter -= 4 * s;
        if (t.counter <= 0) {
          t.counter = 0;
          done = true;
        }
        gEngine.framesBehind = 0;
      }
      break;
    }
    case 11: case 12: case 13: case 14: {
      // The count stays unscaled; scaling each increment by integer division would add 0.
      t.counter += s + 1;
      bool columns = t.type == 11 || t.type == 13;
      int size = columns ? 32 : 24;
      // The last strip starts closing one step after its neighbour, so the strips count on top of
      // the strip size. At 800 wide, 32-pixel columns give 25 + 32 = 57.
      int limit = (columns ? w : gEngine.screenHeight) / size + size;
      if (blindsStep(t.counter) > limit) done = true;
      break;
    }
    case 15: case 16: case 19: case 20: case 21: case 22: case 23: case 24:
      advance(kPatternAdvance[speedRegister()]);
      break;
    case 17: case 18:
      t.counter += s + 1;
      // Ends when the radius passes three fifths of the width. At 800 wide that is 480, which
      // speed 0 passes at frame 25 with 500.
      if (t.counter * kIrisFactor[speedRegister()] > 3 * w / 5) done = true;
      break;
    case 126:
    case 127:
      // Here the counter is a time, and each call takes off 17 whatever framesBehind says. A time
      // of 100 ends on the sixth call.
      if (t.counter > 0) t.counter -= 17;
      if (t.counter <= 0) {
        t.counter = 0;
        done = true;
      }
      break;
    default: done = true; break;
  }
  if (gEngine.sideMenuState == 3) done = true;
  // finished stays set until the transition is ended or a new one begins, so a further call still
  // returns true.
  if (done) t.finished = true;
  return t.finished;
}

// Draws the old screen's remainder at the scene offset. Returns 1 only when a plain fade of type 1
// or 3 could not be drawn; settleTransition then ends it early.
int drawTransition() {
  const TransitionState& t = gTransition;
  if (t.type == 0) return 0;
  int ox = gScreen.offsetX, oy = gScreen.offsetY, w = gEngine.screenWidth;
  int result = 0;
  platSetBlendAlpha(255);
  switch (t.type) {
    case 1: case 2: case 3:
      platSetBlendAlpha(t.counter);
      if (platDrawTexture(ox, oy, t.oldScreen, false) != 0 && t.type != 2) result = 1;
      break;
    case 5: case 6: case 7: case 8: case 9: case 10: {
      // The first three types blend over a soft edge of 64 levels, the others over an edge of 1.
      int edge = t.type <= 7 ? 64 : 1;
      if (t.maskRule >= 0) {
        platDrawThroughRule(ox, oy, t.oldScreen, t.maskRule, 255 - t.counter, edge, false);
      } else {
        // No mask set: fade plainly rather than drop the old screen at once.
        platSetBlendAlpha(t.counter);
        platDrawTexture(ox, oy, t.oldScreen, false);
      }
      break;
    }
    case 11: case 12: case 13: case 14: drawBlinds(t.type, blindsStep(t.counter)); break;
    case 15: case 16: case 19: case 20: case 21: case 22: case 23: case 24:
      platDrawThroughRule(ox, oy, t.oldScreen, t.ruleTexture, 255 - t.counter, 64, false);
      break;
    case 17: case 18: {
      // Type 17 opens a growing circle in the old screen. Type 18 leaves the old screen inside a
      // circle that shrinks from three fifths of the width.
      int radius = t.counter * kIrisFactor[speedRegister()];
      if (t.type == 17) drawIris(radius, true);
      else drawIris(3 * w / 5 - radius, false);
      break;
    }
    case 126:
    case 127: {
      int total = t.total > 0 ? t.total : 1;
      if (t.type == 126) {
        // Scales the time left to the rule's 0..255 range: with 500 of 1000 left, the border is
        // 255 - 127 = 128.
        int border = 255 - t.counter * 255 / total;
        if (t.maskRule >= 0) platDrawThroughRule(ox, oy, t.oldScreen, t.maskRule, border, 64, false);
      } else {
        platSetBlendAlpha(clampByte(t.counter * 255 / total));
        platDrawTexture(ox, oy, t.oldScreen, false);
      }
      break;
    }
    default: break;
  }
  platSetBlendAlpha(255);
  return result;
}

// Has to be called after drawTransition with its result, since it frees the textures that were
// just drawn.
void settleTransition(int drawResult) {
  if (drawResult != 0) gTransition.finished = true;
  if (gTransition.type != 0 && gTransition.finished) endTransition();
}

void cutTransitionShort() {
  // Without a transition, movieState and the speed register are left alone.
  if (gTransition.type == 0) return;
  endTransition();
}

void reloadRulePicture() {
  if (!gTransition.maskName.empty()) setScreenMask(gTransition.maskName);
}

// The kind is stored one higher, since 0 means no shake. An amplitude of 0 becomes 10, and a
// duration of 0 becomes 80, which gives 8 counts and so 24 frames. At least 2 counts remain after
// halving.
void startShake(int kind, int amplitude, int duration) {
  ShakeState& k = gShake;
  k.kind = kind + 1;
  k.amplitude = amplitude == 0 ? 10 : amplitude;
  if (duration == 0) duration = 80;
  int count = duration / 10;
  if (gEngine.skipMode != 0) count /= 2;
  if (count < 2) count = 2;
  k.remaining = k.total = count;
  k.subStep = 0;
}

// Builds a grey picture the size of the screen, in which each pixel's level sets its turn in the
// change. On failure rulePicture stays -1, as the old rule was already freed.
void makeRulePattern(int pattern) {
  int w = gEngine.screenWidth, h = gEngine.screenHeight;
  freeGeneratedRule();
  int picture = platPictureCreate8(w, h);
  uint8_t* p = platPicturePixels(picture);
  uint32_t* palette = platPicturePalette(picture);
  if (!p || !palette) {
    platPictureFree(picture);
    return;
  }
  // A plain grey ramp, so a pixel's index is also its brightness.
  for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i << 16 | i << 8 | i;
  auto at = [&](int x, int y) -> uint8_t& { return p[(size_t)y * w + x]; };
  auto fillBlock = [&](int x0, int y0, int size, uint8_t v) {
    for (int y = y0; y < y0 + size && y < h; ++y)
      for (int x = x0; x < x0 + size && x < w; ++x) at(x, y) = v;
  };
  switch (pattern) {
    // Two opposed ramps in alternate rows. At height 600, rows 0 and 599 get 0, while rows 598 and
    // 1 get 254.
    case 0:
      for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; ++x) at(x, y) = at(x, h - 1 - y) = (uint8_t)(y * 255 / h);
      break;
    case 1:
      for (int x = 0; x < w; x += 2)
        for (int y = 0; y < h; ++y) at(x, y) = at(w - 1 - x, y) = (uint8_t)(x * 255 / w);
      break;
    case 2:
      for (size_t i = 0, n = (size_t)w * h; i < n; ++i) p[i] = (uint8_t)(platRandom() % 256);
      break;
    case 3: case 4: case 5: {
      int size = pattern == 3 ? 4 : pattern == 4 ? 16 : 64;
      for (int y = 0; y < h; y += size)
        for (int x = 0; x < w; x += size) fillBlock(x, y, size, (uint8_t)(platRandom() % 256));
      break;
    }
    case 6: case 7:
      for (int y = 0; y < h; ++y) {
        uint8_t v = (uint8_t)(platRandom() % 256);
        for (int x = 0; x < w; ++x) at(x, y) = v;
      }
      break;
    // Blocks of 40 pixels on the same diagonal share a level, so the change runs from the top left
    // corner. fillBlock cuts off what lies beyond the screen.
    case 8: {
      int n = (w + h) / 40;
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < h / 40 && i - j >= 0; ++j) fillBlock((i - j) * 40, j * 40, 40, (uint8_t)(i * 255 / n));
      break;
    }
    case 9: {
      // At 800 wide a band is 3 columns, so column 100 takes the level of column 99, which is 31.
      // The minimum of 1 avoids a modulo by 0 on narrow screens.
      int band = w / 255 > 0 ? w / 255 : 1;
      for (int x = 0; x < w; ++x) {
        uint8_t v = (uint8_t)((x - x % band) * 255 / w);
        for (int y = 0; y < h; ++y) at(x, y) = v;
      }
      break;
    }
    default: break;
  }
  gTransition.rulePicture = picture;
}

void setScreenMask(const std::string& name) {
  TransitionState& t = gTransition;
  platTextureFree(t.maskRule);
  t.maskRule = -1;
  // name may be maskName itself when the mask is made again, so maskName must not be cleared
  // before this line.
  t.maskName = name;
  if (name.empty()) return;
  // Only the rule is kept (a quarter of the picture); a lost device reads the picture again.
  int picture = readPicture(name);
  t.maskRule = platTextureRule(picture);
  platPictureFree(picture);
}

// The mask is set even when no time is given, and it stays set after the fade. Unlike
// beginTransition, this does not look at skipping.
ScriptFlow startRuleFade(const std::string& name, int time) {
  setScreenMask(name);
  if (time <= 0) {
    // No time to divide: the change shows at once.
    return ScriptFlow::Yield;
  }
  setSysVar(kSysTransitionCut, 0);
  captureOldScreen();
  gTransition.finished = false;
  gTransition.type = 126;
  gTransition.counter = gTransition.total = time;
  gEngine.movieState = 2 - sysVar(kSysKeepWaits);
  return ScriptFlow::Unchanged;
}

namespace {

// The effects that start no transition, and what the script does then instead; false when one starts.
bool noTransition(int effect, ScriptFlow* flow) {
  *flow = ScriptFlow::Unchanged;
  // The tests for 0 and 4 come before the one for skipping, so these two give the same answer in
  // either case.
  if (effect == 0) {
    *flow = ScriptFlow::Repeat;
    return true;
  }
  // Effect 4 gives its frame even while skipping.
  if (effect == 4) {
    *flow = ScriptFlow::Yield;
    return true;
  }
  if (effect < 0) return true;
  // A non-zero kSysKeepWaits lets transitions run in full even while skipping or with short
  // effects set.
  if ((gEngine.skipMode != 0 || settingVar(kSetShortEffects) != 0) && sysVar(kSysKeepWaits) == 0) return true;
  // Codes with no counter of their own (25..127 given directly) change at once.
  if (effect >= 25 && effect <= 127) {
    *flow = ScriptFlow::Yield;
    return true;
  }
  return false;
}

}  // namespace

// Asks the same test as beginTransition but changes nothing, so the answer holds as long as the
// settings stay the same.
bool transitionStarts(int effect) {
  ScriptFlow flow;
  return !noTransition(effect, &flow);
}

// Starts the effect in place of one still running, whose old screen and generated rule are freed
// on the way.
ScriptFlow beginTransition(int effect) {
  ScriptFlow flow;
  if (noTransition(effect, &flow)) return flow;
  setSysVar(kSysTransitionCut, 0);
  captureOldScreen();
  TransitionState& t = gTransition;
  t.finished = false;
  freeGeneratedRule();
  if (effect > 127) {
    t.type = 127;
    // Effects above 127 are plain fades with their time in the code: 137 gives 1000, which takes
    // 59 steps of 17.
    t.counter = t.total = (effect - 127) * 100;
  } else {
    t.type = effect;
    // Blinds and iris count frames upwards from 0. The others count the old screen's share down
    // from 255.
    t.counter = (effect >= 11 && effect <= 14) || effect == 17 || effect == 18 ? 0 : 255;
    int pattern = -1;
    switch (effect) {
      case 15: pattern = 0; break;
      case 16: pattern = 1; break;
      case 19: pattern = 2; break;
      case 20: pattern = 3; break;
      case 21: pattern = 5; break;
      case 22: pattern = 8; break;
      case 23: pattern = 9; break;
      case 24: pattern = 7; break;
      default: break;
    }
    if (pattern >= 0) {
      // The pattern is made anew for each transition, so the random ones differ from one to the
      // next.
      makeRulePattern(pattern);
      t.ruleTexture = platTextureRule(t.rulePicture);
    }
  }
  gEngine.movieState = 2 - sysVar(kSysKeepWaits);
  return ScriptFlow::Yield;
}

// The probe is drawn fully transparent, so nothing shows. The blend alpha is left at 0, and
// whatever is drawn next has to set its own.
bool probeTextureLost() {
  if (gProbe < 0) remakeProbeTexture();
  platSetBlendAlpha(0);
  bool lost = platDrawTexture(0, 0, gProbe, true) != 0;
  if (lost) gProbe = -1;  // its handle is no longer ours to free
  return lost;
}

int probeTexture() { return gProbe; }

void remakeProbeTexture() {
  platTextureFree(gProbe);
  gProbe = platTextureBlank(1, 1);
}

// Only the mask can be made again, from its name. The type and counter of a running transition are
// kept.
void forgetTransitionTextures() {
  platTextureFree(gTransition.oldScreen);
  gTransition.oldScreen = -1;
  platTextureFree(gTransition.ruleTexture);
  gTransition.ruleTexture = -1;
  platTextureFree(gTransition.maskRule);
  gTransition.maskRule = -1;
  setScreenMask(gTransition.maskName);
}

void resetTransitions() {
  endTransition();
  // endTransition leaves the mask alone, so its texture is freed here, before the assignment below
  // would lose the handle.
  platTextureFree(gTransition.maskRule);
  gTransition = TransitionState();
  gShake = ShakeState();
  platTextureFree(gProbe);
  gProbe = -1;
}
