// Picture blending in memory with its ">> 8" arithmetic.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/blending.h"
#include "platform/platform.h"

namespace {

// The colour is given as 0xAARRGGBB, so 0xFF1F140A is opaque with red 31, green 20 and blue 10.
// Each call makes a new picture handle.
int solid(int w, int h, uint32_t argb) {
  int p = platPictureCreate(w, h);
  platPictureFill(p, argb);
  return p;
}

// Rows are read as packed, width times four bytes apart, so the height is not needed. The four
// bytes lie in memory as B, G, R, A, which a little-endian word reads back as 0xAARRGGBB; memcpy
// avoids an unaligned access.
uint32_t px(int picture, int x, int y) {
  int w = 0;
  platPictureSize(picture, &w, nullptr);
  uint32_t v;
  std::memcpy(&v, platPicturePixels(picture) + ((size_t)y * w + x) * 4, 4);
  return v;
}

}  // namespace

TEST(Blending, ColourRoutinesByTable) {
  struct Case {
    const char* what;
    int (*routine)(int, int, int, int);
    uint32_t dst, src, want;
  };
  // The shift divides by 256 and not 255, so a full source loses one step: 255 * 255 >> 8 = 254,
  // or 0xFE. That is also why alpha 0 has to bypass the arithmetic: 100 * 255 >> 8 would give 99,
  // while the table wants 100 (0x64) untouched.
  const Case cases[] = {
      {"opaque white over black is one step short", blendColour, 0xFF000000u, 0xFFFFFFFFu, 0xFFFEFEFEu},
      {"alpha of D unchanged", blendColour, 0x10000000u, 0xFF808080u, 0x107F7F7Fu},
      {"half alpha", blendColour, 0xFF000000u, 0x80FFFFFFu, 0xFF7F7F7Fu},  // (127*0 + 255*128) >> 8
      {"transparent source changes nothing", blendColour, 0xFF646464u, 0x00FFFFFFu, 0xFF646464u},
      {"keep alpha: 100 over 200 keeps 200", blendColourKeepAlpha, 0xC8000000u, 0x64000000u, 0xC8000000u},
      {"keep alpha: 100 over 50 gives 100", blendColourKeepAlpha, 0x32000000u, 0x64000000u, 0x64000000u},
      {"keep alpha skips a = 0", blendColourKeepAlpha, 0x32646464u, 0x00FFFFFFu, 0x32646464u},
  };
  for (const Case& c : cases) {
    int d = solid(7, 2, c.dst), s = solid(7, 2, c.src);  // seven columns: vector and tail paths
    EXPECT_EQ(c.routine(d, s, 0, 0), 0);
    EXPECT_EQ(px(d, 1, 1), c.want) << c.what;
    EXPECT_EQ(px(d, 6, 1), c.want) << c.what;
    platPictureFree(d);
    platPictureFree(s);
  }
}

TEST(Blending, NegativePlacementSkipsTheFirstColumnsAndClipsAtTheEdges) {
  int d = solid(8, 4, 0xFF000000u);
  int s = platPictureCreate(16, 2);
  for (int x = 0; x < 16; ++x) {
    uint8_t* p = platPicturePixels(s) + x * 4;
    p[0] = (uint8_t)(x * 10);  // blue tells the column
    p[3] = 255;
  }
  // Column x of S lands on x - 10 of D, so columns 10 to 15 reach 0 to 5. Their blues 100 and 150
  // come out as 99 and 149 after the shift.
  blendColour(d, s, -10, 3);  // row 1 of S falls below D
  EXPECT_EQ(px(d, 0, 3) & 0xFF, (100u * 255) >> 8) << "column 10 at the left edge";
  EXPECT_EQ(px(d, 5, 3) & 0xFF, (150u * 255) >> 8);
  EXPECT_EQ(px(d, 6, 3) & 0xFF, 0u) << "S ends before D does";
  EXPECT_EQ(px(d, 0, 2), 0xFF000000u);
  blendColour(d, s, 100, 100);  // entirely outside: nothing
  // A bad handle returns 1; a placement wholly outside is merely a blend with nothing to do.
  EXPECT_EQ(blendColour(d, -1, 0, 0), 1);
}

