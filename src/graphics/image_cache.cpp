/*
 * Turns picture names into loaded pictures and textures, with a cache for each stage. A texture
 * lookup ages its cache, looks for the name and on a miss calls loadPicture, which reads the
 * picture, applies the current tone and inversion and stores it. Lookups return a slot index, or
 * -1 on failure. Texture slots own their textures, while the picture handles they remember belong
 * to gPictureCache, which frees them.
 */
#include "graphics/image_cache.h"

#include <algorithm>

#include "archive/resource_lookup.h"
#include "base/script_errors.h"
#include "base/set_definitions.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "platform/platform.h"

PictureCache gPictureCache;
TextureCache gSpriteTextures, gPartTextures, gBackgroundPartTextures;
VariantGroups gVariantGroups;

namespace {

// Pictures altered by tone or negative are stored under this name instead of their own, so a
// search by file name does not match them.
const char* const kToneName = "$$$$$";

// Gives the slot vectors their sizes on first use. The lookups index them directly, so this has to
// run before any slot is touched.
void ensureSizes() {
  if (gSpriteTextures.slots.empty()) gSpriteTextures.slots.resize(40);
  if (gPartTextures.slots.empty()) gPartTextures.slots.resize(40);
  if (gBackgroundPartTextures.slots.empty()) gBackgroundPartTextures.slots.resize(10);
}

void clearTextureCache(TextureCache& cache) {
  for (TextureSlot& s : cache.slots) {
    platTextureFree(s.texture);
    s = TextureSlot();
  }
}

// Frees the textures but keeps the vectors at their sizes, so references to slots stay valid.
void clearTextureCaches() {
  ensureSizes();
  clearTextureCache(gSpriteTextures);
  clearTextureCache(gPartTextures);
  clearTextureCache(gBackgroundPartTextures);
}

void flushPictures() {
  PictureCache& c = gPictureCache;
  for (PictureCacheSlot& s : c.slots) {
    platPictureFree(s.picture);
    s = PictureCacheSlot();
  }
  // The counters go back to zero together with the slots, because used must match the summed cost
  // of the pictures held.
  c.used = c.count = c.next = 0;
}

// The tone (S15) applied to every pixel: mode 0 tints a grey, mode 1 multiplies; alpha stays.
void applyTone(int picture, int tone) {
  int w = 0, h = 0;
  platPictureSize(picture, &w, &h);
  uint8_t* p = platPicturePixels(picture);
  // The tone packs the mode in bits 24 to 26, then a byte each for red, green and blue. Modes
  // above 1 leave the picture as it is.
  int mode = (tone >> 24) & 7;
  unsigned rf = (tone >> 16) & 0xFF, gf = (tone >> 8) & 0xFF, bf = tone & 0xFF;
  if (!p || mode > 1) return;
  for (size_t i = 0, n = (size_t)w * h; i < n; ++i) {
    uint8_t* px = p + 4 * i;
    if (mode == 0) {
      // Pixels lie in memory as blue, green, red. With tone 0x00FF8000, a pixel of 90, 120, 150
      // has grey 120 and becomes blue 0, green 60, red 119.
      unsigned grey = (px[0] + px[1] + px[2]) / 3u;
      px[0] = (uint8_t)(grey * bf >> 8);
      px[1] = (uint8_t)(grey * gf >> 8);
      px[2] = (uint8_t)(grey * rf >> 8);
    } else {
      // Each colour is scaled by its own factor; even 255 dims slightly, 200 becoming 199.
      px[0] = (uint8_t)(px[0] * bf >> 8);
      px[1] = (uint8_t)(px[1] * gf >> 8);
      px[2] = (uint8_t)(px[2] * rf >> 8);
    }
  }
}

// Complements blue, green and red, so 40 becomes 215, and leaves alpha alone.
void invertColours(int picture) {
  int w = 0, h = 0;
  platPictureSize(picture, &w, &h);
  uint8_t* p = platPicturePixels(picture);
  if (!p) return;
  for (size_t i = 0, n = (size_t)w * h; i < n; ++i)
    for (int c = 0; c < 3; ++c) p[4 * i + c] = (uint8_t)~p[4 * i + c];
}

// Life counts lookups in this cache, not time. A life of 0 marks an empty slot; a slot that
// reaches it gives up its texture at once.
void ageSlots(TextureCache& cache) {
  for (TextureSlot& s : cache.slots) {
    if (s.life == 0) continue;
    if (--s.life == 0) {
      platTextureFree(s.texture);
      s = TextureSlot();
    }
  }
}

// Fills a texture slot from the picture cache; false when the picture cannot be had.
bool fillSlot(TextureSlot& slot, const std::string& name, int life) {
  int w = 0, h = 0;
  int picture = loadPicture(name, &w, &h);
  if (picture < 0) return false;
  // The old texture goes only after the new picture has been obtained, so a name that cannot be
  // loaded does not cost the slot its texture here.
  platTextureFree(slot.texture);
  slot = TextureSlot();
  slot.name = name;
  slot.texture = platTextureFromPicture(picture);
  slot.picture = picture;
  slot.width = w;
  slot.height = h;
  slot.life = life;
  return true;
}

// The sprite and background-part caches: age, search, else replace the slot with least life.
int lifeCacheLookup(TextureCache& cache, const std::string& name) {
  ensureSizes();
  // An empty name is a request to drop the whole cache.
  if (name.empty()) {
    clearTextureCache(cache);
    return -1;
  }
  // Ageing comes before the search, so a texture whose life runs out on this very call is already
  // gone and has to be built again.
  ageSlots(cache);
  for (size_t i = 0; i < cache.slots.size(); ++i)
    if (cache.slots[i].life != 0 && cache.slots[i].name == name) {
      // A hit restores the full life, which keeps textures in regular use from expiring.
      cache.slots[i].life = kSpriteLife;
      return (int)i;
    }
  // Empty slots have life 0 and are therefore taken before living ones; among equals the lowest
  // index wins.
  int victim = 0, least = 100;
  for (size_t i = 0; i < cache.slots.size(); ++i)
    if (cache.slots[i].life < least) {
      least = cache.slots[i].life;
      victim = (int)i;
    }
  return fillSlot(cache.slots[victim], name, kSpriteLife) ? victim : -1;
}

}  // namespace

