// Software drawing checked against plain per-pixel reference loops written from the formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "platform/platform.h"

namespace {

// Draws seeded random pictures onto a 64 by 48 target through the platform calls and compares the
// result with slow per-pixel arithmetic. The usual path is to take a snapshot of the target, draw,
// work out the wanted pixel from the snapshot and the source (through blendRef where blending
// matters), and hand both to expectSame. Blend value, brightness, draw area and target are
// settings of the platform, not arguments of a draw, so the tests set them before drawing. The
// last test compares two ways of drawing a frame with each other instead.
struct Px { int b, g, r, a; };

// Reads a 32-bit picture whose rows follow each other without padding, four bytes a pixel in the
// order blue, green, red, alpha. The position is not checked, so callers keep it inside the
// picture.
Px at(int picture, int x, int y) {
  int w = 0;
  platPictureSize(picture, &w, nullptr);
  const uint8_t* p = platPicturePixels(picture) + ((size_t)y * w + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// The seed fixes the pixels: the same size, seed and alpha choice give the same picture again,
// which the four-corner test uses to get a second copy of the target.
int randomPicture(int w, int h, unsigned seed, bool randomAlpha) {
  int pic = platPictureCreate(w, h);
  std::mt19937 rng(seed);
  uint8_t* p = platPicturePixels(pic);
  for (int i = 0; i < w * h * 4; ++i) p[i] = (uint8_t)rng();
  if (!randomAlpha)
    for (int i = 0; i < w * h; ++i) p[i * 4 + 3] = 255;
  return pic;
}

// The reference: one source pixel onto one target pixel, straight from the written formulas.
Px blendRef(Px s, Px d, int p, bool transparent, int br, int bg, int bb, int q = 255) {
  // An opaque draw ignores the source's own alpha, but the blend value p and the rule weight q
  // still apply.
  int a = transparent ? s.a : 255;
  // Each division drops its remainder, so the steps can't be merged or reordered. Alpha 200 with p
  // 128 gives 25600 / 255 = 100, and q 128 then gives 12800 / 255 = 50.
  int w = a * p / 255;
  w = w * q / 255;
  s.b = s.b * bb / 255;
  s.g = s.g * bg / 255;
  s.r = s.r * br / 255;
  // Adding 127 rounds to the nearest value: 255 over 0 at weight 128 is (32640 + 127) / 255 = 128.
  auto ch = [&](int sc, int dc) { return (sc * w + dc * (255 - w) + 127) / 255; };
  // Alpha is blended as if the source were 255, so an opaque target stays opaque at any weight.
  return {ch(s.b, d.b), ch(s.g, d.g), ch(s.r, d.r), ch(255, d.a)};
}

// Mode and options are set before platStart, and the target is made after it. The target starts
// opaque, with seed 99.
struct Draw : ::testing::Test {
  int target = -1;
  void SetUp() override {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platSetGraphicsMode(64, 48);
    platStart();
    target = randomPicture(64, 48, 99, false);
    platSetDrawTarget(target);
  }
  void TearDown() override { platShutdown(); }
  // A copy of the target's pixels before a draw.
  std::vector<Px> snapshot() {
    // Row by row, so the pixel at x, y is element y * 64 + x.
    std::vector<Px> out;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) out.push_back(at(target, x, y));
    return out;
  }
};

void expectSame(Px got, Px want, int x, int y, const char* what) {
  EXPECT_TRUE(got.b == want.b && got.g == want.g && got.r == want.r && got.a == want.a)
      << what << " at " << x << "," << y << ": got " << got.b << " " << got.g << " " << got.r << " " << got.a
      << " want " << want.b << " " << want.g << " " << want.r << " " << want.a;
}

}  // namespace

TEST(DrawFormula, OpaqueWhiteOverBlackAndHalfBlends) {
  EXPECT_EQ(platBlendChannel(255, 0, 255), 255);
  EXPECT_EQ(platBlendChannel(255, 0, 0), 0);
  EXPECT_EQ(platBlendChannel(255, 0, 128), 128);
  // The mirror of the case above: (255 * 127 + 127) / 255 = 127, so the two halves add up to 255.
  EXPECT_EQ(platBlendChannel(0, 255, 128), 127);
  EXPECT_EQ(platBlendChannel(100, 200, 64), 175);  // (6400 + 200 * 191 + 127) / 255
}

TEST_F(Draw, AlphaBlendMatchesTheReference) {
  // Random alpha everywhere, and alpha in runs of 0 and 255 with random pixels between them (the
  // draw takes whole runs of four at once).
  int random = randomPicture(40, 30, 7, true);
  int runs = randomPicture(40, 30, 8, true);
  uint8_t* rp = platPicturePixels(runs);
  // Six pixels of alpha 0, six of 255, six left random, then again. Runs longer than four that
  // don't start on multiples of four exercise both whole groups and the pixels at their ends.
  for (int i = 0; i < 40 * 30; ++i) {
    int kind = (i / 6) % 3;
    if (kind < 2) rp[i * 4 + 3] = kind == 0 ? 0 : 255;
  }
  for (int src : {random, runs}) {
    int tex = platTextureFromPicture(src);
    struct Case { int p; bool transparent; int br, bg, bb; };
    const Case cases[] = {{255, true, 255, 255, 255}, {128, true, 255, 255, 255}, {255, false, 255, 255, 255},
                          {77, false, 255, 255, 255}, {200, true, 128, 200, 64}, {0, true, 255, 255, 255}};
    for (const Case& c : cases) {
      // Taken anew for each case, since the draws pile up on the same target.
      std::vector<Px> before = snapshot();
      platSetBlendAlpha(c.p);
      platSetDrawBrightness(c.br, c.bg, c.bb);
      ASSERT_EQ(platDrawTexture(30, 25, tex, c.transparent), 0);  // runs past the right and bottom edges
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
          Px want = before[y * 64 + x];
          if (x >= 30 && y >= 25 && x < 70 && y < 55)
            want = blendRef(at(src, x - 30, y - 25), want, c.p, c.transparent, c.br, c.bg, c.bb);
          expectSame(at(target, x, y), want, x, y, "blend");
        }
    }
  }
}

