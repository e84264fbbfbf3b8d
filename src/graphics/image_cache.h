// Graphic entries: graphic names turned into decoded pictures (a 50-slot ring under a memory
// budget, with the colour tone and negative applied at load) and into textures (three small
// caches whose slots live for a number of lookups).
#pragma once

#include <string>
#include <vector>

struct PictureCacheSlot {
  std::string name;   // as looked up; "$$$$$" while a tone or negative was applied
  int picture = -1;
  int cost = 0;       // KiB
  int width = 0, height = 0;
};

struct PictureCache {
  PictureCacheSlot slots[50];
  int used = 0;       // KiB held by the filled slots
  int count = 0;      // slots that searches look at
  int next = 0;       // slot the next load fills
  int tone = 0, negative = 0;  // the tone state the cache was filled under
};

struct TextureSlot {
  std::string name;
  int texture = -1;
  int picture = -1;   // borrowed from the picture cache
  int width = 0, height = 0;
  int life = 0;       // 0 = free
  int x = 0, y = 0;   // offsets the layers fill (parts)
};

struct TextureCache {
  std::vector<TextureSlot> slots;
};

// Name variant groups from the set definitions: keys, their alternatives, and the selection of
// group i in S700 + i.
struct VariantGroups {
  std::vector<std::string> keys;
  std::vector<std::vector<std::string>> alternatives;
};

extern PictureCache gPictureCache;
extern TextureCache gSpriteTextures, gPartTextures, gBackgroundPartTextures;
extern VariantGroups gVariantGroups;

// Life given by a lookup, and by the keep-alive of the layers that draw a slot.
enum { kSpriteLife = 10, kPartLife = 39, kSpriteKeepAlive = 4, kPartKeepAlive = 8, kRetryKeepAlive = 9 };

// Upper-cases the name and applies the current variant selections.
std::string rewriteGraphicName(const std::string& name);
// The cached picture of a graphic name (and its size), decoding it when needed; -1 when it cannot
// be found ("GRA:" name " がない" is reported). The empty name flushes the cache.
int loadPicture(const std::string& name, int* width = nullptr, int* height = nullptr);
// Texture cache lookups: the slot index, or -1. The empty name clears that cache.
int spriteTexture(const std::string& name);
int partTexture(const std::string& name);
int backgroundPartTexture(const std::string& name);
// Draws a texture slot with transparency; when that fails, reports "描画リトライ:" + name, looks the
// picture up again, gives the slot its new texture and size with life kRetryKeepAlive and draws once
// more. 0 when a draw succeeded.
int drawSlotWithRetry(TextureSlot& slot, int x, int y);
// A solid-colour name ("S" and 3 or 4 hexadecimal digits, upper case): each digit d gives d x 16,
// any other character 255; alpha from a fourth digit, else 255. False when the name is not one.
bool parseColourName(const std::string& name, int* red, int* green, int* blue, int* alpha);
// Whether a picture of that name exists: a "#" set name of the set definitions, a four-character
// "S" colour, or a picture the resource lookup finds.
bool pictureExists(const std::string& name);
// Clears the picture cache (as the empty name does) and the three texture caches.
void clearPictureCache();
// Forgets the CPU-side pictures the texture caches borrowed.
void freeCpuPictures();
// Re-creates every graphic entry after the device lost them.
void reloadAllEntries(int full);
// Empties every cache (between in-process runs).
void resetImageCaches();