// Returns the name in upper case, with one part swapped for the chosen variant where a group
// applies. The first group that has a selection and whose key occurs in the name decides; later
// groups are not tried, even if none of its alternatives is found.
std::string rewriteGraphicName(const std::string& name) {
  std::string upper = upperCaseText(name);
  if (upper.empty()) return upper;
  const VariantGroups& g = gVariantGroups;
  size_t groups = std::min<size_t>(g.keys.size(), 100);
  for (size_t i = 0; i < groups; ++i) {
    int selection = sysVar(kSysGraphicSelections + (int)i);
    if (selection == 0 || g.keys[i].empty() || upper.find(g.keys[i]) == std::string::npos) continue;
    if (i >= g.alternatives.size()) return upper;
    const std::vector<std::string>& alts = g.alternatives[i];
    // The first alternative in list order that occurs in the name is replaced. With alternatives
    // _A and _B and selection 2, ROOM_A1 becomes ROOM_B1.
    for (const std::string& alt : alts) {
      size_t at = alt.empty() ? std::string::npos : upper.find(alt);
      if (at == std::string::npos) continue;
      if (selection < 1 || selection > (int)alts.size()) return upper;  // no such alternative
      return upper.substr(0, at) + alts[selection - 1] + upper.substr(at + alt.size());
    }
    return upper;
  }
  return upper;
}