TEST_F(Draw, StretchSamplesTheNearestPixelToEachCentre) {
  int src = randomPicture(10, 8, 3, false);
  int tex = platTextureFromPicture(src);
  struct Case { int x1, y1, x2, y2; };
  const Case cases[] = {{5, 5, 25, 21}, {0, 0, 5, 4}, {-6, -3, 13, 17}, {30, 40, 10, 20}};  // up, down, clipped, mirrored
  for (const Case& c : cases) {
    std::vector<Px> before = snapshot();
    ASSERT_EQ(platDrawStretched(c.x1, c.y1, c.x2, c.y2, tex, false), 0);
    int lx = std::min(c.x1, c.x2), hx = std::max(c.x1, c.x2), ly = std::min(c.y1, c.y2), hy = std::max(c.y1, c.y2);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        Px want = before[y * 64 + x];
        // A mirrored case gives its corners in reverse order, so the covered area comes from the
        // sorted ones; the right and bottom edges are not part of it.
        if (x >= lx && x < hx && y >= ly && y < hy) {
          // The centre of the target pixel is mapped back into the 10 by 8 source. For 5 to 25, x
          // = 5 gives 0.25, column 0, and x = 24 gives 9.75, column 9. When mirrored from 30 to
          // 10, both differences are negative, so x = 10 gives 9.75 and the index stays in range.
          int u = (int)std::floor((x + 0.5 - c.x1) * 10.0 / (c.x2 - c.x1));
          int v = (int)std::floor((y + 0.5 - c.y1) * 8.0 / (c.y2 - c.y1));
          want = at(src, u, v);
        }
        expectSame(at(target, x, y), want, x, y, "stretch");
      }
  }
}

