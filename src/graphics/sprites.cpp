/*
 * Places, slides and draws two layers of pictures: sprites in gSpriteLayer and objects in
 * gObjects. Names stored by setSpriteSlot take effect in showSprites, which fills the records
 * through showSlot and then begins a transition. The layer's count tells two modes apart: 0 to 5
 * is placement by slot, and -1 is free placement of characters in the same 40 records. Positions,
 * offsets and opacities kept in system variables are written by placement and slides and read when
 * drawing. Records own their textures, so these are freed before a record is overwritten. A slide
 * is prepared by a start function, moved by slideStep until that returns true, then finished by
 * endSlide.
 */
#include "graphics/sprites.h"

#include <vector>

#include "base/config.h"
#include "base/config_fields.h"
#include "base/engine_state.h"
#include "base/field_rules.h"
#include "base/script_errors.h"
#include "base/set_definitions.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "graphics/blending.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/objects.h"
#include "graphics/transitions.h"
#include "platform/platform.h"

SpriteLayer gSpriteLayer;
bool gRestoringSave = false;
// Holds only the name, picture and texture of each object. Its layer, position and opacity live in
// the system variables from kSysObjects + kSysObjectStride * index, so both sides must change
// together.
SceneObject gObjects[32];

namespace {

// The position table is a triangle: a row for 1 sprite, then rows for 2, 3, 4 and 5, in 15
// entries. With 3 sprites, slot 2 is entry 3 + 2 = 5. Index 0 is there only so that a count can
// index directly.
const int kRowStart[6] = {0, 0, 1, 3, 6, 10};

int tableX(int count, int slot) { return sysVar(kSysSpriteTableX + kRowStart[count] + slot); }
int tableY(int count, int slot) { return sysVar(kSysSpriteTableY + kRowStart[count] + slot); }

// When true, the slide functions divide the time by 64 instead of 16, which leaves about a quarter
// of the frames.
bool slowMotionOff() { return gEngine.skipMode != 0 || settingVar(kSetShortEffects) != 0; }

// The steps are whole numbers, so the division's remainder is lost: 100 over 30 frames steps by 3
// and frame 29 stands at 87. endSlide covers the rest by writing the exact end. With no frames the
// steps stay 0 and slideStep reports the end at its first call.
Slide makeSlide(bool object, int kind, int index, int frames, int startX, int startY, int endX, int endY) {
  Slide s;
  s.object = object;
  s.kind = kind;
  s.index = index;
  s.frames = frames;
  s.startX = startX;
  s.startY = startY;
  s.endX = endX;
  s.endY = endY;
  if (frames > 0) {
    s.stepX = (endX - startX) / frames;
    s.stepY = (endY - startY) / frames;
  }
  return s;
}

// The vertical placement of a picture of height h: mode [204] 0 bottom, 1 top, 2 proportional.
int placeY(int h) {
  int mode = gConfig.values[kCfgSpriteYMode], p = gConfig.values[kCfgSpriteYPercent];
  int b = gConfig.values[kCfgSpriteBaseLine];
  int v = gConfig.values[kCfgSpriteYOffset];
  if (mode == 1) return 0;
  if (mode == 2) return b - h * p / 100;
  return gEngine.screenHeight + v - h;
}

// Empties a record's images, freeing the textures it kept.
void resetRecord(SpriteRecord& r) {
  // The name, size and position stay as they are. Callers rely on this: they work out the
  // placement first, then call this, then take the new images.
  r.images = 0;
  for (int& e : r.entries) e = -1;
  for (SpriteImage& im : r.image) {
    platTextureFree(im.texture);
    im = SpriteImage();
  }
}

// Image k of a record from a cache slot just looked up: the record keeps a texture of its own,
// so the slot may be aged out and refilled while the sprite is shown.
void takeImage(SpriteRecord& r, int k, const TextureCache& cache, int slot, int x, int y) {
  // The image's former texture is freed before the new one is taken. The caller sets the record's
  // image count, without which the image is not drawn.
  const TextureSlot& s = cache.slots[slot];
  SpriteImage& im = r.image[k];
  platTextureFree(im.texture);
  im.name = s.name;
  im.texture = platTextureShare(s.texture);
  im.width = s.width;
  im.height = s.height;
  im.x = x;
  im.y = y;
  r.entries[k] = slot;
}

// Empties the images of every record: a cleared layer leaves nothing a later placement could draw.
void resetAllRecords() {
  for (SpriteRecord& r : gSpriteLayer.records) resetRecord(r);
}

// The lines of a "#" set up to the next "#" line; false when the set is absent.
bool spriteSetLines(const std::string& name, std::vector<std::string>* lines) {
  const std::vector<std::string>& list = gSets.spriteSets;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!sameTextIgnoringCase(list[i], name)) continue;
    // Collects at most seven lines, the first for the body and the rest for parts. Only the first
    // set whose name matches is read.
    for (size_t j = i + 1; j < list.size() && lines->size() < 7; ++j) {
      if (!list[j].empty() && list[j][0] == '#') break;
      lines->push_back(list[j]);
    }
    return true;
  }
  return false;
}

