// Text drawn from the glyph atlas straight into pictures, for screens other than the message.
#pragma once

#include <cstdint>
#include <string>

// Draws a CP932 text into a 32-bit picture at (x, y); each half-width unit advances
// columnWidth / 2 and drawing stops before the first character that would pass the right edge.
// colour is 0xAARRGGBB (its alpha is not used: the outline plane gives the alpha).
void drawStringToPicture(const std::string& text, int x, int y, uint32_t colour, int columnWidth, int picture);
// The same centred in the picture; bracketed tags are skipped and "[C rgb]" changes the colour.
// Nothing is drawn when the text is wider than the picture.
void drawCentredString(const std::string& text, int y, int columnWidth, uint32_t colour, int picture);
// Draws the text with glyphs rendered at size * 4 / 5 in cells of that size, advancing size / 2
// per half-width unit; full-width spaces only advance.
void drawLargeString(const std::string& text, int x, int y, int size, uint32_t colour, int picture);
// Length in bytes of the text with its bracketed tags removed.
int visibleLength(const std::string& text);
