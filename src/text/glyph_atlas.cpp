#include "text/glyph_atlas.h"

#include "base/data_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// One pass over the rows y0..y1 - 1 and columns x0..x1 - 1 (all inside the border). The sum S
// (at most 2038) and (k x S) >> 11 fit 16 bits, so sixteen pixels go at a time; the saturation at
// 0x80000 is the same as clamping (k x S) >> 11 to 255.
void filterRect(const uint8_t* src, uint8_t* dst, int w, int x0, int x1, int y0, int y1, int k) {
  for (int y = y0; y < y1; ++y) {
    const uint8_t* up = src + (size_t)(y - 1) * w;
    const uint8_t* mid = up + w;
    const uint8_t* down = mid + w;
    uint8_t* out = dst + (size_t)y * w;
    int x = x0;
#if defined(__SSE2__)
    if (x1 - x0 >= 16 && k > 0 && k < 2048) {
      const __m128i zero = _mm_setzero_si128();
      const __m128i scale = _mm_set1_epi16((short)(k << 5));  // mulhi: (S x k x 32) >> 16
      auto half = [&](__m128i a, __m128i b, __m128i c, bool high) {
        auto widen = [&](__m128i v) { return high ? _mm_unpackhi_epi8(v, zero) : _mm_unpacklo_epi8(v, zero); };
        return _mm_add_epi16(_mm_add_epi16(_mm_srli_epi16(widen(a), 1), widen(b)), _mm_srli_epi16(widen(c), 1));
      };
      for (;;) {
        // The last sixteen overlap the ones before rather than leaving a tail: the same values
        // are written again.
        if (x + 16 > x1) x = x1 - 16;
        __m128i ul = _mm_loadu_si128((const __m128i*)(up + x - 1)), u = _mm_loadu_si128((const __m128i*)(up + x)),
                ur = _mm_loadu_si128((const __m128i*)(up + x + 1));
        __m128i ml = _mm_loadu_si128((const __m128i*)(mid + x - 1)), m = _mm_loadu_si128((const __m128i*)(mid + x)),
                mr = _mm_loadu_si128((const __m128i*)(mid + x + 1));
        __m128i dl = _mm_loadu_si128((const __m128i*)(down + x - 1)), d = _mm_loadu_si128((const __m128i*)(down + x)),
                dr = _mm_loadu_si128((const __m128i*)(down + x + 1));
        __m128i sum[2];
        for (int h = 0; h < 2; ++h) {
          bool high = h == 1;
          __m128i ml16 = high ? _mm_unpackhi_epi8(ml, zero) : _mm_unpacklo_epi8(ml, zero);
          __m128i m16 = high ? _mm_unpackhi_epi8(m, zero) : _mm_unpacklo_epi8(m, zero);
          __m128i mr16 = high ? _mm_unpackhi_epi8(mr, zero) : _mm_unpacklo_epi8(mr, zero);
          __m128i s = _mm_add_epi16(half(ul, u, ur, high), half(dl, d, dr, high));
          s = _mm_add_epi16(s, _mm_add_epi16(_mm_add_epi16(ml16, mr16), _mm_add_epi16(m16, m16)));
          sum[h] = _mm_mulhi_epu16(s, scale);
        }
        _mm_storeu_si128((__m128i*)(out + x), _mm_packus_epi16(sum[0], sum[1]));
        if (x + 16 >= x1) break;
        x += 16;
      }
      continue;
    }
#endif
    for (; x < x1; ++x) {
      int s = up[x - 1] / 2 + up[x] + up[x + 1] / 2 + mid[x - 1] + 2 * mid[x] + mid[x + 1] + down[x - 1] / 2 +
              down[x] + down[x + 1] / 2;
      int v = k * s;
      out[x] = v >= 0x80000 ? 255 : (uint8_t)std::min(255, v >> 11);
    }
  }
}

}  // namespace

void outlineFilter(const uint8_t* src, uint8_t* dst, int w, int h, int k) {
  if (w >= 3 && h >= 3) filterRect(src, dst, w, 1, w - 1, 1, h - 1, k);
}

