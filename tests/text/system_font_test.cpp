// The fixed 16 x 16 system font and small-text drawing.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/platform.h"
#include "text/glyph_atlas.h"
#include "text/system_font.h"

namespace {

const int kW = 96, kH = 24;

class SystemFontDrawing : public ::testing::Test {
 protected:
  // Rasterised once for the test binary; the drawing tests only read it.
  static void SetUpTestSuite() {
    if (gSystemFont.coverage.empty()) {
      ASSERT_EQ(buildSystemFont(), 0);
    }
  }
  int picture = -1, expected = -1;
  void SetUp() override {
    picture = platPictureCreate(kW, kH);
    expected = platPictureCreate(kW, kH);
  }
  void TearDown() override {
    platPictureFree(picture);
    platPictureFree(expected);
  }
  bool same() const { return std::memcmp(platPicturePixels(picture), platPicturePixels(expected), kW * kH * 4) == 0; }
  bool blank() const {
    const uint8_t* p = platPicturePixels(picture);
    for (int i = 0; i < kW * kH * 4; ++i)
      if (p[i]) return false;
    return true;
  }
};

TEST(SystemFontCells, NumberingAsTable) {
  struct Case { int code, cell; };
  const Case cases[] = {
      {32, 0}, {'A', 33}, {126, 94}, {160, 128}, {223, 191},
      {0x8140, 192}, {0x81FC, 192 + 188}, {0x8240, 192 + 189}, {0x9FFC, 192 + 5858},
      {0xE040, 192 + 5859}, {0xEFFC, 192 + 8882},
      {31, -1}, {224, -1}, {0x813F, -1}, {0x81FD, -1}, {0xA040, -1}, {0xF040, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(systemFontCell(c.code), c.cell) << std::hex << c.code;
  EXPECT_LT(systemFontCell(0xEFFC), kSystemFontCells);
}

// Start-up only opens the face; each cell is rasterised the first time it is drawn or read.
TEST(SystemFontCells, RasterisedWhenFirstUsed) {
  ASSERT_EQ(buildSystemFont(), 0);
  auto built = [] {
    int n = 0;
    for (uint8_t b : gSystemFont.built) n += b;
    return n;
  };
  EXPECT_EQ(built(), 0);
  const uint8_t* a = systemFontGlyph('A');
  ASSERT_NE(a, nullptr);
  int covered = 0;
  for (int i = 0; i < 256; ++i) covered += a[i] != 0;
  EXPECT_GT(covered, 10);
  EXPECT_EQ(built(), 1);
  EXPECT_EQ(systemFontGlyph('A'), a);
  EXPECT_EQ(built(), 1) << "made once";
  // A cell outside the rasterised codes stays empty; a code without a cell has none.
  const uint8_t* del = systemFontGlyph(127);
  ASSERT_NE(del, nullptr);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(del[i], 0);
  EXPECT_EQ(systemFontGlyph(0xA040), nullptr);
}

TEST_F(SystemFontDrawing, CoverageAndColourRule) {
  // Opaque yellow: covered pixels take the coverage in alpha, red and green; blue stays 0.
  platPictureFill(picture, 0x000000FF);
  drawGlyph(0x88A2, 0xFFFFFF00, 2, 3, picture);  // 或
  const uint8_t* cell = gSystemFont.coverage.data() + (size_t)systemFontCell(0x88A2) * 256;
  const uint8_t* px = platPicturePixels(picture);
  int covered = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint8_t* p = px + ((size_t)(y + 3) * kW + x + 2) * 4;
      uint8_t v = cell[y * 16 + x];
      if (v == 0) {
        ASSERT_EQ(p[0], 0xFF);  // left as it was
        ASSERT_EQ(p[3], 0);
        continue;
      }
      ++covered;
      ASSERT_EQ(p[0], 0);
      ASSERT_EQ(p[1], v);
      ASSERT_EQ(p[2], v);
      ASSERT_EQ(p[3], v);
    }
  EXPECT_GT(covered, 20);
}

TEST_F(SystemFontDrawing, CodesWithoutGlyphsDrawNothing) {
  for (int code = 127; code <= 160; ++code) drawGlyph(code, 0xFFFFFFFF, 0, 0, picture);
  for (int code : {0, 10, 31, 224, 255, 0x817F, 0x813F, 0x81FD, 0xA040, 0xE03F, 0xF040, 0xFFFF})
    drawGlyph(code, 0xFFFFFFFF, 0, 0, picture);
  EXPECT_TRUE(blank());
  drawGlyph('A', 0xFFFFFFFF, 0, 0, picture);
  EXPECT_FALSE(blank());
}

TEST_F(SystemFontDrawing, ClipsToThePicture) {
  drawGlyph(0x88A2, 0xFFFFFFFF, -8, -6, picture);
  drawGlyph(0x88A2, 0xFFFFFFFF, kW - 4, kH - 4, picture);
  drawGlyph(0x88A2, 0xFFFFFFFF, 0, 0, -1);
  const uint8_t* cell = gSystemFont.coverage.data() + (size_t)systemFontCell(0x88A2) * 256;
  const uint8_t* px = platPicturePixels(picture);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(px[(y * kW + x) * 4 + 3], cell[(y + 6) * 16 + x + 8]);
}

TEST_F(SystemFontDrawing, TextIsCutAtWidthOver8Minus2Bytes) {
  struct Case { const char* text; int width; const char* drawn; };
  const Case cases[] = {
      {"ABCD", 40, "ABC"},                          // 40 / 8 - 2 = 3 bytes
      {"\x82\xa0\x82\xa2", 40, "\x82\xa0"},         // あい cut inside い: its lead byte draws nothing
      {"A\x82\xa0" "B", 48, "A\x82\xa0" "B"},
      {"ABC", 16, ""},
      {"ABC", -64, ""},
  };
  for (const Case& c : cases) {
    platPictureFill(picture, 0);
    platPictureFill(expected, 0);
    drawSystemText(c.text, 1, 2, picture, 0xFFFFFFFF, c.width);
    drawSystemText(c.drawn, 1, 2, expected, 0xFFFFFFFF, 1000);
    EXPECT_TRUE(same()) << c.text << " " << c.width;
  }
  // Eight pixels per half-width unit: "Aあ" puts あ at x + 8.
  platPictureFill(picture, 0);
  platPictureFill(expected, 0);
  drawSystemText("A\x82\xa0", 0, 0, picture, 0xFFFFFFFF, 1000);
  drawGlyph('A', 0xFFFFFFFF, 0, 0, expected);
  drawGlyph(0x82A0, 0xFFFFFFFF, 8, 0, expected);
  EXPECT_TRUE(same());
}

TEST_F(SystemFontDrawing, FontTextUsesTheMessageFontOnTwoThirdsSteps) {
  FontSettings f;
  f.name = kFontGothic;
  f.size = 14;
  ASSERT_EQ(setGlyphFont(f), 0);
  // Size 12: the n-th half-width unit at x + 12 x n x 2 / 3, that is 8 pixels a unit.
  drawFontText("\x82\xa0" "A\x82\xa0", 3, 0, 12, picture, 0xFF00FF00);
  drawFontText("\x82\xa0", 3, 0, 12, expected, 0xFF00FF00);
  drawFontText("A", 3 + 16, 0, 12, expected, 0xFF00FF00);
  drawFontText("\x82\xa0", 3 + 24, 0, 12, expected, 0xFF00FF00);
  EXPECT_FALSE(blank());
  EXPECT_TRUE(same());
  const uint8_t* p = platPicturePixels(picture);
  for (int i = 0; i < kW * kH; ++i) ASSERT_TRUE(p[i * 4] == 0 && p[i * 4 + 2] == 0);
  freeGlyphAtlas();
  platPictureFill(picture, 0);
  drawFontText("A", 0, 0, 12, picture, 0xFFFFFFFF);  // no message font: nothing
  EXPECT_TRUE(blank());
}

}  // namespace
