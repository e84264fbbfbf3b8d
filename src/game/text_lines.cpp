/*
 * Rasterises a line of text straight into a 32-bit picture's pixels: characters are decoded one by
 * one, rendered into the shared glyph buffer gGlyphs and merged pixel by pixel, with clipping at
 * the picture's edges.
 */
#include "game/text_lines.h"

#include "platform/platform.h"
#include "text/glyph_atlas.h"

void drawSizedLine(const std::string& text, int x, int y, int size, int advance, uint32_t colour, int picture) {
  int w = 0, h = 0;
  if (size <= 0 || platPictureDepth(picture) != 32 || platPictureSize(picture, &w, &h) != 0) return;
  uint8_t* pixels = platPicturePixels(picture);
  colour &= 0x00FFFFFFu;
  int code = 0;
  for (size_t i = 0; i < text.size();) {
    int len = nextCharacter(text, i, &code);
    if (len <= 0) break;
    // i is a byte offset, so a two-byte character takes two advances: with advance 10, the
    // character at byte 2 starts at x + 20.
    int cx = x + (int)i * advance;
    i += len;
    if (code == ' ' || code == 0x8140) continue;
    if (renderGlyph(code, size) != 0) continue;
    int cw = gGlyphs.sizedWidth, ch = gGlyphs.sizedHeight;
    const uint8_t* planes = gGlyphs.sized.data();
    size_t n = (size_t)cw * ch;
    for (int cy = 0; cy < ch; ++cy) {
      int ty = y + cy;
      if (ty < 0 || ty >= h) continue;
      uint32_t* row = reinterpret_cast<uint32_t*>(pixels + (size_t)ty * w * 4);
      for (int gx = 0; gx < cw; ++gx) {
        int tx = cx + gx;
        if (tx < 0 || tx >= w) continue;
        uint32_t a = planes[(size_t)cy * cw + gx], b = planes[n + (size_t)cy * cw + gx];
        // a = 255 gives the full colour and a = 0 none; the OR leaves bits already set in the
        // picture standing.
        row[tx] |= ((a * 0x01010101u) & colour) | (b << 24);
      }
    }
  }
}

int sizedLineWidth(const std::string& text, int advance) { return (int)text.size() * advance; }