// Splits "name@manpu" at the first at-sign that is a character of its own (not the first one,
// not the trail byte of a double-byte character).
void splitManpu(const std::string& text, std::string* sprite, std::string* manpu) {
  for (size_t i = 0; i < text.size(); ++i) {
    // The at-sign has the code 0x40, which is also a valid second byte in Shift-JIS, so both bytes
    // of a double-byte character are skipped together.
    if (isSjisLeadByte((unsigned char)text[i])) {
      ++i;
      continue;
    }
    // "a@b" gives sprite "a" and manpu "b", while "@b" stays whole as a sprite name. Later
    // at-signs belong to the manpu: "a@b@c" gives "b@c".
    if (text[i] == '@' && i > 0) {
      *sprite = text.substr(0, i);
      *manpu = text.substr(i + 1);
      return;
    }
  }
  *sprite = text;
  manpu->clear();
}

// Fills record i from its name, for a layer of count sprites; the count picks the row of the
// position table. An empty name clears the images and the manpu. A "#" name is built from the
// lines of its set, body first, and other names are looked up as a single picture.
void showSlot(int count, int i) {
  SpriteRecord& r = gSpriteLayer.records[i];
  std::string name = rewriteGraphicName(r.name);
  if (name.empty()) {
    resetRecord(r);
    startManpu("", i, false);
    return;
  }
  std::string sprite, manpu;
  splitManpu(name, &sprite, &manpu);
  int tx = tableX(count, i);
  r.left = tx;
  r.top = tableY(count, i);
  // Opacities and offsets are kept times 256, and drawSprites divides them again. Clearing the
  // offsets takes back whatever an earlier slide left.
  setSysVar(kSysSpriteOpacity + i, sysVar(kSysSpriteTargetOpacity + i) * 256);
  setSysVar(kSysSpriteOffsetX + i, 0);
  setSysVar(kSysSpriteOffsetY + i, 0);
  setSysVar(kSysSpriteShowCleared + i, 0);
  if (sprite[0] == '#') {
    std::vector<std::string> lines;
    if (!spriteSetLines(sprite, &lines)) {
      reportScriptError("GRA:" + sprite + platUtf8ToCp932(" がない"));
    } else {
      int k = 0;
      for (const std::string& line : lines) {
        std::string part = trimBlanks(fieldText(line, 0));
        int dx = fieldNumber(line, 1), dy = fieldNumber(line, 2);
        if (k == 0) {
          // One number after the body moves it down, not right.
          if (fieldCount(line) == 2) {
            dy = dx;
            dx = 0;
          }
          // An empty name would clear the whole cache rather than look anything up.
          int slot = part.empty() ? -1 : spriteTexture(part);
          // Without a body the whole set is dropped, since the position of each part is counted
          // from the body's corner.
          if (slot < 0) {
            resetRecord(r);
            break;
          }
          const TextureSlot& s = gSpriteTextures.slots[slot];
          r.width = s.width;
          r.height = s.height;
          r.halfWidth = s.width / 2;
          // The table gives the middle of the body. With tx 400, dx 10 and a width of 300, the
          // left edge is 400 + 10 - 150 = 260.
          r.left = tx + dx - s.width / 2;
          // The same three modes as placeY, with the table's y and the line's own offset added. A
          // change to the vertical rule has to be made in both places.
          int mode = gConfig.values[kCfgSpriteYMode];
          if (mode == 1) r.top += dy;
          else if (mode == 2) r.top += dy + gConfig.values[kCfgSpriteBaseLine] -
                                       s.height * gConfig.values[kCfgSpriteYPercent] / 100;
          else r.top += gEngine.screenHeight + dy + gConfig.values[kCfgSpriteYOffset] - s.height;
          r.centreX = r.left + r.halfWidth;
          r.centreY = r.top + s.height / 2;
          // Has to come before takeImage, or it would throw away the body just taken. The size and
          // position set above survive it.
          resetRecord(r);
          takeImage(r, 0, gSpriteTextures, slot, 0, 0);
          r.images = 1;
          k = 1;
          continue;
        }
        if (k >= 8) break;
        int slot = part.empty() ? -1 : partTexture(part);
        // A part that was not found keeps its place with entry -1, so the later parts stay in step
        // with their lines. drawSprites passes over it.
        r.entries[k] = slot;
        if (slot >= 0) {
          // A line with no comma has only a name, so its part lies exactly on the body's corner.
          // The rule for a single number after the body does not apply here: for a part it moves
          // right.
          int x = line.find(',') == std::string::npos ? 0 : dx;
          int y = line.find(',') == std::string::npos ? 0 : dy;
          gPartTextures.slots[slot].x = x;
          gPartTextures.slots[slot].y = y;
          // The offset is this set's: another set may show the same part elsewhere.
          takeImage(r, k, gPartTextures, slot, x, y);
        }
        r.images = ++k;
      }
    }
  } else {
    int slot = spriteTexture(sprite);
    if (slot >= 0) {
      const TextureSlot& s = gSpriteTextures.slots[slot];
      r.width = s.width;
      r.height = s.height;
      r.halfWidth = s.width / 2;
      r.centreX = tx;
      r.left = tx - r.halfWidth;
      // A plain sprite takes its height from placeY alone, so the y read from the position table
      // above is overwritten.
      r.top = placeY(s.height);
      r.centreY = r.top + s.height / 2;
      resetRecord(r);
      takeImage(r, 0, gSpriteTextures, slot, 0, 0);
      r.images = 1;
      // Replaces the target opacity set above with full opacity. Only "#" sprites keep the target
      // value.
      setSysVar(kSysSpriteOpacity + i, 255 * 256);
    }
  }
  // While a save is being restored, a name with a manpu part leaves the manpu alone. A name
  // without one still passes the empty name on, which clears the slot's manpu.
  if (manpu.empty() || !gRestoringSave) startManpu(manpu, i, false);
}

