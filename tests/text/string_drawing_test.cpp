// Strings drawn from the atlas into pictures.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/platform.h"
#include "text/glyph_atlas.h"
#include "text/string_drawing.h"

namespace {

const size_t kW = 120, kH = 40;

class StringDrawing : public ::testing::Test {
 protected:
  int picture = -1, expected = -1;
  void SetUp() override {
    FontSettings f;
    f.name = kFontGothic;
    f.size = 12;
    ASSERT_EQ(setGlyphFont(f), 0);
    // Only the glyphs these tests draw.
    for (int code : {(int)'A', (int)'B', 0x82A0, 0x8140, 0x815B}) renderGlyph(code, 0);
    picture = platPictureCreate(kW, kH);
    expected = platPictureCreate(kW, kH);
  }
  void TearDown() override {
    platPictureFree(picture);
    platPictureFree(expected);
    freeGlyphAtlas();
  }
  bool same() const {
    return std::memcmp(platPicturePixels(picture), platPicturePixels(expected), kW * kH * 4) == 0;
  }
  bool blank(int pic) const {
    const uint8_t* p = platPicturePixels(pic);
    for (size_t i = 0; i < kW * kH * 4; ++i)
      if (p[i]) return false;
    return true;
  }
  const uint8_t* planes(int code) const {
    return gGlyphs.slots.data() + (size_t)glyphSlot(code) * gGlyphs.slotSize;
  }
};

TEST_F(StringDrawing, PixelsAreOredWithTheColouredCellAndItsOutline) {
  platPictureFill(picture, 0x01020304);
  const uint32_t colour = 0x00F08010;  // the colour's alpha plays no part
  drawStringToPicture("A", 3, 2, colour, 20, picture);
  const int cw = gGlyphs.cellWidth, ch = gGlyphs.cellHeight;
  const uint8_t* a = planes('A');
  const uint8_t* px = platPicturePixels(picture);
  bool inked = false;
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x) {
      uint8_t av = a[y * cw + x], bv = a[cw * ch + y * cw + x];
      const uint8_t* p = px + ((size_t)(y + 2) * kW + x + 3) * 4;
      ASSERT_EQ(p[0], 0x04 | (av & 0x10));
      ASSERT_EQ(p[1], 0x03 | (av & 0x80));
      ASSERT_EQ(p[2], 0x02 | (av & 0xF0));
      ASSERT_EQ(p[3], 0x01 | bv);
      inked |= av != 0;
    }
  EXPECT_TRUE(inked);
}

TEST_F(StringDrawing, AdvanceByHalfColumnsAndStopAtTheRightEdge) {
  // Column width 20: "A" advances 10, "あ" 20.
  drawStringToPicture("A\x82\xa0" "B", 0, 0, 0xFFFFFF, 20, picture);
  drawStringToPicture("A", 0, 0, 0xFFFFFF, 20, expected);
  drawStringToPicture("\x82\xa0", 10, 0, 0xFFFFFF, 20, expected);
  drawStringToPicture("B", 30, 0, 0xFFFFFF, 20, expected);
  EXPECT_TRUE(same());

  // At x 90 in a 120-wide picture "A" (to 100) and "あ" (to 120) fit; "B" would pass the edge.
  platPictureFill(picture, 0);
  platPictureFill(expected, 0);
  drawStringToPicture("A\x82\xa0" "BA", 90, 0, 0xFFFFFF, 20, picture);
  drawStringToPicture("A\x82\xa0", 90, 0, 0xFFFFFF, 20, expected);
  EXPECT_TRUE(same());
  platPictureFill(picture, 0);
  drawStringToPicture("\x82\xa0", 105, 0, 0xFFFFFF, 20, picture);
  EXPECT_TRUE(blank(picture));
}

TEST_F(StringDrawing, VisibleLength) {
  struct Case { const char* text; int length; };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"\x82\xa0\x82\xa2", 4},                 // あい
      {"[C F80]\x82\xa0", 2},
      {"a[xyz]b[C 000]", 2},
      {"\x81\x5b\x81\x5b", 4},                 // ーー: the trail byte is "[" and opens no tag
      {"a]b", 3},
      {"ab[never closed", 2},
      {"\x82", 1},                             // a lone lead byte
  };
  for (const Case& c : cases) EXPECT_EQ(visibleLength(c.text), c.length) << c.text;
}

TEST_F(StringDrawing, CentredWithColourTags) {
  // "A[C F80]B": visible length 2, at column width 20 the text is 20 wide: x = (120 - 20) / 2.
  drawCentredString("A[C F80]B", 5, 20, 0xFFFFFF, picture);
  drawStringToPicture("A", 50, 5, 0xFFFFFF, 20, expected);
  drawStringToPicture("B", 60, 5, 0xF08000, 20, expected);
  EXPECT_TRUE(same());

  // Other bracketed text is skipped without a colour change; ー keeps its "[" trail byte.
  platPictureFill(picture, 0);
  platPictureFill(expected, 0);
  drawCentredString("[X 123]\x81\x5b", 0, 20, 0x00FF00, picture);
  drawStringToPicture("\x81\x5b", 50, 0, 0x00FF00, 20, expected);
  EXPECT_TRUE(same());
}

TEST_F(StringDrawing, CentredTextWiderThanThePictureDrawsNothing) {
  // 13 characters at column width 20 need 130 pixels.
  drawCentredString("AAAAAAAAAAAAA", 0, 20, 0xFFFFFF, picture);
  EXPECT_TRUE(blank(picture));
  drawCentredString("[C FFF]AAAAAAAAAAAA", 0, 20, 0xFFFFFF, picture);  // 120: fits
  EXPECT_FALSE(blank(picture));
}

TEST_F(StringDrawing, LargeStringSkipsFullWidthSpaces) {
  // Size 20: glyphs rendered at 16 and 10 pixels per half-width unit.
  drawLargeString("\x81\x40" "A", 0, 0, 20, 0x00FFFFFF, picture);
  drawLargeString("A", 20, 0, 20, 0x00FFFFFF, expected);
  EXPECT_TRUE(same());
  EXPECT_EQ(gGlyphs.sizedWidth, 28);
  EXPECT_EQ(gGlyphs.sizedHeight, 36);
  EXPECT_FALSE(blank(picture));
}

TEST_F(StringDrawing, BadTargetsAreIgnored) {
  int eight = platPictureCreate8(16, 16);
  drawStringToPicture("A", 0, 0, 0xFFFFFF, 20, eight);
  drawCentredString("A", 0, 20, 0xFFFFFF, -1);
  drawLargeString("A", 0, 0, 0, 0xFFFFFF, picture);
  drawStringToPicture("A", -500, 9999, 0xFFFFFF, 20, picture);
  EXPECT_TRUE(blank(picture));
  platPictureFree(eight);
}

}  // namespace