int loadPicture(const std::string& name, int* width, int* height) {
  PictureCache& c = gPictureCache;
  if (width) *width = 0;
  if (height) *height = 0;
  int tone = sysVar(kSysTone), negative = sysVar(kSysNegative);
  // Cached pixels already carry the old tone and negative, and the textures were made from them,
  // so a change of either setting empties both stages.
  if (tone != c.tone || negative != c.negative) {
    c.tone = tone;
    c.negative = negative;
    flushPictures();
    clearTextureCaches();
  }
  // An empty name empties the picture cache and returns -1, which is how clearPictureCache uses
  // it.
  if (name.empty()) {
    flushPictures();
    return -1;
  }
  if (tone == 0 || negative != 0) {
    for (int i = 0; i < c.count; ++i)
      if (c.slots[i].picture >= 0 && c.slots[i].name == name) {
        if (width) *width = c.slots[i].width;
        if (height) *height = c.slots[i].height;
        return c.slots[i].picture;
      }
  }
  // The budget is in units of 1024 bytes, like each slot's cost. It is checked before the new
  // picture is read, so the cache may exceed it by that picture until the next miss.
  int budget = settingVar(kSetSmallPictureCache) != 0 ? 20000 : 40000;
  while ((c.used > budget || c.count >= 50) && c.count > 0) {
    // Evicts at the write position, or slot 0 when that position is at the end. With count 5 and
    // next 5, slot 0 goes, the others move down one, and both count and next become 4.
    int victim = c.next >= c.count ? 0 : c.next;
    platPictureFree(c.slots[victim].picture);
    c.used -= c.slots[victim].cost;
    for (int i = victim; i + 1 < c.count; ++i) c.slots[i] = c.slots[i + 1];
    c.slots[c.count - 1] = PictureCacheSlot();
    --c.count;
    if (c.next > c.count) c.next = c.count;
  }
  int picture = readPicture(name);
  if (picture < 0) {
    reportScriptError("GRA:" + name + platUtf8ToCp932(" がない"));
    return -1;
  }
  int w = 0, h = 0;
  platPictureSize(picture, &w, &h);
  std::string stored = name;
  if (tone != 0) {
    applyTone(picture, tone);
    stored = kToneName;
  }
  if (negative != 0) {
    // Bit 0 of the setting asks for the inversion, which works on the colours as the tone left
    // them.
    if (negative & 1) invertColours(picture);
    stored = kToneName;
  }
  PictureCacheSlot& slot = c.slots[c.next];
  // The write position may still hold a picture after wrapping to the start; it is freed and its
  // cost taken off before the slot is overwritten.
  if (slot.picture >= 0) {
    platPictureFree(slot.picture);
    c.used -= slot.cost;
  }
  slot.name = stored;
  slot.picture = picture;
  // An 800 by 600 picture costs 1920000 >> 10 = 1875. The 64-bit product keeps large sizes from
  // overflowing before the shift.
  slot.cost = (int)(((int64_t)w * h * 4) >> 10);
  slot.width = w;
  slot.height = h;
  c.used += slot.cost;
  if (c.count == c.next) {
    if (c.next >= 49) {
      c.next = 0;
    } else {
      ++c.count;
      ++c.next;
    }
  } else {
    ++c.next;
  }
  if (width) *width = w;
  if (height) *height = h;
  return picture;
}

int spriteTexture(const std::string& name) { return lifeCacheLookup(gSpriteTextures, name); }
int backgroundPartTexture(const std::string& name) { return lifeCacheLookup(gBackgroundPartTextures, name); }

// Works like the other lookups except that it does not displace a living texture: a new part goes
// into an empty slot, and with none left the call reports an error and returns -1.
int partTexture(const std::string& name) {
  ensureSizes();
  TextureCache& cache = gPartTextures;
  if (name.empty()) {
    clearTextureCache(cache);
    return -1;
  }
  ageSlots(cache);
  int free = -1;
  for (size_t i = 0; i < cache.slots.size() && free < 0; ++i)
    if (cache.slots[i].life == 0) free = (int)i;
  if (free < 0) {
    reportScriptError(platUtf8ToCp932("エンジンの設計ミス"));
    return -1;
  }
  for (size_t i = 0; i < cache.slots.size(); ++i)
    if (cache.slots[i].life != 0 && cache.slots[i].name == name) {
      cache.slots[i].life = kPartLife;
      return (int)i;
    }
  return fillSlot(cache.slots[free], name, kPartLife) ? free : -1;
}

