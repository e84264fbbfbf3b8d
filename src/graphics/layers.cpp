/*
 * Keeps the background and the overlay and draws them, with gBackground and gOverlay as the shared
 * state. A background name is rewritten by the variant selections, read as a solid colour, a "#"
 * set or a plain picture, and becomes a texture with optional parts; the layer's mode then decides
 * whether drawing uses that texture, a zoomed composite or an animation. A scroll prepares its
 * final view as the background first and then moves a separate texture towards it. The names are
 * kept as given, so that rebuildLayers can run the same path again after textures are lost.
 */
#include "graphics/layers.h"

#include <vector>

#include "base/engine_state.h"
#include "base/field_rules.h"
#include "base/script_errors.h"
#include "base/set_definitions.h"
#include "base/system_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "extras/viewer.h"
#include "graphics/animations.h"
#include "graphics/blending.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/objects.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/platform.h"

BackgroundLayer gBackground;
OverlayLayer gOverlay;

namespace {

void reportMissing(const std::string& name) {
  reportScriptError("GRA:" + name + platUtf8ToCp932(" がない"));
}

// Looks at the first letter and the length only, so "S" with any three or four characters after it
// is taken as a colour and never looked up as a picture.
bool isSolidName(const std::string& name) {
  return !name.empty() && name[0] == 'S' && (name.size() == 4 || name.size() == 5);
}

// Only the texture is replaced; the picture stays with its owner, which is the picture cache or
// solidPicture.
void replaceTexture(int picture) {
  platTextureFree(gBackground.texture);
  gBackground.texture = platTextureFromPicture(picture);
}

void freeZoom() {
  platPictureFree(gBackground.zoomPicture);
  platTextureFree(gBackground.zoomTexture);
  gBackground.zoomPicture = gBackground.zoomTexture = -1;
}

// The background picture with its parts composited at their offsets, and its texture.
void rebuildZoomPicture() {
  BackgroundLayer& b = gBackground;
  freeZoom();
  if (b.picture < 0) return;
  // Works on a copy, because b.picture may belong to the picture cache and blending the parts into
  // it would change the cached picture.
  b.zoomPicture = duplicatePicture(b.picture, false);
  for (int k = 0; k < b.partCount; ++k) {
    int slot = b.parts[k];
    if (slot < 0) continue;
    const TextureSlot& s = gBackgroundPartTextures.slots[slot];
    int x = b.partX[k], y = b.partY[k];
    if (blendColourUnclipped(b.zoomPicture, s.picture, x, y) != 0)
      blendColour(b.zoomPicture, s.picture, x, y);  // a part reaching past the edge is clipped
  }
  b.zoomTexture = platTextureFromPicture(b.zoomPicture);
}

// Leaves picture, texture and parts alone, so mode 0 draws the plain background again straight
// away.
void endZoom() {
  BackgroundLayer& b = gBackground;
  freeZoom();
  b.mode = 0;
  b.centreX = b.centreY = b.zoom = 0;
  b.targetX = b.targetY = b.targetZoom = 0;
  b.stepX = b.stepY = b.stepZoom = b.framesLeft = 0;
}

// The lines of a "#" set (name excluded) up to the next "#" line, at most limit of them; false
// when the set is absent.
bool setLines(const std::vector<std::string>& list, const std::string& name, size_t limit,
              std::vector<std::string>* lines) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (!sameTextIgnoringCase(list[i], name)) continue;
    // The limit counts blank lines too, although readBackground passes over them later.
    for (size_t j = i + 1; j < list.size() && lines->size() < limit; ++j) {
      if (!list[j].empty() && list[j][0] == '#') break;
      lines->push_back(list[j]);
    }
    return true;
  }
  return false;
}