// Texture and slot are reset together. Once they are, drawSprites goes back to drawing that sprite
// from its body and parts.
void freeComposite() {
  platTextureFree(gSpriteLayer.compositeTexture);
  gSpriteLayer.compositeTexture = -1;
  gSpriteLayer.compositeSlot = -1;
}

// The cache slot image k of a record came from, while it still holds that picture.
TextureSlot* sourceSlot(SpriteRecord& r, int k) {
  // An entry alone proves nothing, as the slot may have been refilled since. The slot has to be in
  // use and still carry the image's name, or its life or texture would be changed on behalf of
  // another picture.
  TextureCache& cache = k == 0 ? gSpriteTextures : gPartTextures;
  int e = r.entries[k];
  if (e < 0 || e >= (int)cache.slots.size() || cache.slots[e].life == 0) return nullptr;
  return cache.slots[e].name == r.image[k].name ? &cache.slots[e] : nullptr;
}

// Draws image k of a record, keeping its cache slot alive. A part that fails to draw is made
// again from its picture and drawn once more; a body is not (its parts then wait a frame).
int drawImage(SpriteRecord& r, int k, int x, int y) {
  // Returns 0 when the image was drawn and 1 when it was not.
  SpriteImage& im = r.image[k];
  if (TextureSlot* s = sourceSlot(r, k)) s->life = k == 0 ? kSpriteKeepAlive : kPartKeepAlive;
  if (platDrawTexture(x, y, im.texture, true) == 0) return 0;
  if (k == 0) return 1;
  reportScriptError(platUtf8ToCp932("描画リトライ:") + im.name);
  if (im.name.empty()) return 1;
  int w = 0, h = 0;
  int picture = loadPicture(im.name, &w, &h);
  if (picture < 0) return 1;
  platTextureFree(im.texture);
  im.texture = platTextureFromPicture(picture);
  im.width = w;
  im.height = h;
  // The cache slot is renewed too, but only if it still holds this picture. It gets a shared
  // handle of its own, so record and slot each free theirs.
  if (TextureSlot* s = sourceSlot(r, k)) {
    platTextureFree(s->texture);
    s->texture = platTextureShare(im.texture);
    s->picture = picture;
    s->width = w;
    s->height = h;
    s->life = kRetryKeepAlive;
  }
  return platDrawTexture(x, y, im.texture, true) == 0 ? 0 : 1;
}

}  // namespace

