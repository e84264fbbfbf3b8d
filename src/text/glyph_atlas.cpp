#include "text/glyph_atlas.h"

#include "base/data_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

GlyphAtlas gGlyphs;

const char* const kAtlasFile = "_FONTSET.ZLT";
const char* const kFontMincho = "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";
const char* const kFontGothic = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
const char* const kFontMeiryo = "\x83\x81\x83\x43\x83\x8a\x83\x49";

namespace {

// The largest font size whose cell planes still fit the 64-KiB work buffers.
constexpr int kMaxFontSize = 240;
constexpr int kWorkBufferSize = 65536;

bool isLeadByte(unsigned c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Outline level 0..64 to brightness.
uint8_t levelToBrightness(int v) { return v > 63 ? 255 : (uint8_t)(v * 4); }

// Brightness of one picture pixel for picture characters: luminance weighted by alpha, so both
// white-on-transparent and opaque white-on-black pictures come out as their shape.
int pictureBrightness(const uint8_t* px) {
  int lum = (px[2] * 77 + px[1] * 150 + px[0] * 29) >> 8;
  return lum * px[3] / 255;
}

// Scales a picture into plane A at (0, 4) over a box of bw x bh, weighting the four nearest
// source pixels in 640ths of a pixel.
void placePicture(int picture, uint8_t* planeA, int cw, int ch, int bw, int bh) {
  int sw = 0, sh = 0;
  if (platPictureSize(picture, &sw, &sh) != 0 || sw <= 0 || sh <= 0 || bw <= 0 || bh <= 0) return;
  const uint8_t* pixels = platPicturePixels(picture);
  if (!pixels) return;
  int depth = platPictureDepth(picture);
  const uint32_t* palette = depth == 8 ? platPicturePalette(picture) : nullptr;
  if (depth == 8 && !palette) return;
  auto at = [&](int x, int y) {
    x = std::min(x, sw - 1);
    y = std::min(y, sh - 1);
    if (depth == 8) {
      uint32_t c = palette[pixels[(size_t)y * sw + x]];
      uint8_t px[4] = {(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)(c >> 16), (uint8_t)(c >> 24)};
      return pictureBrightness(px);
    }
    return pictureBrightness(pixels + ((size_t)y * sw + x) * 4);
  };
  for (int y = 0; y < bh && y + 4 < ch; ++y) {
    long fy = (long)y * sh * 640 / bh;
    int iy = (int)(fy / 640), wy = (int)(fy % 640);
    for (int x = 0; x < bw && x < cw; ++x) {
      long fx = (long)x * sw * 640 / bw;
      int ix = (int)(fx / 640), wx = (int)(fx % 640);
      long v = (long)at(ix, iy) * (640 - wx) * (640 - wy) + (long)at(ix + 1, iy) * wx * (640 - wy) +
               (long)at(ix, iy + 1) * (640 - wx) * wy + (long)at(ix + 1, iy + 1) * wx * wy;
      planeA[(size_t)(y + 4) * cw + x] = (uint8_t)(v / (640 * 640));
    }
  }
}

// The picture that stands for a code, -1 when the font draws it.
int pictureFor(int code) {
  if (code == kHeartCode && gGlyphs.heartPicture >= 0) return gGlyphs.heartPicture;
  for (const auto& g : gGlyphs.gaiji)
    if (g.first == code) return g.second;
  return -1;
}

// Renders a code into plane A of a cw x ch cell with the font (ascent at its size).
void renderIntoPlane(int font, int ascent, int code, uint8_t* planeA, int cw, int ch, int meiryoShift) {
  PlatGlyph glyph;
  if (platFontRenderGlyph(font, code, gGlyphs.font.primitive != 0, glyph) != 0) return;
  if (glyph.levels.empty() || glyph.levels.size() > (size_t)kWorkBufferSize) return;
  int ox, oy;
  if (gGlyphs.font.primitive) {
    // Plain text output: the character cell's top at row 0 of the work surface, copied from row 4.
    ox = glyph.originX;
    oy = ascent - glyph.originY + 4;
  } else {
    ox = glyph.originX;
    oy = std::max(0, ascent - glyph.originY - gGlyphs.font.yAdjust + 6 - meiryoShift);
  }
  for (int y = 0; y < glyph.height; ++y) {
    int ty = oy + y;
    if (ty < 0 || ty >= ch) continue;
    const uint8_t* src = glyph.levels.data() + (size_t)y * glyph.pitch;
    for (int x = 0; x < glyph.width; ++x) {
      int tx = ox + x;
      if (tx < 0 || tx >= cw) continue;
      if (src[x]) planeA[(size_t)ty * cw + tx] = levelToBrightness(src[x]);
    }
  }
}

// Fills a cleared two-plane cell: the font glyph or the picture character, then plane B.
void renderCell(int font, int ascent, int code, uint8_t* planes, int cw, int ch, int meiryoShift) {
  int picture = pictureFor(code);
  if (picture >= 0)
    placePicture(picture, planes, cw, ch, cw - 8, ch - 10);
  else
    renderIntoPlane(font, ascent, code, planes, cw, ch, meiryoShift);
  makeOutlinePlane(planes, cw, ch);
}

std::string atlasHeader() {
  std::string h(kAtlasHeaderSize, '\0');
  h[0] = (char)(uint8_t)gGlyphs.cellWidth;
  h[1] = (char)(uint8_t)gGlyphs.cellHeight;
  std::string name = gGlyphs.font.name.substr(0, kAtlasNameSize);
  std::memcpy(&h[2], name.data(), name.size());
  return h;
}

}  // namespace

int glyphSlot(int code) {
  if (code >= 32 && code <= 223) return code - 32;
  if (code < 256) return -1;
  int lead = code >> 8, trail = code & 0xFF;
  if (trail < 64 || trail > 252) return -1;
  if (lead >= 129 && lead <= 159) return 192 + (lead - 129) * 189 + (trail - 64);
  if (lead >= 224 && lead <= 239) return 192 + (lead - 193) * 189 + (trail - 64);
  return -1;
}

int nextCharacter(const std::string& text, size_t i, int* code) {
  if (i >= text.size()) return 0;
  unsigned c = (uint8_t)text[i];
  if (isLeadByte(c) && i + 1 < text.size()) {
    *code = (int)(c << 8 | (uint8_t)text[i + 1]);
    return 2;
  }
  *code = (int)c;
  return 1;
}

std::string defaultFontName(int fontChoice, bool allowMeiryo, const std::vector<std::string>& installed) {
  if (allowMeiryo && std::find(installed.begin(), installed.end(), kFontMeiryo) != installed.end())
    return kFontMeiryo;
  return fontChoice == 1 ? kFontGothic : kFontMincho;
}

FontSettings readFontSettings(const std::string& key, const std::string& section, int configSize,
                              const std::string& defaultName) {
  FontSettings f;
  f.name = platSettingsGetText(key, section, "FONT_NAME", "");
  if (f.name.empty()) f.name = defaultName;
  f.bold = platSettingsGetInt(key, section, "FONT_BOLD", 0);
  f.adjust = platSettingsGetInt(key, section, "FONT_ADJ", 0);
  f.yAdjust = platSettingsGetInt(key, section, "FONT_Y_ADJ", 0);
  f.primitive = platSettingsGetInt(key, section, "FONT_PRIMITIVE", 0);
  f.size = configSize + f.adjust;
  return f;
}

void outlineFilter(const uint8_t* src, uint8_t* dst, int w, int h, int k) {
  for (int y = 1; y < h - 1; ++y) {
    const uint8_t* up = src + (size_t)(y - 1) * w;
    const uint8_t* mid = up + w;
    const uint8_t* down = mid + w;
    uint8_t* out = dst + (size_t)y * w;
    for (int x = 1; x < w - 1; ++x) {
      int s = up[x - 1] / 2 + up[x] + up[x + 1] / 2 + mid[x - 1] + 2 * mid[x] + mid[x + 1] +
              down[x - 1] / 2 + down[x] + down[x + 1] / 2;
      int v = k * s;
      out[x] = v >= 0x80000 ? 255 : (uint8_t)std::min(255, v >> 11);
    }
  }
}

void makeOutlinePlane(uint8_t* planes, int w, int h) {
  size_t n = (size_t)w * h;
  std::vector<uint8_t> t(n, 0);
  uint8_t* a = planes;
  uint8_t* b = planes + n;
  std::memset(b, 0, n);
  outlineFilter(a, t.data(), w, h, 512);
  outlineFilter(t.data(), b, w, h, 384);
  outlineFilter(b, t.data(), w, h, 384);
  outlineFilter(t.data(), b, w, h, 384);
}

int setGlyphFont(const FontSettings& font) {
  platFontClose(gGlyphs.fontHandle);
  platFontClose(gGlyphs.sizedFont);
  gGlyphs.sizedFont = -1;
  gGlyphs.sizedFontSize = 0;
  gGlyphs.font = font;
  // A size out of reason from the settings would not fit the work buffers.
  gGlyphs.font.size = std::clamp(font.size, 1, kMaxFontSize);
  int f = gGlyphs.font.size;
  gGlyphs.cellWidth = f + 12;
  gGlyphs.cellHeight = f + 22;
  gGlyphs.slotSize = gGlyphs.cellWidth * gGlyphs.cellHeight * 2;
  gGlyphs.slots.assign((size_t)kGlyphSlotCount * gGlyphs.slotSize, 0);
  gGlyphs.fontHandle = platFontOpen(gGlyphs.font.name, f, gGlyphs.font.bold != 0);
  gGlyphs.ascent = platFontAscent(gGlyphs.fontHandle);
  return gGlyphs.fontHandle >= 0 ? 0 : 1;
}

int renderGlyph(int code, int size) {
  bool meiryo = gGlyphs.font.name == kFontMeiryo;
  int f = gGlyphs.font.size;
  if (size == 0) {
    int slot = glyphSlot(code);
    if (slot < 0 || gGlyphs.slots.empty()) return 1;
    uint8_t* planes = gGlyphs.slots.data() + (size_t)slot * gGlyphs.slotSize;
    std::memset(planes, 0, gGlyphs.slotSize);
    renderCell(gGlyphs.fontHandle, gGlyphs.ascent, code, planes, gGlyphs.cellWidth, gGlyphs.cellHeight,
               meiryo ? f / 3 : 0);
    return 0;
  }
  int cw = size + 12, ch = size + 20;
  if (size < 0 || cw * ch > kWorkBufferSize) return 1;
  if (gGlyphs.sizedFontSize != size) {
    platFontClose(gGlyphs.sizedFont);
    gGlyphs.sizedFont = platFontOpen(gGlyphs.font.name, size, gGlyphs.font.bold != 0);
    gGlyphs.sizedFontSize = size;
  }
  gGlyphs.sizedWidth = cw;
  gGlyphs.sizedHeight = ch;
  gGlyphs.sized.assign((size_t)cw * ch * 2, 0);
  renderCell(gGlyphs.sizedFont, platFontAscent(gGlyphs.sizedFont), code, gGlyphs.sized.data(), cw, ch,
             meiryo ? f / 8 : 0);
  return 0;
}

int buildGlyphAtlas(const std::string& key, const std::string& section) {
  platSettingsSetText(key, section, "FONT_NAME", gGlyphs.font.name);
  platSettingsSetInt(key, section, "FONT_BOLD", gGlyphs.font.bold);
  platSettingsSetInt(key, section, "FONT_ADJ", gGlyphs.font.adjust);
  platSettingsSetInt(key, section, "FONT_Y_ADJ", gGlyphs.font.yAdjust);

  // Fresh zeroed memory: a mapped atlas of another font is let go, not copied page by page.
  gGlyphs.slots.assign(gGlyphs.slots.size(), 0);
  for (int c = 32; c <= 126; ++c) renderGlyph(c, 0);
  for (int c = 161; c <= 223; ++c) renderGlyph(c, 0);
  for (int lead = 129; lead <= 239; ++lead) {
    if (lead == 160) lead = 224;
    for (int trail = 64; trail <= 252; ++trail)
      if (trail != 127) renderGlyph(lead << 8 | trail, 0);
  }

  // Without a face every glyph is blank; such a file would be reused after the font appears.
  if (gGlyphs.fontHandle < 0) return 1;
  std::string header = atlasHeader();
  // The write goes through a temporary file, so a failure leaves no partial atlas behind; the
  // slots are written from where they are, not copied behind the header first.
  if (platWriteFileAtomicParts(cacheFilePath(kAtlasFile),
                               {{header.data(), header.size()}, {gGlyphs.slots.data(), gGlyphs.slots.size()}}) != 0) {
    // The game plays with the atlas in memory; only the next start pays for it again.
    std::fprintf(stderr, "zolt: cannot write the glyph atlas %s; it is made again at the next start\n",
                 platCp932ToUtf8(platDiskPath(cacheFilePath(kAtlasFile))).c_str());
    return 1;
  }
  return 0;
}

// Whether a file's first 128 bytes match the atlas wanted now (cell size and font name).
static bool headerMatches(const uint8_t* file) {
  std::string want = atlasHeader();
  const char* stored = reinterpret_cast<const char*>(file);
  size_t storedLen = strnlen(stored + 2, kAtlasNameSize);
  size_t wantLen = strnlen(want.data() + 2, kAtlasNameSize);
  return stored[0] == want[0] && stored[1] == want[1] && storedLen == wantLen &&
         std::memcmp(stored + 2, want.data() + 2, wantLen) == 0;
}

int loadGlyphAtlas(const std::string& key, const std::string& section) {
  size_t slotBytes = gGlyphs.slots.size();
  size_t expected = kAtlasHeaderSize + slotBytes;
  if (slotBytes != 0) {
    // Mapped, not read: start-up touches only the pages of the glyphs it shows.
    uint8_t* file = nullptr;
    size_t size = 0;
    int mapping = platMapFile(cacheFilePath(kAtlasFile), &file, &size);
    if (mapping >= 0) {
      if (size == expected && headerMatches(file)) {
        gGlyphs.slots.adoptMapping(mapping, file, kAtlasHeaderSize, slotBytes);
        return 0;
      }
      platUnmapFile(mapping);
    } else {
      std::string data;
      if (platReadFile(cacheFilePath(kAtlasFile), data) == 0 && data.size() == expected &&
          headerMatches(reinterpret_cast<const uint8_t*>(data.data()))) {
        std::memcpy(gGlyphs.slots.data(), data.data() + kAtlasHeaderSize, slotBytes);
        return 0;
      }
    }
  }
  return buildGlyphAtlas(key, section);
}

void AtlasSlots::assign(size_t n, uint8_t) {
  release();
  if (n == 0) return;
  // calloc of this size takes fresh pages from the system: zero, and not resident until written.
  data_ = static_cast<uint8_t*>(std::calloc(n, 1));
  size_ = data_ ? n : 0;
}

void AtlasSlots::adoptMapping(int mapping, uint8_t* base, size_t offset, size_t n) {
  release();
  mapping_ = mapping;
  data_ = base + offset;
  size_ = n;
}

void AtlasSlots::release() {
  if (mapping_ >= 0) platUnmapFile(mapping_);
  else std::free(data_);
  data_ = nullptr;
  size_ = 0;
  mapping_ = -1;
}

int makeGlyphTexture(const uint8_t* planes, int w, int h) {
  if (!planes || w <= 0 || h <= 0) return -1;
  int picture = platPictureCreate(w, h);
  uint8_t* px = platPicturePixels(picture);
  if (!px) {
    platPictureFree(picture);
    return -1;
  }
  size_t n = (size_t)w * h;
  for (size_t i = 0; i < n; ++i) {
    uint8_t a = planes[i];
    px[i * 4 + 0] = a;
    px[i * 4 + 1] = a;
    px[i * 4 + 2] = a;
    px[i * 4 + 3] = planes[n + i];
  }
  int texture = platTextureFromPicture(picture);
  platPictureFree(picture);
  return texture;
}

int makeKanaTextures() {
  int failed = 0;
  for (int i = 0; i < kKanaCount; ++i) {
    platTextureFree(gGlyphs.kanaTextures[i]);
    gGlyphs.kanaTextures[i] = -1;
    int slot = glyphSlot(kKanaFirst + i);
    if (gGlyphs.slots.empty()) {
      failed = 1;
      continue;
    }
    gGlyphs.kanaTextures[i] = makeGlyphTexture(gGlyphs.slots.data() + (size_t)slot * gGlyphs.slotSize,
                                               gGlyphs.cellWidth, gGlyphs.cellHeight);
    if (gGlyphs.kanaTextures[i] < 0) failed = 1;
  }
  return failed;
}

int kanaTexture(int code) {
  if (code < kKanaFirst || code >= kKanaFirst + kKanaCount) return -1;
  return gGlyphs.kanaTextures[code - kKanaFirst];
}

void freeGlyphAtlas() {
  for (int& t : gGlyphs.kanaTextures) {
    platTextureFree(t);
    t = -1;
  }
  platFontClose(gGlyphs.fontHandle);
  platFontClose(gGlyphs.sizedFont);
  gGlyphs = GlyphAtlas();
}