// Reads the background by its form into the layer; false when it stopped on a missing picture.
bool readBackground(const std::string& name) {
  BackgroundLayer& b = gBackground;
  int w = gEngine.screenWidth, h = gEngine.screenHeight;
  b.partCount = 0;
  if (isSolidName(name)) {
    int r = 0, g = 0, bl = 0, a = 0;
    // Only "S" and three digits are read, so a fourth digit has no effect on a background, which
    // is filled opaque. "S8F0" gives red 128, green 240, blue 0 and the fill 0xFF80F000.
    parseColourName(name.substr(0, 4), &r, &g, &bl, &a);
    int picture = platPictureCreate(w, h);
    platPictureFill(picture, 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)bl);
    b.solidPicture = picture;
    if (picture != b.picture) {
      backgroundPartTexture("");
      replaceTexture(picture);
      b.picture = picture;
    }
    return true;
  }
  if (name[0] == '#') {
    std::vector<std::string> lines;
    // Ten lines are one base and at most nine parts, which is the size of parts, partX and partY.
    if (!setLines(gSets.backgroundSets, name, 10, &lines)) {
      reportMissing(name);
      return false;
    }
    int line = 0;
    for (const std::string& text : lines) {
      if (trimBlanks(text).empty()) continue;
      ++line;
      if (line == 1) {
        std::string base = trimBlanks(fieldText(text, 0));
        // An empty base must not reach loadPicture, where the empty name flushes the whole picture
        // cache.
        int picture = base.empty() ? -1 : loadPicture(base);
        if (picture < 0) {
          if (base.empty()) reportMissing(text);  // the lookup reported a missing picture itself
          return false;
        }
        // An unchanged base keeps its texture and the cached part textures; a changed one drops
        // both.
        if (picture != b.picture) {
          backgroundPartTexture("");
          replaceTexture(picture);
          b.picture = picture;
        }
        continue;
      }
      std::string part = trimBlanks(fieldText(text, 0));
      int slot = part.empty() ? -1 : backgroundPartTexture(part);
      if (slot < 0) {
        if (part.empty()) reportMissing(text);  // the lookup reported a missing picture itself
        return false;
      }
      TextureSlot& s = gBackgroundPartTextures.slots[slot];
      s.x = fieldNumber(text, 1);
      s.y = fieldNumber(text, 2);
      b.parts[line - 2] = slot;
      // The layer keeps its own offsets because two lines that resolve to the same slot would
      // leave only the later offset in it.
      b.partX[line - 2] = s.x;
      b.partY[line - 2] = s.y;
      // Raised after each part that loads, so when a later part is missing the earlier ones are
      // still drawn.
      b.partCount = line - 1;
    }
    return true;
  }
  int picture = loadPicture(name);
  if (picture != b.picture) {
    backgroundPartTexture("");
    replaceTexture(picture);
  }
  b.picture = picture;
  // Mode 3 makes showBackground end a zoom that was only requested. In a running zoom,
  // showBackground puts mode 2 and the old picture handle back instead.
  if (picture < 0 && b.mode != 0) b.mode = 3;
  return true;
}

}  // namespace

void clearScene() {
  BackgroundLayer& b = gBackground;
  platTextureFree(b.texture);
  platPictureFree(b.solidPicture);
  freeZoom();
  // The handles are freed before this, since the assignment overwrites them with -1.
  b = BackgroundLayer();
  platTextureFree(gOverlay.texture);
  gOverlay = OverlayLayer();
}

// With no name, rebuildLayers skips the background but still brings back the sprites and the
// overlay.
void forgetSceneName() { gBackground.name.clear(); }

void showBackgroundPicture(int picture) {
  if (picture < 0) return;
  BackgroundLayer& b = gBackground;
  if (b.mode != 0) endZoom();
  platPictureFree(b.solidPicture);
  b.solidPicture = picture;
  b.picture = picture;
  b.partCount = 0;
  backgroundPartTexture("");
  replaceTexture(picture);
}

ScriptFlow showBackgroundNow(const std::string& name) { return showBackground(name, 0); }

ScriptFlow showBackground(const std::string& given, int effect) {
  BackgroundLayer& b = gBackground;
  b.name = given;
  // The empty name only clears the remembered name: the picture on screen stays and no transition
  // begins.
  if (given.empty()) return ScriptFlow::Unchanged;
  if (b.solidPicture >= 0) {
    // Forgetting the freed handle matters because readBackground compares handles: a new picture
    // given the same number would otherwise count as unchanged and keep the old texture.
    if (b.picture == b.solidPicture) b.picture = -1;
    platPictureFree(b.solidPicture);
    b.solidPicture = -1;
  }
  reportPictureSeen(given);
  if (b.mode == 4 || b.mode == 5) {
    startBackgroundAnimation("", false);
    b.mode = 0;
  }
  std::string name = rewriteGraphicName(given);
  if (b.mode == 2) {
    // Zoomed: the zoom picture is made again from the new background; a missing base keeps the
    // old view.
    int oldPicture = b.picture;
    if (readBackground(name) && b.picture >= 0) {
      rebuildZoomPicture();
    } else {
      b.picture = oldPicture;
      b.mode = 2;
    }
    return beginTransition(effect);
  }
  readBackground(name);
  // A zoom requested with time 0 takes effect here, on the first background shown after it.
  if (b.mode == 1 || b.mode == 2) {
    b.mode = 2;
    // A centre of (0, 0) stands for the middle of the picture: one 1280 pixels wide gets centreX
    // 640 * 256 = 163840.
    if (b.centreX == 0 && b.centreY == 0) {
      platPictureSize(b.picture, &b.pictureWidth, &b.pictureHeight);
      b.centreX = b.pictureWidth / 2 * 256;
      b.centreY = b.pictureHeight / 2 * 256;
    }
    platPictureSize(b.picture, &b.pictureWidth, &b.pictureHeight);
    b.framesLeft = 0;
    rebuildZoomPicture();
  } else if (b.mode == 3) {
    endZoom();
  }
  return beginTransition(effect);
}