// The 15 x positions follow the rows of kRowStart. Two sprites on a screen 800 wide use entries 1
// and 2: 400 - 150 = 250 and 400 + 150 = 550.
void resetSpritePositions() {
  int w2 = gEngine.screenWidth / 2;
  static const int k800[15] = {0, -150, 150, -250, 0, 250, -250, -100, 100, 250, -300, -150, 0, 150, 300};
  static const int kOther[15] = {0, -200, 200, -320, 0, 320, -450, -150, 150, 450, -500, -250, 0, 250, 500};
  for (int k = 0; k < 15; ++k) {
    // Configured positions are screen coordinates and are used as they stand, while the built-in
    // ones are distances from the middle of the screen.
    int x = gConfig.standingSupplied ? gConfig.standingPositions[k]
                                     : w2 + (gEngine.screenWidth == 800 ? k800[k] : kOther[k]);
    setSysVar(kSysSpriteTableX + k, x);
    setSysVar(kSysSpriteTableY + k, 0);
  }
  for (int i = 0; i < 5; ++i) {
    setSysVar(kSysSpriteTargetOpacity + i, 255);
    setSysVar(kSysSpriteOpacity + i, 255 * 256);
    setSysVar(kSysSpriteOffsetX + i, 0);
    setSysVar(kSysSpriteOffsetY + i, 0);
  }
}

// False in free placement as well, where count is -1, even if characters are on the screen.
bool spritesShown() { return gSpriteLayer.count > 0; }

// Storing a name changes nothing on the screen. The highest slot named decides how many sprites
// showSprites places: naming only slot 2 makes it 3. Stored names are not emptied afterwards, so a
// slot skipped in between takes its last stored name again.
void setSpriteSlot(int slot, const std::string& name) {
  if (slot < 0 || slot >= 5) return;
  gSpriteLayer.pending[slot] = name;
  if (slot + 1 > gSpriteLayer.pendingCount) gSpriteLayer.pendingCount = slot + 1;
}

// Turns the stored names into shown sprites. With no names stored and an effect other than -1 the
// count becomes 0, which hides the layer although its records keep their images.
ScriptFlow showSprites(int effect) {
  SpriteLayer& l = gSpriteLayer;
  // Textures made under another tone or negative would be found by name and shown untoned.
  if (gPictureCache.tone != sysVar(kSysTone) || gPictureCache.negative != sysVar(kSysNegative)) {
    spriteTexture("");
    partTexture("");
  }
  int count = l.pendingCount;
  for (int i = 0; i < count; ++i)
    if (l.pending[i] != "-") l.records[i].name = l.pending[i];
  l.pendingCount = 0;
  // A re-show (rebuildScene) keeps the count the layer had.
  if (count == 0 && effect == -1) count = l.count > 0 ? l.count : 0;
  l.count = count;
  for (int i = 0; i < count; ++i) showSlot(count, i);
  // The records may change before this call because the transition takes the old screen from the
  // back buffer, which still holds the last drawn frame.
  ScriptFlow flow = beginTransition(effect);
  // Overrides the value beginTransition has just set. A non-zero state left from before is raised
  // to 3 as well.
  if (gEngine.movieState != 0) gEngine.movieState = 3;
  return flow;
}