TEST_F(Draw, RuleFadesShowPixelsAboveTheBorder) {
  int src = randomPicture(32, 16, 5, true);
  int tex = platTextureFromPicture(src);
  int rulePic = platPictureCreate8(32, 16);  // a horizontal ramp 0..248
  uint8_t* r = platPicturePixels(rulePic);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) r[y * 32 + x] = (uint8_t)(x * 8);
  int rule8 = platTextureRule(rulePic);
  int rulePic32 = platPictureCreate(32, 16);  // the same ramp in the blue bytes of a 32-bit picture
  uint8_t* r32 = platPicturePixels(rulePic32);
  // Only the blue byte is set, the first of the four; both rules must then give the same fade.
  for (int i = 0; i < 32 * 16; ++i) r32[4 * i] = (uint8_t)((i % 32) * 8);
  int rule32 = platTextureRule(rulePic32);
  struct Case { int border, edge; bool transparent; int blend; };
  const Case cases[] = {{0, 64, true, 255},  {100, 64, true, 255}, {255, 64, true, 255}, {0, 1, true, 255},
                        {100, 1, true, 255}, {247, 1, true, 255},  {100, 64, false, 255}, {30, 1, false, 255},
                        {100, 64, false, 128}, {100, 64, true, 77}};
  for (int rule : {rule8, rule32})
  for (const Case& c : cases) {
    std::vector<Px> before = snapshot();
    platSetBlendAlpha(c.blend);
    ASSERT_EQ(platDrawThroughRule(4, 6, tex, rule, c.border, c.edge, c.transparent), 0);
    for (int y = 6; y < 22; ++y)
      for (int x = 4; x < 36; ++x) {
        // The ramp's value in this column, worked out again instead of read from the rule picture.
        int value = (x - 4) * 8;
        // With edge 1 a pixel shows only if its value is greater than the border: at border 100,
        // 96 is hidden and 104 shown. Otherwise the weight rises over 64 steps: value 128 gives 28
        // * 255 / 64 = 111. The 64 is fixed here, so a case with another edge width needs this
        // line changed.
        int q = c.edge == 1 ? (value > c.border ? 255 : 0) : std::clamp((value - c.border) * 255 / 64, 0, 255);
        Px want = blendRef(at(src, x - 4, y - 6), before[y * 64 + x], c.blend, c.transparent, 255, 255, 255, q);
        expectSame(at(target, x, y), want, x, y, "rule");
      }
  }
  // The last case left the blend value at 77.
  platSetBlendAlpha(255);
}

TEST_F(Draw, FourCornersMatchTheStretchAndStayInsideTheQuad) {
  int src = randomPicture(16, 16, 11, false);
  int tex = platTextureFromPicture(src);
  // Same size and seed as the fixture's target, so both pictures start out equal and differ
  // afterwards only by how they were drawn on.
  int other = randomPicture(64, 48, 99, false);
  platSetDrawTarget(other);
  platDrawStretched(8, 4, 40, 36, tex, false);
  platSetDrawTarget(target);
  platDrawQuad(8, 4, 40, 4, 40, 36, 8, 36, tex, false);
  int same = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      Px a = at(target, x, y), b = at(other, x, y);
      same += a.b == b.b && a.g == b.g && a.r == b.r;
    }
  EXPECT_GE(same, 64 * 48 - 8) << "a rectangle quad is the stretch, up to rounding at cell edges";

  // A trapezoid: nothing outside its rows changes.
  std::vector<Px> before = snapshot();
  platDrawQuad(20, 2, 44, 2, 60, 40, 4, 40, tex, false);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      // Row 40, where the lower edge lies, is left unchecked.
      bool outside = y < 2 || y >= 41;
      if (outside) expectSame(at(target, x, y), before[y * 64 + x], x, y, "outside");
    }
  // A projective map keeps lines straight: the diagonals cross at (32, 13.4), the image of the
  // texture's centre, so that pixel shows one of the four central texture pixels.
  Px mid = at(target, 32, 13);
  bool found = false;
  for (int v = 7; v <= 8 && !found; ++v)
    for (int u = 7; u <= 8 && !found; ++u) {
      Px t = at(src, u, v);
      found = t.b == mid.b && t.g == mid.g && t.r == mid.r;
    }
  EXPECT_TRUE(found);
}

