// One line of text drawn with glyphs of a given size into a picture (roll lines, name plates).
#pragma once

#include <cstdint>
#include <string>

// Draws the CP932 text at (x, y) of a 32-bit picture with glyphs of size pixels, advancing
// `advance` per byte; colour 0xRRGGBB, the glyph outline gives the alpha.
void drawSizedLine(const std::string& text, int x, int y, int size, int advance, uint32_t colour, int picture);
// Width in pixels of the text drawn with that advance.
int sizedLineWidth(const std::string& text, int advance);