// Frees every image but keeps the records' names, so a following "-" can show the same sprite
// again. The layer also leaves free placement, as count becomes 0.
ScriptFlow clearSprites(int effect) {
  SpriteLayer& l = gSpriteLayer;
  for (int i = 0; i < l.count && i < 5; ++i) startManpu("", i, false);
  spriteTexture("");
  partTexture("");
  freeComposite();
  resetAllRecords();
  l.count = 0;
  return beginTransition(effect);
}

// Unlike the overload with an effect, this also forgets names, stored names and positions, deletes
// the objects and starts no transition.
void clearSprites() {
  for (int i = 0; i < 5; ++i) startManpu("", i, false);
  spriteTexture("");
  partTexture("");
  freeComposite();
  resetAllRecords();
  // The records hold plain texture handles, so this assignment would lose them if the calls above
  // had not freed them first.
  gSpriteLayer = SpriteLayer();
  deleteObject(255);
}

// The coordinates are offsets from the sprite's normal place, not screen positions. Kind 0 runs
// from x, y to offset 0, 0, and the other kinds run from the present offset to x, y.
bool startSpriteSlide(int kind, int slot, int time, int x, int y, Slide* slide) {
  if (slot < 0 || slot >= 5) return false;
  SpriteRecord& r = gSpriteLayer.records[slot];
  int startX = x, startY = y, endX = 0, endY = 0;
  if (kind != 0) {
    startX = sysVar(kSysSpriteOffsetX + slot) / 256;
    startY = sysVar(kSysSpriteOffsetY + slot) / 256;
    endX = x;
    endY = y;
  }
  // A time of 640 gives 40 frames, or 10 when effects are shortened. A time too short for one
  // frame gives 0, and then no composite is built.
  int n = slowMotionOff() ? time / 64 : time / 16;
  if (n > 0) {
    // A set is merged into one picture for the slide. Drawn as separate images at partial opacity,
    // the body would show through its parts.
    if (!r.name.empty() && r.name[0] == '#' && r.images > 0 && !r.image[0].name.empty()) {
      // From the pictures of what the slot shows, by name: the cache slots may hold others now.
      int composite = duplicatePicture(loadPicture(r.image[0].name), false);
      for (int k = 1; k < r.images && k < 8; ++k) {
        if (r.image[k].name.empty()) continue;
        blendColourKeepAlpha(composite, loadPicture(r.image[k].name), r.image[k].x, r.image[k].y);
      }
      // There is one composite for the whole layer. Making one for another slot drops the former,
      // whose sprite is then drawn from its separate images again.
      freeComposite();
      gSpriteLayer.compositeTexture = platTextureFromPicture(composite);
      gSpriteLayer.compositeSlot = slot;
      // The copy was needed only to make the texture. The pictures from loadPicture are not freed
      // here.
      platPictureFree(composite);
    }
  }
  *slide = makeSlide(false, kind, slot, n, startX, startY, endX, endY);
  return true;
}