void zoomBackground(int zoom, int time, int x, int y) {
  BackgroundLayer& b = gBackground;
  int frames = time / 16;
  if (zoom == 0) {
    // The zoomed view goes on being drawn in mode 3 until the next showBackground calls endZoom.
    if (b.mode != 0) b.mode = 3;
    return;
  }
  if (time != 0 || b.mode == 2) {
    bool keepCentre = x == 0 && y == 0 && b.mode == 2;
    // In mode 1 the move starts from the centre and zoom that the earlier request stored.
    if (b.mode != 2 && b.mode != 1) {
      // Not zoomed yet: the animation starts from the picture at actual size.
      platPictureSize(b.picture, &b.pictureWidth, &b.pictureHeight);
      b.centreX = b.pictureWidth / 2 * 256;
      b.centreY = b.pictureHeight / 2 * 256;
      b.zoom = 1000 * 256;
    }
    // An unfinished move jumps to its end first, so that the new move, and a kept centre, start
    // from where it was going.
    if (b.framesLeft > 0) {
      b.centreX = b.targetX;
      b.centreY = b.targetY;
      b.zoom = b.targetZoom;
      b.framesLeft = 0;
    }
    b.targetX = keepCentre ? b.centreX : x * 256;
    b.targetY = keepCentre ? b.centreY : y * 256;
    b.targetZoom = zoom * 256;
    if (gEngine.skipMode == 0 && frames > 1) {
      // The division drops the remainder, which zoomStep makes up by setting the exact target on
      // the last frame. From 1000 to 1500 in time 480, 30 frames of 128000 / 30 = 4266 reach
      // 127980, 20 short.
      b.stepX = (b.targetX - b.centreX) / frames;
      b.stepY = (b.targetY - b.centreY) / frames;
      b.stepZoom = (b.targetZoom - b.zoom) / frames;
      b.framesLeft = frames;
    } else {
      b.centreX = b.targetX;
      b.centreY = b.targetY;
      b.zoom = b.targetZoom;
      b.framesLeft = 0;
    }
    if (b.mode != 2) {
      b.mode = 2;
      platPictureSize(b.picture, &b.pictureWidth, &b.pictureHeight);
      rebuildZoomPicture();
    }
    return;
  }
  // Only stores the view; no zoom picture is made until a background is shown or a timed zoom
  // starts.
  b.centreX = b.targetX = x * 256;
  b.centreY = b.targetY = y * 256;
  b.zoom = b.targetZoom = zoom * 256;
  b.mode = 1;
}

// Advances a running zoom by one call's worth of frames.
static void zoomStep() {
  BackgroundLayer& b = gBackground;
  if (b.framesLeft <= 0) return;
  b.centreX += b.stepX;
  b.centreY += b.stepY;
  b.zoom += b.stepZoom;
  if (--b.framesLeft == 0) {
    b.centreX = b.targetX;
    b.centreY = b.targetY;
    b.zoom = b.targetZoom;
  }
}

bool backgroundCoversBackBuffer() {
  const BackgroundLayer& b = gBackground;
  int w = 0, h = 0, bw = 0, bh = 0;
  // Modes 2 to 5 do not draw this texture at its own size, so they give no answer from it and
  // count as not covering.
  if ((b.mode != 0 && b.mode != 1) || platTextureSize(b.texture, &w, &h) != 0) return false;
  platPictureSize(platBackBuffer(), &bw, &bh);
  int x = gScreen.offsetX, y = gScreen.offsetY;
  return x <= 0 && y <= 0 && x + w >= bw && y + h >= bh;
}