TEST_F(Draw, RotationByAQuarterTurnTransposes) {
  int src = randomPicture(8, 4, 13, false);
  int tex = platTextureFromPicture(src);
  // Centre (0, 0) of the texture at (20, 10), turned a quarter clockwise: texture (u, v) lands at
  // (20 - v - 1, 10 + u) in pixel terms.
  platDrawRotated(20, 10, 0, 0, 1, 1, M_PI / 2, tex, false);
  // Texture row 0 becomes column 19 and row 3 column 16. A failure reports the texture position u,
  // v, not the one on the target.
  for (int v = 0; v < 4; ++v)
    for (int u = 0; u < 8; ++u) expectSame(at(target, 19 - v, 10 + u), at(src, u, v), u, v, "rotated");
}

TEST_F(Draw, TexturesKeepTheirPixelsWhenThePictureChanges) {
  int src = platPictureCreate(4, 4);
  // Colours are written as alpha, red, green, blue from the high byte down, so this is opaque
  // blue.
  platPictureFill(src, 0xFF0000FFu);
  int tex = platTextureFromPicture(src);
  platPictureFill(src, 0xFF00FF00u);  // the texture still holds blue
  platDrawTexture(0, 0, tex, false);
  Px p = at(target, 1, 1);
  EXPECT_EQ(p.b, 255);
  EXPECT_EQ(p.g, 0);
  platPictureFree(src);
  EXPECT_EQ(platDrawTexture(0, 0, tex, false), 0) << "the picture may be freed after";
  platTextureFree(tex);
  // A freed handle is refused in the same way as -1.
  EXPECT_EQ(platDrawTexture(0, 0, tex, false), -1);
  EXPECT_EQ(platDrawTexture(0, 0, -1, false), -1);
}

TEST_F(Draw, PaletteTexturesAndBoxes) {
  int pal = platPictureCreate8(2, 1);
  platPicturePalette(pal)[0] = 0xFF112233u;
  platPicturePalette(pal)[1] = 0x00445566u;
  platPicturePixels(pal)[1] = 1;
  int tex = platTextureFromPicture(pal);
  platDrawTexture(0, 0, tex, true);
  Px p0 = at(target, 0, 0);
  // Palette entry 0 is opaque, so the blended draw shows it unchanged: blue is its low byte.
  EXPECT_EQ(p0.b, 0x33);
  EXPECT_EQ(p0.r, 0x11);
  std::vector<Px> before = snapshot();

  platSetBlendAlpha(128);
  platDrawBox(10, 10, 20, 15, 0xFF8000, true);
  // Goes one pixel beyond the box on each side, which shows that column 20 and row 15 are not
  // filled.
  for (int y = 9; y <= 15; ++y)
    for (int x = 9; x <= 20; ++x) {
      Px want = before[y * 64 + x];
      // The box colour 0xFF8000 is red, green, blue, while Px lists blue first.
      if (x >= 10 && x < 20 && y >= 10 && y < 15) want = blendRef({0x00, 0x80, 0xFF, 255}, want, 128, false, 255, 255, 255);
      expectSame(at(target, x, y), want, x, y, "box");
    }
  platSetBlendAlpha(255);
  platDrawBox(30, 30, 34, 34, 0xFFFFFF, false);
  EXPECT_EQ(at(target, 30, 30).r, 255);
  EXPECT_EQ(at(target, 33, 31).r, 255);
  // The snapshot is older than the first box, but that box ends before this pixel, so it still
  // holds.
  expectSame(at(target, 31, 31), before[31 * 64 + 31], 31, 31, "inside of an outline");
}

TEST_F(Draw, BackBufferCapturesAndClipping) {
  // Here -1 selects the back buffer instead of a picture.
  platSetDrawTarget(-1);
  platPictureFill(platBackBuffer(), 0xFF203040u);
  int tex = platTextureBlank(8, 8);
  ASSERT_EQ(platTextureCopyBackBuffer(tex, 4, 4, 12, 12), 0);
  platSetDrawTarget(target);
  platDrawTexture(0, 0, tex, false);
  EXPECT_EQ(at(target, 7, 7).b, 0x40);
  EXPECT_EQ(platTextureCopyBackBuffer(-1, 0, 0, 4, 4), -1);

  std::vector<Px> before = snapshot();
  // The right and bottom limits are exclusive: only columns and rows 2 and 3 may change, although
  // the stretch below covers the whole target.
  platSetDrawArea(2, 2, 4, 4);
  platDrawTexture(-100, -100, tex, false);  // entirely outside: nothing, no fault
  platDrawStretched(0, 0, 64, 48, tex, false);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      if (x < 2 || x >= 4 || y < 2 || y >= 4) expectSame(at(target, x, y), before[y * 64 + x], x, y, "clip");
  EXPECT_EQ(at(target, 3, 3).b, 0x40);
}