// x is the middle of the picture and y a distance from its normal height. An empty name or a
// picture that is not found leaves the record as it was.
void placeCharacter(int index, const std::string& name, int x, int y) {
  if (index < 0 || index >= 40 || name.empty()) return;
  int slot = spriteTexture(rewriteGraphicName(name));
  if (slot < 0) return;
  const TextureSlot& s = gSpriteTextures.slots[slot];
  SpriteRecord& r = gSpriteLayer.records[index];
  r.name = name;
  r.width = s.width;
  r.height = s.height;
  // Characters 0 to 14 keep their position in the same table the standard slots use. Placing one
  // therefore moves a slot's position until resetSpritePositions is called.
  if (index < 15) {
    setSysVar(kSysSpriteTableX + index, x);
    setSysVar(kSysSpriteTableY + index, y);
  }
  r.requestX = x;
  r.requestY = y;
  r.halfWidth = s.width / 2;
  r.left = x - r.halfWidth;
  r.centreX = x;
  // baseY is kept apart from y so that positionCharacter can move the character without knowing
  // the height rule.
  r.baseY = placeY(s.height);
  r.top = r.baseY + y;
  r.centreY = r.baseY + y + s.height / 2;
  if (index < 5) {
    setSysVar(kSysSpriteOffsetX + index, 0);
    setSysVar(kSysSpriteOffsetY + index, 0);
  }
  resetRecord(r);
  takeImage(r, 0, gSpriteTextures, slot, 0, 0);
  r.images = 1;
  // Each placement starts opaque and unzoomed, so opacity and zoom have to be set after it.
  r.opacity = 255;
  r.zoom = 0;
  // Switches drawSprites to free placement. Standard sprites still held in records 0 to 4 are then
  // drawn as characters too, with their body only.
  gSpriteLayer.count = -1;
}

// Relies on halfWidth and baseY from placeCharacter, so the character has to be placed first.
void positionCharacter(int index, int x, int y) {
  if (index < 0 || index >= 40) return;
  SpriteRecord& r = gSpriteLayer.records[index];
  r.left = x - r.halfWidth;
  r.top = r.baseY + y;
  r.requestX = x;
  r.requestY = y;
}

// Removing a single character leaves the layer in free placement, even when it was the last one.
// Effect 0 starts no transition, so removing all returns ScriptFlow::Repeat.
ScriptFlow removeCharacter(int index) {
  if (index == 255 || index == -1) {
    ScriptFlow flow = clearSprites(0);
    gSpriteLayer.count = 0;
    for (SpriteRecord& r : gSpriteLayer.records) {
      resetRecord(r);
      // clearSprites(int) keeps the names. They have to go here, or restoreCharacters would bring
      // the characters back.
      r.name.clear();
    }
    return flow;
  }
  if (index < 0 || index >= 40) return ScriptFlow::Unchanged;
  resetRecord(gSpriteLayer.records[index]);
  gSpriteLayer.records[index].name.clear();
  return ScriptFlow::Unchanged;
}

// A name is enough for a record to be placed, so a name left by a standard slot also puts the
// layer into free placement if its picture is found.
void restoreCharacters() {
  for (int n = 0; n < 40; ++n) {
    SpriteRecord& r = gSpriteLayer.records[n];
    if (r.name.empty()) {
      resetRecord(r);
      continue;
    }
    int x = n < 15 ? sysVar(kSysSpriteTableX + n) : r.requestX;
    int y = n < 15 ? sysVar(kSysSpriteTableY + n) : r.requestY;
    std::string name = r.name;
    placeCharacter(n, name, x, y);
  }
}

// The value is stored as given, and drawSprites limits it to 0..255.
void setCharacterOpacity(int index, int opacity) {
  if (index >= 0 && index < 40) gSpriteLayer.records[index].opacity = opacity;
}

void setCharacterZoom(int index, int zoom) {
  if (index >= 0 && index < 40) gSpriteLayer.records[index].zoom = zoom;
}