void drawBackgroundLayer(int dx, int dy, int bx, int by) {
  BackgroundLayer& b = gBackground;
  int ox = gScreen.offsetX, oy = gScreen.offsetY;
  int w = gEngine.screenWidth, h = gEngine.screenHeight;
  // Mode 1 still draws the plain picture, since the requested zoom waits for the next background.
  if (b.mode == 0 || b.mode == 1) {
    int x = ox + dx + bx, y = oy + dy + by;
    if (b.texture >= 0 && platDrawTexture(x, y, b.texture, false) != 0)
      reportScriptError(platUtf8ToCp932("描画エラー:") + b.name);
    for (int k = 0; k < b.partCount; ++k) {
      int slot = b.parts[k];
      if (slot < 0) continue;
      TextureSlot& s = gBackgroundPartTextures.slots[slot];
      drawSlotWithRetry(s, x + b.partX[k], y + b.partY[k]);
    }
  } else if (b.mode == 2 || b.mode == 3) {
    // The zoom advances once per draw, so drawing the layer twice in a frame would double its
    // speed.
    zoomStep();
    long cx = b.centreX / 256, cy = b.centreY / 256, z = b.zoom / 256;
    // Places the centre point in the middle of the screen. On a screen 800 wide, a picture 1600
    // wide with centre 400 and zoom 2000 runs from 400 - 800 = -400 to 400 + 2400 = 2800, twice
    // its width.
    int x1 = (int)(w / 2 - z * cx / 1000), y1 = (int)(h / 2 - z * cy / 1000);
    int x2 = (int)(w / 2 + (b.pictureWidth - cx) * z / 1000);
    int y2 = (int)(h / 2 + (b.pictureHeight - cy) * z / 1000);
    platDrawStretched(ox + dx + x1, oy + dy + y1, ox + dx + x2, oy + dy + y2, b.zoomTexture, false);
  } else if (b.mode == 4 || b.mode == 5) {
    drawBackgroundAnimation();
  }
  if (sysVar(kSysOverlayLevel) == 1) drawOverlay(dx, dy);
}

void drawOverlay(int dx, int dy) {
  if (gOverlay.texture < 0) return;
  int x = gScreen.offsetX + dx, y = gScreen.offsetY + dy;
  if (!gOverlay.solid) {
    platDrawTexture(x, y, gOverlay.texture, true);
    return;
  }
  // The texture's weight is alpha * p / 255; a box weighs its pixels at the blend parameter.
  int p = platBlendAlpha();
  // With "S0008" the alpha is 8 * 16 = 128, so at a blend parameter of 200 the box is drawn at 128
  // * 200 / 255 = 100.
  platSetBlendAlpha(gOverlay.alpha * p / 255);
  platDrawBox(x, y, x + gEngine.screenWidth, y + gEngine.screenHeight, gOverlay.rgb, true);
  platSetBlendAlpha(p);
}