void makeOutlinePlane(uint8_t* planes, int w, int h) {
  size_t n = (size_t)w * h;
  uint8_t* a = planes;
  uint8_t* b = planes + n;
  std::memset(b, 0, n);
  if (w < 3 || h < 3) return;
  // Each pass spreads ink one pixel, so pass p only writes inside the ink's box grown by p; the
  // rest stays zero, as a full pass over zeros would leave it. A blank cell costs only the scan.
  int left = w, right = -1, top = h, bottom = -1;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = a + (size_t)y * w;
    // Most rows are blank: eight bytes at a time find them so.
    uint64_t any = 0;
    int x = 0;
    for (; x + 8 <= w; x += 8) {
      uint64_t word;
      std::memcpy(&word, row + x, 8);
      any |= word;
    }
    for (; x < w; ++x) any |= row[x];
    if (!any) continue;
    int first = 0, last = w - 1;
    while (!row[first]) ++first;
    while (!row[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  if (right < 0) return;
  thread_local std::vector<uint8_t> t;
  t.assign(n, 0);
  auto pass = [&](const uint8_t* src, uint8_t* dst, int grow, int k) {
    filterRect(src, dst, w, std::max(1, left - grow), std::min(w - 1, right + grow + 1), std::max(1, top - grow),
               std::min(h - 1, bottom + grow + 1), k);
  };
  pass(a, t.data(), 1, 512);
  pass(t.data(), b, 2, 384);
  pass(b, t.data(), 3, 384);
  pass(t.data(), b, 4, 384);
}

int setGlyphFont(const FontSettings& font) {
  glyphAtlasWritten();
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

int glyphAtlasWritten() {
  if (gGlyphs.fileMapping < 0) return gGlyphs.fileResult;
  gGlyphs.fileResult = platMappedFileCommitted(gGlyphs.fileMapping);
  gGlyphs.fileMapping = -1;
  if (gGlyphs.fileResult != 0)
    // The game plays on with the atlas it has; only the next start pays for it again.
    std::fprintf(stderr, "zolt: cannot write the glyph atlas %s; it is made again at the next start\n",
                 platCp932ToUtf8(platDiskPath(cacheFilePath(kAtlasFile))).c_str());
  return gGlyphs.fileResult;
}

int buildGlyphAtlas(const std::string& key, const std::string& section) {
  glyphAtlasWritten();
  platSettingsSetText(key, section, "FONT_NAME", gGlyphs.font.name);
  platSettingsSetInt(key, section, "FONT_BOLD", gGlyphs.font.bold);
  platSettingsSetInt(key, section, "FONT_ADJ", gGlyphs.font.adjust);
  platSettingsSetInt(key, section, "FONT_Y_ADJ", gGlyphs.font.yAdjust);

  // The glyphs are rendered straight into the new file (a temporary one until it is complete),
  // and the pages done are let go as it goes: the process never holds the whole atlas, and the
  // file is not written again from memory. Without a face every glyph would be blank, and such a
  // file would be reused after the font appears: that atlas stays in memory only. A mapped atlas
  // of another font is let go first, not copied page by page.
  size_t slotBytes = gGlyphs.slots.size();
  gGlyphs.slots.release();
  uint8_t* file = nullptr;
  int mapping = -1;
  if (gGlyphs.fontHandle >= 0 && slotBytes != 0)
    mapping = platCreateMappedFile(cacheFilePath(kAtlasFile), kAtlasHeaderSize + slotBytes, &file);
  if (mapping >= 0) {
    std::string header = atlasHeader();
    std::memcpy(file, header.data(), header.size());
    gGlyphs.slots.adoptMapping(mapping, file, kAtlasHeaderSize, slotBytes);
  } else {
    gGlyphs.slots.assign(slotBytes, 0);
  }
  int rendered = 0;
  auto render = [&](int code) {
    renderGlyph(code, 0);
    if (mapping >= 0 && ++rendered % 256 == 0) {
      // Slots are rendered in slot order: everything before this one is done.
      size_t done = kAtlasHeaderSize + (size_t)glyphSlot(code) * gGlyphs.slotSize;
      platReleaseMappedPages(mapping, 0, done);
    }
  };
  for (int c = 32; c <= 126; ++c) render(c);
  for (int c = 161; c <= 223; ++c) render(c);
  for (int lead = 129; lead <= 239; ++lead) {
    if (lead == 160) lead = 224;
    for (int trail = 64; trail <= 252; ++trail)
      if (trail != 127) render(lead << 8 | trail);
  }

  if (gGlyphs.fontHandle < 0) return 1;
  if (mapping < 0) {
    gGlyphs.fileResult = 1;
    std::fprintf(stderr, "zolt: cannot write the glyph atlas %s; it is made again at the next start\n",
                 platCp932ToUtf8(platDiskPath(cacheFilePath(kAtlasFile))).c_str());
    return 1;
  }
  platReleaseMappedPages(mapping, 0, kAtlasHeaderSize + slotBytes);
  // From here on the slots read as a start that finds the file reads them: privately, so a slot
  // rendered again (a picture character given later) never writes into the file. The file is
  // flushed and named while the game goes on.
  platCommitMappedFile(mapping);
  gGlyphs.fileMapping = mapping;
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
  glyphAtlasWritten();
  for (int& t : gGlyphs.kanaTextures) {
    platTextureFree(t);
    t = -1;
  }
  platFontClose(gGlyphs.fontHandle);
  platFontClose(gGlyphs.sizedFont);
  gGlyphs = GlyphAtlas();
}