TEST(Blending, GreyMaskAndUnclipped) {
  int d = solid(2, 1, 0xFF000000u);
  int s = solid(2, 1, 0xFF1F140Au);  // blue 10, green 20, red 31
  copyGrey(d, s, 0, 0, 0);
  EXPECT_EQ(px(d, 0, 0), 0xFF141414u);
  int e = solid(2, 1, 0xFF000000u);
  copyGrey(e, s, 0, 0, 1);
  EXPECT_EQ(px(e, 0, 0), 0xFF000000u) << "other modes leave D alone";

  int m = platPictureCreate(2, 1);
  // The mask's weight is the first byte of each of its pixels. Pixel 1 is never written and counts
  // as zero.
  platPicturePixels(m)[0] = 255;  // pixel 0 fully, pixel 1 not at all
  int t = solid(2, 1, 0x00000000u), w = solid(2, 1, 0xFFFFFFFFu);
  EXPECT_EQ(blendMasked(t, w, m), 0);
  EXPECT_EQ(px(t, 0, 0), 0xFEFEFEFEu) << "all four bytes";
  EXPECT_EQ(px(t, 1, 0), 0u);
  // Three columns against two: differing sizes are refused with 1.
  int wrong = solid(3, 1, 0);
  EXPECT_EQ(blendMasked(t, wrong, m), 1);

  int big = solid(4, 4, 0xFF000000u), white = solid(2, 2, 0xFFFFFFFFu);
  // 2 + 2 = 4 just fits the 4 x 4 picture; at (3, 3) the rectangle would end at 5.
  EXPECT_EQ(blendColourUnclipped(big, white, 2, 2), 0);
  EXPECT_EQ(px(big, 3, 3), 0xFFFEFEFEu);
  EXPECT_EQ(blendColourUnclipped(big, white, 3, 3), 1) << "a rectangle past D is refused, not written";
  // The four extra arguments cut the source down to a single pixel, so (1, 0) stays black.
  EXPECT_EQ(blendColourUnclipped(big, white, 0, 0, 1, 1, 1, 1), 0);
  EXPECT_EQ(px(big, 0, 0), 0xFFFEFEFEu);
  EXPECT_EQ(px(big, 1, 0), 0xFF000000u);
}

TEST(Blending, DuplicateAndFill) {
  int p8 = platPictureCreate8(2, 1);
  platPicturePalette(p8)[3] = 0xFF010203u;
  // Pixel 1 holds palette index 3. The 8-bit duplicate must keep the index, the 32-bit one the
  // colour it stands for.
  platPicturePixels(p8)[1] = 3;
  int same = duplicatePicture(p8, true), wide = duplicatePicture(p8, false);
  EXPECT_EQ(platPictureDepth(same), 8);
  EXPECT_EQ(platPicturePixels(same)[1], 3);
  EXPECT_EQ(platPictureDepth(wide), 32);
  EXPECT_EQ(px(wide, 1, 0), 0xFF010203u);
  int f = solid(4, 4, 0);
  // Three columns from -1 cover -1 to 1, and nine rows from 2 run past the bottom. Clipping leaves
  // columns 0 and 1 of rows 2 and 3.
  fillPictureRect(f, -1, 2, 3, 9, 0x11223344u);
  EXPECT_EQ(px(f, 1, 3), 0x11223344u);
  EXPECT_EQ(px(f, 2, 3), 0u);
  EXPECT_EQ(px(f, 0, 1), 0u);
}

TEST(Blending, ADuplicateSharesItsPixelsUntilEitherIsWritten) {
  int original = solid(3, 2, 0xFF102030u);
  int copy = duplicatePicture(original, false);
  ASSERT_GE(copy, 0);
  EXPECT_EQ(px(copy, 2, 1), 0xFF102030u);
  platPictureFill(copy, 0xFF405060u);
  EXPECT_EQ(px(original, 2, 1), 0xFF102030u) << "writing the copy leaves the original";
  // The first copy got its own pixels when it was filled, so a second one is needed to test a
  // write from the original's side.
  int second = duplicatePicture(original, false);
  platPictureFill(original, 0xFF708090u);
  EXPECT_EQ(px(second, 0, 0), 0xFF102030u) << "writing the original leaves the copy";
  EXPECT_EQ(px(copy, 0, 0), 0xFF405060u);
  platPictureFree(original);
  EXPECT_EQ(px(second, 1, 1), 0xFF102030u) << "the copy outlives the original";
  // Sharing is refused with -1 for an 8-bit picture as well as for a bad handle.
  EXPECT_EQ(platPictureShare(platPictureCreate8(2, 2)), -1);
  EXPECT_EQ(platPictureShare(-1), -1);
}