bool parseColourName(const std::string& name, int* red, int* green, int* blue, int* alpha) {
  // Accepts S followed by three characters for red, green and blue and an optional fourth for
  // alpha. The outputs are left unwritten when it returns false.
  if (name.empty() || name[0] != 'S' || (name.size() != 4 && name.size() != 5)) return false;
  // A hex digit becomes the high half of the byte, so F gives 240, while any other character,
  // lower case included, gives 255. S08F yields red 0, green 128, blue 240, alpha 255.
  auto digit = [](char ch) {
    if (ch >= '0' && ch <= '9') return (ch - '0') * 16;
    if (ch >= 'A' && ch <= 'F') return (ch - 'A' + 10) * 16;
    return 255;
  };
  *red = digit(name[1]);
  *green = digit(name[2]);
  *blue = digit(name[3]);
  *alpha = name.size() == 5 ? digit(name[4]) : 255;
  return true;
}

// Whether the name is one of the sprite or background set names of the set definitions.
static bool isSetName(const std::string& name) {
  for (const std::vector<std::string>* lines : {&gSets.spriteSets, &gSets.backgroundSets})
    for (const std::string& line : *lines)
      if (sameTextIgnoringCase(line, name)) return true;
  return false;
}

bool pictureExists(const std::string& name) {
  if (name.empty()) return false;
  // Names starting with # are looked up among the set definitions, not among the picture files.
  if (name[0] == '#') return isSetName(name);
  // A four-character name starting with S passes as a colour, as in parseColourName, and needs no
  // file.
  if (name.size() == 4 && name[0] == 'S') return true;
  ResourceSource source;
  return findPicture(name, source, nullptr) == 0;
}

void clearPictureCache() {
  // The empty name makes loadPicture flush its pictures; the textures need the separate call.
  loadPicture("");
  clearTextureCaches();
}

// Just forgets the picture handles in the texture slots: the pictures stay in gPictureCache and
// the textures remain usable.
void freeCpuPictures() {
  ensureSizes();
  for (TextureCache* cache : {&gSpriteTextures, &gPartTextures, &gBackgroundPartTextures})
    for (TextureSlot& s : cache->slots) s.picture = -1;
}

void reloadAllEntries(int full) {
  // Our textures live in memory and survive the device; what the device lost is rebuilt from
  // the caches on the next lookup.
  clearTextureCaches();
  // Without full the pictures are kept, so textures can be rebuilt from those still cached instead
  // of from their files.
  if (full) flushPictures();
}

// Pictures and textures are freed before the cache state is replaced, since the assignment would
// otherwise lose the handles.
void resetImageCaches() {
  flushPictures();
  clearTextureCaches();
  gPictureCache = PictureCache();
  gVariantGroups = VariantGroups();
}

// Draws a slot's texture and, if that fails, rebuilds it once from its picture and draws again.
// Returns 0 when either attempt succeeds, 1 otherwise.
int drawSlotWithRetry(TextureSlot& s, int x, int y) {
  if (platDrawTexture(x, y, s.texture, true) == 0) return 0;
  reportScriptError(platUtf8ToCp932("描画リトライ:") + s.name);
  // The name is what the picture is reloaded by, so a slot without one cannot be rebuilt.
  if (s.name.empty()) return 1;
  int w = 0, h = 0;
  int picture = loadPicture(s.name, &w, &h);
  if (picture < 0) return 1;
  platTextureFree(s.texture);
  s.picture = picture;
  s.texture = platTextureFromPicture(picture);
  s.width = w;
  s.height = h;
  // The rebuilt slot gets its own life value here, whatever was left of the old one.
  s.life = kRetryKeepAlive;
  return platDrawTexture(x, y, s.texture, true) == 0 ? 0 : 1;
}