// Standard slots and characters are drawn by separate branches. Later drawing covers earlier
// drawing, so the order of the loops decides what stands in front.
void drawSprites(int dx, int dy) {
  SpriteLayer& l = gSpriteLayer;
  int ox = gScreen.offsetX + dx, oy = gScreen.offsetY + dy;
  if (l.count == -1) {
    // Characters are drawn by rising index, so a higher index stands in front.
    for (SpriteRecord& r : l.records) {
      if (r.images <= 0 || r.image[0].texture < 0) continue;
      platSetBlendAlpha(r.opacity < 0 ? 0 : r.opacity > 255 ? 255 : r.opacity);
      if (TextureSlot* s = sourceSlot(r, 0)) s->life = kSpriteKeepAlive;
      if (r.zoom == 0) {
        platDrawTexture(ox + r.left, oy + r.top, r.image[0].texture, true);
      } else {
        // Scales about the centre of the picture: a width of 400 at 150 percent becomes 600,
        // starting 300 left of centreX.
        int w = r.width * r.zoom / 100, h = r.height * r.zoom / 100;
        int x1 = ox + r.centreX - w / 2, y1 = oy + r.centreY - h / 2;
        platDrawStretched(x1, y1, x1 + w, y1 + h, r.image[0].texture, true);
      }
    }
    platSetBlendAlpha(255);
    return;
  }
  // Indexed by order, count - 3 and drawing turn, it gives the slot to draw. Order 0 with three
  // sprites draws 0, 2, 1, which puts slot 1 in front. The short rows are filled with zeros that
  // are not read.
  static const int kOrder[5][3][5] = {
      {{0, 2, 1}, {0, 3, 1, 2}, {0, 4, 1, 3, 2}},
      {{2, 1, 0}, {0, 3, 2, 1}, {0, 4, 3, 2, 1}},
      {{0, 1, 2}, {0, 3, 1, 2}, {0, 4, 1, 2, 3}},
      {{2, 1, 0}, {3, 2, 1, 0}, {4, 3, 2, 1, 0}},
      {{0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2, 3, 4}},
  };
  int count = l.count > 5 ? 5 : l.count;
  int order = sysVar(kSysSpriteOrder);
  for (int k = 0; k < count; ++k) {
    int i = k;
    // An order outside 0..4 falls back to drawing by slot number. Two sprites have no row in the
    // table: odd orders simply swap them.
    if (order >= 0 && order < 5) {
      if (count == 2 && (order & 1)) i = 1 - k;
      else if (count >= 3) i = kOrder[order][count - 3][k];
    }
    SpriteRecord& r = l.records[i];
    if (r.images <= 0) continue;
    int opacity = sysVar(kSysSpriteOpacity + i) / 256;
    platSetBlendAlpha(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity);
    int x = ox + r.left + sysVar(kSysSpriteOffsetX + i) / 256;
    int y = oy + r.top + sysVar(kSysSpriteOffsetY + i) / 256;
    // During a slide the composite stands in for body and parts, so the parts must not be drawn as
    // well.
    if (l.compositeSlot == i && l.compositeTexture >= 0) {
      platDrawTexture(x, y, l.compositeTexture, true);
      continue;
    }
    if (r.entries[0] < 0 || drawImage(r, 0, x, y) != 0) continue;
    for (int p = 1; p < r.images && p < 8; ++p) {
      if (r.entries[p] < 0) continue;
      drawImage(r, p, x + r.image[p].x, y + r.image[p].y);
    }
  }
  // The blend alpha stays set between draws, so full opacity is put back for whatever is drawn
  // next.
  platSetBlendAlpha(255);
}

// ---- objects ----

void setObject(int index, const std::string& name, int x, int y) {
  if (index < 0 || index >= 32) return;
  // The variables from base hold layer, x, y and opacity, followed by three that are cleared.
  // drawObjects reads the first four at each call, so a changed variable shows at the next draw.
  int base = kSysObjects + kSysObjectStride * index;
  setSysVar(base, 2);
  setSysVar(base + 1, x);
  setSysVar(base + 2, y);
  setSysVar(base + 3, 255);
  for (int k = 4; k < 7; ++k) setSysVar(base + k, 0);
  SceneObject& o = gObjects[index];
  o.name = name;
  platTextureFree(o.texture);
  o.picture = name.empty() ? -1 : loadPicture(rewriteGraphicName(name));
  o.texture = platTextureFromPicture(o.picture);
}

// Layer 0 marks an object as absent: reloadObjects skips it, and its freed texture keeps it from
// being drawn.
void deleteObject(int index) {
  if (index == 255 || index == -1) {
    for (int n = 0; n < 32; ++n) deleteObject(n);
    return;
  }
  if (index < 0 || index >= 32) return;
  SceneObject& o = gObjects[index];
  platTextureFree(o.texture);
  o = SceneObject();
  setSysVar(kSysObjects + kSysObjectStride * index, 0);
}