// A frame drawn again only where it changed is the frame drawn in full: while a small picture
// blinks over a still one (a click icon), and as what lies under it moves or changes.
TEST_F(Draw, AFrameDrawnAgainWhereItChangedIsTheFrameDrawnInFull) {
  platSetDrawTarget(-1);
  int bg = platTextureFromPicture(randomPicture(64, 48, 1, false));
  int bg2 = platTextureFromPicture(randomPicture(64, 48, 2, false));
  int glyph = platTextureFromPicture(randomPicture(16, 16, 3, true));
  int glyph2 = platTextureFromPicture(randomPicture(16, 16, 4, true));
  int icon = platTextureFromPicture(randomPicture(24, 12, 5, true));  // two frames side by side
  int mark = platTextureFromPicture(randomPicture(8, 8, 6, true));
  struct Frame {
    int bg, glyph, glyphX, iconFrame;
    bool rewriteGlyph;  // the glyph's pixels change before the frame
  };
  // Called twice for each frame, so it must depend on nothing but f and the textures.
  auto draw = [&](const Frame& f) {
    platSetBlendAlpha(0);  // a draw that shows nothing comes first, as the engine's probe does
    platDrawTexture(0, 0, mark, true);
    platSetBlendAlpha(255);
    platDrawTexture(0, 0, f.bg, false);
    platDrawTexture(f.glyphX, 20, f.glyph, true);
    // The icon's frames are 12 pixels wide, so frame 1 starts at column 12 of the texture.
    platDrawSub(30, 22, f.iconFrame * 12, 0, 12, 12, icon, true);
    platDrawTexture(36, 26, mark, true);  // drawn after the icon, over part of it
  };
  auto backBuffer = [&] {
    int copy = platPictureCreate(64, 48);
    platPictureCopyBackBuffer(copy, 0, 0, 64, 48);
    // The pixels are copied out before the picture that owns them is freed.
    std::vector<uint8_t> px(platPicturePixels(copy), platPicturePixels(copy) + 64 * 48 * 4);
    platPictureFree(copy);
    return px;
  };
  // First only the icon blinks, then the glyph moves by one pixel, then the glyph's texture
  // changes, then the background. The frames marked true keep their handles and positions but have
  // new glyph pixels, a change that the draw arguments alone don't show.
  const Frame frames[] = {
      {bg, glyph, 24, 0, false},  {bg, glyph, 24, 1, false}, {bg, glyph, 24, 0, false},
      {bg, glyph, 24, 1, false},  {bg, glyph, 25, 0, false}, {bg, glyph, 25, 1, false},
      {bg, glyph2, 25, 0, false}, {bg2, glyph2, 25, 1, false}, {bg2, glyph2, 25, 0, true},
      {bg2, glyph2, 25, 1, false}, {bg2, glyph2, 25, 0, true},
  };
  int n = 0;
  for (const Frame& f : frames) {
    if (f.rewriteGlyph) {
      // Done before both passes, so that they draw the same pixels. The area is 16 by 16 like the
      // glyph, and n shifts it: it starts at column 16 for frame 8 and 18 for frame 10.
      ASSERT_EQ(platTextureCopyBackBuffer(f.glyph, 8 + n, 8, 24 + n, 24), 0);
    }
    platBeginFrameSummary();
    draw(f);
    platEndFrameSummary();
    std::vector<uint8_t> again = backBuffer();
    platBeginFrameDraw();
    draw(f);
    platEndFrameDraw();
    EXPECT_TRUE(again == backBuffer()) << "frame " << n;
    ++n;
  }
}
