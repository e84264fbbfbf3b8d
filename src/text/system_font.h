// The fixed 16 x 16 system font for the engine's own short texts, and small-text drawing with the
// message font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kSystemFontCell = 16;
constexpr int kSystemFontCells = 192 + 9072;

struct SystemFont {
  std::vector<uint8_t> coverage;  // kSystemFontCells cells of 16 x 16 bytes, row by row
  std::vector<uint8_t> built;     // per cell: 1 once rasterised (cells are made when first drawn)
  int font = -1;                  // the face they are rasterised from
};

extern SystemFont gSystemFont;

// Cache cell of a code (single-byte 32..223, double-byte leads 0x81..0x9F and 0xE0..0xEF with
// trail bytes 0x40..0xFC); -1 when the code has no cell.
int systemFontCell(int code);
// Sets the cache up for "ＭＳ ゴシック" at 12 pixels; 0 success, 1 when no face was found. Each
// cell is rasterised when it is first drawn (or read with systemFontGlyph), the same coverage
// a rasterisation of all of them at start-up would give.
int buildSystemFont();
// The coverage cell of a code, rasterised now if it was not yet; nullptr when the code has no
// cell or the cache was not set up.
const uint8_t* systemFontGlyph(int code);
// Draws at most width / 8 - 2 bytes of a CP932 text into a 32-bit picture, 8 pixels per
// half-width unit.
void drawSystemText(const std::string& text, int x, int y, int picture, uint32_t colour, int width);
// Draws one cached glyph: covered pixels become (coverage in all four bytes) AND colour.
void drawGlyph(int code, uint32_t colour, int x, int y, int picture);
// Draws a text with the message font at its size, one character per (size + 12) x (size + 20)
// cell, the n-th half-width unit at x + size * n * 2 / 3.
void drawFontText(const std::string& text, int x, int y, int size, int picture, uint32_t colour);