ScriptFlow showOverlay(const std::string& name, int effect) {
  if (name.empty() || name == "OFF") {
    platTextureFree(gOverlay.texture);
    gOverlay = OverlayLayer();
    return beginTransition(effect);
  }
  if (isSolidName(name)) {
    int r = 0, g = 0, b = 0, a = 0;
    parseColourName(name, &r, &g, &b, &a);
    int picture = platPictureCreate(gEngine.screenWidth, gEngine.screenHeight);
    platPictureFill(picture, (uint32_t)a << 24 | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b);
    platTextureFree(gOverlay.texture);
    // The box is what gets drawn, but drawOverlay takes a texture below 0 to mean no overlay, so
    // one is made here too.
    gOverlay.texture = platTextureFromPicture(picture);
    platPictureFree(picture);
    gOverlay.solid = true;
    gOverlay.rgb = (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
    gOverlay.alpha = a;
  } else {
    int picture = loadPicture(rewriteGraphicName(name));
    // A missing picture leaves the current overlay and its name as they were and starts no
    // transition.
    if (picture < 0) return ScriptFlow::Unchanged;
    platTextureFree(gOverlay.texture);
    // The picture belongs to the cache and is not freed here, unlike the temporary one of a solid
    // colour.
    gOverlay.texture = platTextureFromPicture(picture);
    gOverlay.solid = false;
  }
  gOverlay.name = name;
  return beginTransition(effect);
}

bool startScroll(const std::string& given, int direction, int speed, Scroll* scroll) {
  int width = 0, height = 0;
  std::string name = rewriteGraphicName(given);
  if (name.empty()) return false;  // the empty name would flush the picture cache
  int picture = loadPicture(name, &width, &height);
  if (picture < 0) return false;
  int w = gEngine.screenWidth, h = gEngine.screenHeight;
  bool vertical = direction == 0 || direction == 2;
  // The picture must be larger than the screen along the scrolling axis; the other axis is not
  // checked.
  if (vertical ? height <= h : width <= w) return false;
  int from = 0, to = 0;
  // Positions are where the picture's top or left edge lies on the screen. With a height of 1500
  // on a screen of 600, direction 0 runs from -900 to 0 and direction 2 from 0 to -900.
  switch (direction) {
    case 0: from = h - height; to = 0; break;
    case 1: from = w - width; to = 0; break;
    case 2: from = 0; to = h - height; break;
    default: from = 0; to = w - width; break;
  }
  // Speeds 0 to 5 move 1, 2, 4, 8, 16 or 32 pixels a step; values outside are clamped.
  int step = 1 << (speed < 0 ? 0 : speed > 5 ? 5 : speed);
  // The final view becomes the background texture.
  int cut = platPictureCreate(w, h);
  // The end position negated is the source corner: to = -900 copies from row 900.
  platPictureCopyRect(picture, vertical ? 0 : -to, vertical ? -to : 0, w, h, cut, 0, 0);
  BackgroundLayer& b = gBackground;
  b.name = given;
  platPictureFree(b.solidPicture);
  b.solidPicture = cut;
  b.picture = cut;
  b.partCount = 0;
  backgroundPartTexture("");
  replaceTexture(cut);

  Scroll& s = *scroll;
  // Overwrites the old texture handle without freeing it, so an earlier scroll in this object has
  // to be ended first.
  s = Scroll();
  s.texture = platTextureFromPicture(picture);
  s.position = from;
  s.to = to;
  s.direction = to > from ? 1 : -1;
  s.step = step;
  s.vertical = vertical;
  return true;
}

void drawScroll(const Scroll& s) {
  // The picture may be smaller than the screen across the scroll, and old pixels would show beside
  // it.
  platClearBackBuffer();
  platSetBlendAlpha(255);
  int x = gScreen.offsetX + (s.vertical ? 0 : s.position);
  int y = gScreen.offsetY + (s.vertical ? s.position : 0);
  platDrawTexture(x, y, s.texture, false);
}

bool scrollStep(Scroll& s) {
  if (s.position == s.to) return true;
  s.position += s.direction * s.step;
  // Stops an overshoot at the end: from -900 at step 32, the 28th step reaches -4 and the 29th
  // would reach 28, so it becomes 0. This call still returns false, so that the final view is
  // drawn before the next call returns true.
  if ((s.direction > 0 && s.position > s.to) || (s.direction < 0 && s.position < s.to)) s.position = s.to;
  return false;
}

void endScroll(Scroll& s) {
  platTextureFree(s.texture);
  s.texture = -1;
}

void rebuildLayers(bool reshow) {
  // Every old texture goes before a new one is made, so no handle freed here is one just made.
  spriteTexture("");
  partTexture("");
  backgroundPartTexture("");
  platTextureFree(gBackground.texture);
  gBackground.texture = -1;
  forgetTransitionTextures();
  reloadObjects();
  remakeManpuTextures(-1);
  remakeProbeTexture();
  if (!reshow) return;
  if (gEngine.gameMode == 1 || gEngine.gameMode == 0) {
    // The cache may return the same handle as before; with -1 here readBackground sees a change
    // and makes the texture freed above again.
    gBackground.picture = -1;
    std::string bg = gBackground.name, ovr = gOverlay.name;
    // The background animation is taken before showBackground ends it, and starts again after.
    std::string animation = backgroundAnimationName();
    bool loops = backgroundAnimationLoops();
    if (!bg.empty()) showBackground(bg, -1);
    // Free placement comes back from the characters' names, standard slots from theirs.
    if (gSpriteLayer.count == -1) {
      // Placing a character again resets its opacity and zoom, which the rebuild must keep.
      int opacity[40], zoom[40];
      for (int n = 0; n < 40; ++n) {
        opacity[n] = gSpriteLayer.records[n].opacity;
        zoom[n] = gSpriteLayer.records[n].zoom;
      }
      restoreCharacters();
      for (int n = 0; n < 40; ++n) {
        gSpriteLayer.records[n].opacity = opacity[n];
        gSpriteLayer.records[n].zoom = zoom[n];
      }
    } else {
      showSprites(-1);
    }
    if (!animation.empty()) startBackgroundAnimation(animation, loops);
    // The name is the one the command gave, so the variant selections in force now are applied to
    // it.
    if (!ovr.empty()) showOverlay(ovr, -1);
  }
}
