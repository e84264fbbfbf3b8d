/*
 * Draws strings into the pixels of 32-bit pictures, ORing glyph cells over what is there. Each
 * drawing function gets its picture through target, then walks the text with nextCharacter, whose
 * byte length doubles as the advance in half columns. Two take their cells from the glyph atlas;
 * the large one renders each glyph and combines it at once.
 */
#include "text/string_drawing.h"

#include "platform/platform.h"
#include "text/glyph_atlas.h"

namespace {

// Null pixels mean the picture cannot be drawn on; callers test that first.
struct Target {
  uint8_t* pixels = nullptr;
  int width = 0, height = 0;
};

// Refuses other depths because combineCell writes one uint32_t per pixel.
Target target(int picture) {
  Target t;
  if (platPictureDepth(picture) != 32 || platPictureSize(picture, &t.width, &t.height) != 0) return Target();
  t.pixels = platPicturePixels(picture);
  return t;
}

// ORs a two-plane cell into the picture: ((A in every byte) AND colour) + (B << 24). The
// colour's alpha byte passes A into the alpha as well (large strings); the atlas strings keep it
// out, and then the sum and the OR are the same. With A in the alpha only the OR cannot carry.
void combineCell(const Target& t, const uint8_t* planes, int cw, int ch, int x, int y, uint32_t colour) {
  size_t n = (size_t)cw * ch;
  for (int cy = 0; cy < ch; ++cy) {
    int ty = y + cy;
    if (ty < 0 || ty >= t.height) continue;
    uint32_t* row = reinterpret_cast<uint32_t*>(t.pixels + (size_t)ty * t.width * 4);
    for (int cx = 0; cx < cw; ++cx) {
      int tx = x + cx;
      if (tx < 0 || tx >= t.width) continue;
      uint32_t a = planes[(size_t)cy * cw + cx];
      uint32_t b = planes[n + (size_t)cy * cw + cx];
      row[tx] |= ((a * 0x01010101u) & colour) | (b << 24);
    }
  }
}

// Null when the character has no slot or the atlas is empty; the callers have already advanced, so
// a gap stays.
const uint8_t* atlasCell(int code) {
  int slot = glyphSlot(code);
  if (slot < 0 || gGlyphs.slots.empty()) return nullptr;
  return gGlyphs.slots.data() + (size_t)slot * gGlyphs.slotSize;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// End of the bracketed tag starting at i (the index after its "]", or the text's end).
size_t tagEnd(const std::string& text, size_t i) {
  // Steps by whole characters, so a second byte equal to "]" does not end the tag.
  int code = 0;
  for (size_t j = i; j < text.size();) {
    int len = nextCharacter(text, j, &code);
    j += len;
    if (code == ']') return j;
  }
  return text.size();
}

}  // namespace

void drawStringToPicture(const std::string& text, int x, int y, uint32_t colour, int columnWidth, int picture) {
  Target t = target(picture);
  if (!t.pixels) return;
  colour &= 0x00FFFFFFu;
  int units = 0, code = 0;
  for (size_t i = 0; i < text.size();) {
    int len = nextCharacter(text, i, &code);
    int cx = x + units * columnWidth / 2;
    units += len;
    // With columnWidth 24, a one-byte then a two-byte character start at x and x + 12 and end at x
    // + 36. The first to cross the right edge ends the string.
    if (x + units * columnWidth / 2 > t.width) break;
    if (const uint8_t* cell = atlasCell(code))
      combineCell(t, cell, gGlyphs.cellWidth, gGlyphs.cellHeight, cx, y, colour);
    i += len;
  }
}

void drawCentredString(const std::string& text, int y, int columnWidth, uint32_t colour, int picture) {
  Target t = target(picture);
  if (!t.pixels) return;
  // Tags are left out of the width, so they do not shift the centre: "ABCD" at columnWidth 24 is
  // 48 wide and starts at 296 in a 640 picture.
  int width = columnWidth * visibleLength(text) / 2;
  if (width > t.width) return;
  int x = (t.width - width) / 2;
  colour &= 0x00FFFFFFu;
  int units = 0, code = 0;
  for (size_t i = 0; i < text.size();) {
    int len = nextCharacter(text, i, &code);
    if (code == '[') {
      size_t end = tagEnd(text, i);
      // Six characters hold "[C " and three digits, which keeps the digit reads inside the text.
      // "[C F80]" gives 0xF08000; other tags are skipped without effect.
      if (end - i >= 6 && text.compare(i, 3, "[C ") == 0)
        colour = (uint32_t)(hexDigit(text[i + 3]) * 16) << 16 | (uint32_t)(hexDigit(text[i + 4]) * 16) << 8 |
                 (uint32_t)(hexDigit(text[i + 5]) * 16);
      i = end;
      continue;
    }
    int cx = x + units * columnWidth / 2;
    units += len;
    if (x + units * columnWidth / 2 > t.width) break;
    if (const uint8_t* cell = atlasCell(code))
      combineCell(t, cell, gGlyphs.cellWidth, gGlyphs.cellHeight, cx, y, colour);
    i += len;
  }
}

void drawLargeString(const std::string& text, int x, int y, int size, uint32_t colour, int picture) {
  Target t = target(picture);
  if (!t.pixels || size <= 0) return;
  colour |= 0xFF000000u;
  int units = 0, code = 0;
  for (size_t i = 0; i < text.size(); i += nextCharacter(text, i, &code)) {
    int len = nextCharacter(text, i, &code);
    int cx = x + units * size / 2;
    units += len;
    if (code == 0x8140) continue;
    // The advance is already counted, so a failed glyph leaves a gap. Size 30 renders at 24.
    if (renderGlyph(code, size * 4 / 5) != 0) continue;
    combineCell(t, gGlyphs.sized.data(), gGlyphs.sizedWidth, gGlyphs.sizedHeight, cx, y, colour);
  }
}

int visibleLength(const std::string& text) {
  int length = 0, code = 0;
  for (size_t i = 0; i < text.size();) {
    int len = nextCharacter(text, i, &code);
    if (code == '[') {
      i = tagEnd(text, i);
      continue;
    }
    length += len;
    i += len;
  }
  return length;
}
