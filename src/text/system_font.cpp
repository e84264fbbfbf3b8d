#include "text/system_font.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "text/glyph_atlas.h"

SystemFont gSystemFont;

namespace {

// The system font's pixel size; the font system takes pixels at 96 dots per inch here, so the
// conversion p x 96 / dpi leaves it as is.
constexpr int kSystemFontPixels = 12 * 96 / 96;

bool isLeadByte(unsigned c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

uint8_t coverageOf(int level) { return level > 63 ? 255 : (uint8_t)(level * 4); }

// Writes a glyph as white on black into a cleared cw x ch coverage cell, its character cell's
// top-left at (0, 0) as plain text output places it.
void rasterise(int font, int code, bool primitive, uint8_t* cell, int cw, int ch) {
  PlatGlyph glyph;
  if (platFontRenderGlyph(font, code, primitive, glyph) != 0 || glyph.levels.empty()) return;
  int ox = glyph.originX, oy = platFontAscent(font) - glyph.originY;
  for (int y = 0; y < glyph.height; ++y) {
    int ty = oy + y;
    if (ty < 0 || ty >= ch) continue;
    for (int x = 0; x < glyph.width; ++x) {
      int tx = ox + x;
      if (tx < 0 || tx >= cw) continue;
      cell[(size_t)ty * cw + tx] = coverageOf(glyph.levels[(size_t)y * glyph.pitch + x]);
    }
  }
}

// Copies a coverage cell into a 32-bit picture: covered pixels become (v in all bytes) AND colour.
void copyCoverage(const uint8_t* cell, int cw, int ch, int x, int y, int picture, uint32_t colour) {
  int pw = 0, ph = 0;
  if (platPictureDepth(picture) != 32 || platPictureSize(picture, &pw, &ph) != 0) return;
  uint8_t* pixels = platPicturePixels(picture);
  if (!pixels) return;
  for (int cy = 0; cy < ch; ++cy) {
    int ty = y + cy;
    if (ty < 0 || ty >= ph) continue;
    uint32_t* row = reinterpret_cast<uint32_t*>(pixels + (size_t)ty * pw * 4);
    for (int cx = 0; cx < cw; ++cx) {
      uint32_t v = cell[(size_t)cy * cw + cx];
      int tx = x + cx;
      if (v == 0 || tx < 0 || tx >= pw) continue;
      row[tx] = (v * 0x01010101u) & colour;
    }
  }
}

}  // namespace

int systemFontCell(int code) {
  if (code >= 32 && code <= 223) return code - 32;
  int lead = code >> 8, trail = code & 0xFF;
  if (code < 256 || trail < 0x40 || trail > 0xFC) return -1;
  if (lead >= 0x81 && lead <= 0x9F) return 192 + lead * 189 + trail - 24445;
  if (lead >= 0xE0 && lead <= 0xEF) return 192 + lead * 189 + trail - 36541;
  return -1;
}

// Whether start-up's rasterisation covers the code: single bytes 32..126 and 161..223, double
// bytes of the leads 0x81..0x9F and 0xE0..0xEF with trails 0x40..0xFC except 0x7F. The other
// cells stay empty.
bool rasterised(int code) {
  if (code < 256) return (code >= 32 && code <= 126) || (code >= 161 && code <= 223);
  int lead = code >> 8, trail = code & 0xFF;
  bool leadOk = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF);
  return leadOk && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

int buildSystemFont() {
  constexpr int s = kSystemFontCell;
  // Rasterising all 9264 cells took most of start-up's font work while a run draws a few dozen
  // of them: they are made when first drawn.
  gSystemFont.coverage.assign((size_t)kSystemFontCells * s * s, 0);
  gSystemFont.built.assign(kSystemFontCells, 0);
  platFontClose(gSystemFont.font);
  gSystemFont.font = platFontOpen(kFontGothic, kSystemFontPixels, false);
  return gSystemFont.font < 0 ? 1 : 0;
}

const uint8_t* systemFontGlyph(int code) {
  int cell = systemFontCell(code);
  if (cell < 0 || gSystemFont.coverage.empty() || gSystemFont.built.size() != (size_t)kSystemFontCells) return nullptr;
  constexpr int s = kSystemFontCell;
  uint8_t* coverage = gSystemFont.coverage.data() + (size_t)cell * s * s;
  if (!gSystemFont.built[cell]) {
    gSystemFont.built[cell] = 1;
    if (rasterised(code) && gSystemFont.font >= 0) rasterise(gSystemFont.font, code, false, coverage, s, s);
  }
  return coverage;
}

void drawGlyph(int code, uint32_t colour, int x, int y, int picture) {
  if (code < 32 || gSystemFont.coverage.empty()) return;
  if (code >= 224) {
    int trail = code & 0xFF;
    if (code < 0x8140 || code > 0xEFFF || (code >= 0xA000 && code <= 0xE03F) || trail < 0x40 || trail > 0xFC)
      return;
  }
  const uint8_t* cell = systemFontGlyph(code);
  if (!cell) return;
  constexpr int s = kSystemFontCell;
  copyCoverage(cell, s, s, x, y, picture, colour);
}

void drawSystemText(const std::string& text, int x, int y, int picture, uint32_t colour, int width) {
  size_t limit = std::min(text.size(), (size_t)std::max(0, width / 8 - 2));
  int units = 0;
  for (size_t i = 0; i < limit;) {
    int code = (uint8_t)text[i];
    if (isLeadByte((unsigned)code) && i + 1 < limit) {
      code = code << 8 | (uint8_t)text[i + 1];
      i += 2;
    } else {
      i += 1;
    }
    drawGlyph(code, colour, x + 8 * units, y, picture);
    units += code > 0x813F ? 2 : 1;
  }
}

void drawFontText(const std::string& text, int x, int y, int size, int picture, uint32_t colour) {
  if (size <= 0 || gGlyphs.fontHandle < 0) return;
  int cw = size + 12, ch = size + 20;
  if ((size_t)cw * ch > 65536) return;
  std::vector<uint8_t> cell((size_t)cw * ch);
  int units = 0, code = 0;
  for (size_t i = 0; i < text.size();) {
    int len = nextCharacter(text, i, &code);
    std::fill(cell.begin(), cell.end(), 0);
    rasterise(gGlyphs.fontHandle, code, gGlyphs.font.primitive != 0, cell.data(), cw, ch);
    copyCoverage(cell.data(), cw, ch, x + size * units * 2 / 3, y, picture, colour);
    units += len;
    i += len;
  }
}