// Object positions are kept directly, without the factor 256 and not as offsets. Kind 0 therefore
// ends at the place the object has now and starts from x, y.
bool startObjectMove(int kind, int index, int time, int x, int y, Slide* slide) {
  if (index < 0 || index >= 32) return false;
  int base = kSysObjects + kSysObjectStride * index;
  int startX = sysVar(base + 1), startY = sysVar(base + 2), endX = x, endY = y;
  if (kind == 0) {
    endX = startX;
    endY = startY;
    startX = x;
    startY = y;
  }
  int n = slowMotionOff() ? time / 64 : time / 16;
  *slide = makeSlide(true, kind, index, n, startX, startY, endX, endY);
  return true;
}

// Returns true without placing anything once the frames are used up, so the caller has to call
// endSlide for the final place.
bool slideStep(Slide& s, int framesDone) {
  s.frame += framesDone;
  int t = s.frame, n = s.frames;
  // Also keeps a slide of 0 frames away from the divisions below.
  if (t >= n) return true;
  // Worked out from the start each time rather than added up, so skipped frames do not shift the
  // path.
  int x = s.startX + t * s.stepX, y = s.startY + t * s.stepY;
  // Over 10 frames, sliding in runs from 25 at frame 0 to 255 at frame 9, and sliding out from 255
  // down to 25. Other kinds stay opaque.
  int opacity = s.kind == 0 ? (t + 1) * 255 / n : s.kind == 1 ? (n - t) * 255 / n : 255;
  if (s.object) {
    int base = kSysObjects + kSysObjectStride * s.index;
    setSysVar(base + 1, x);
    setSysVar(base + 2, y);
    setSysVar(base + 3, opacity);
  } else {
    setSysVar(kSysSpriteOffsetX + s.index, x * 256);
    setSysVar(kSysSpriteOffsetY + s.index, y * 256);
    setSysVar(kSysSpriteOpacity + s.index, opacity * 256);
  }
  return false;
}

// Writes the exact end, including what the whole-number steps left out. After sliding out, a
// sprite or object keeps its images and is merely at opacity 0.
void endSlide(const Slide& s) {
  if (s.object) {
    int base = kSysObjects + kSysObjectStride * s.index;
    setSysVar(base + 1, s.endX);
    setSysVar(base + 2, s.endY);
    setSysVar(base + 3, s.kind == 1 ? 0 : 255);
  } else {
    freeComposite();
    setSysVar(kSysSpriteOffsetX + s.index, s.endX * 256);
    setSysVar(kSysSpriteOffsetY + s.index, s.endY * 256);
    setSysVar(kSysSpriteOpacity + s.index, s.kind == 1 ? 0 : 255 * 256);
  }
}

void reloadObjects() {
  for (int n = 0; n < 32; ++n) {
    SceneObject& o = gObjects[n];
    platTextureFree(o.texture);
    // Cleared before the test below, so an object that is skipped is not left with a freed handle.
    o.texture = -1;
    if (sysVar(kSysObjects + kSysObjectStride * n) == 0 || o.name.empty()) continue;
    o.picture = loadPicture(rewriteGraphicName(o.name));
    o.texture = platTextureFromPicture(o.picture);
  }
}

// Objects of one layer are drawn by rising index, so the higher index covers the lower.
void drawObjects(int layer, int dx, int dy) {
  for (int n = 0; n < 32; ++n) {
    const SceneObject& o = gObjects[n];
    int base = kSysObjects + kSysObjectStride * n;
    if (o.texture < 0 || sysVar(base) != layer) continue;
    int opacity = sysVar(base + 3);
    platSetBlendAlpha(opacity < 0 ? 0 : opacity > 255 ? 255 : opacity);
    platDrawTexture(gScreen.offsetX + dx + sysVar(base + 1), gScreen.offsetY + dy + sysVar(base + 2),
                    o.texture, true);
  }
  platSetBlendAlpha(255);
}
