// Manpu drawing against pixels computed here: the frame turned and zoomed about its anchor,
// sub-pictures by their corner, and the quadrilateral of a frame turned in depth, whose corners
// come from the formulas of the perspective.
#include <cmath>

#include "base/set_definitions.h"
#include "base/system_vars.h"
#include "graphics/manpu_internal.h"
#include "manpu_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct ManpuDraw : ManpuFixture {
  Bgra at(int x, int y) {
    const uint8_t* p = platPicturePixels(platBackBuffer()) + ((size_t)y * W + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  bool black(int x, int y) {
    Bgra c = at(x, y);
    return c.b == 0 && c.g == 0 && c.r == 0;
  }
  // Starts the definition in slot 0, runs one frame and draws both layers on black.
  void show(const std::vector<std::string>& definition, int dx = 0, int dy = 0) {
    std::vector<std::string> lines = {":A"};
    lines.insert(lines.end(), definition.begin(), definition.end());
    setManpuDefinitions(lines);
    clearObjects();
    startManpu("A", 0, false);
    stepManpus();
    platClearBackBuffer();
    drawManpus(0, dx, dy);
    drawManpus(1, dx, dy);
  }
  void expectColour(int x, int y, Bgra want, const char* what) {
    Bgra c = at(x, y);
    EXPECT_TRUE(c.b == want.b && c.g == want.g && c.r == want.r)
        << what << " at " << x << "," << y << ": got " << c.b << "," << c.g << "," << c.r << " want " << want.b
        << "," << want.g << "," << want.r;
  }
  // The 40 x 20 "QUAD" turned by angle and scaled by zoom about its centre at (cx, cy): every
  // pixel whose centre maps clearly inside one quarter shows it, every one clearly outside the
  // picture is black.
  void expectTurnedQuad(double cx, double cy, double zoom, double angle) {
    int checked = 0;
    for (int y = (int)cy - 60; y <= (int)cy + 60; ++y)
      for (int x = (int)cx - 60; x <= (int)cx + 60; ++x) {
        double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        double u = 20 + (std::cos(angle) * dx + std::sin(angle) * dy) / zoom;
        double v = 10 + (-std::sin(angle) * dx + std::cos(angle) * dy) / zoom;
        const double m = 1.0;  // keep clear of edges and quarter lines
        bool outside = u < -m || v < -m || u > 40 + m || v > 20 + m;
        bool inside = u > m && v > m && u < 40 - m && v < 20 - m && std::fabs(u - 20) > m && std::fabs(v - 10) > m;
        if (outside) {
          EXPECT_TRUE(black(x, y)) << "outside at " << x << "," << y;
          ++checked;
        } else if (inside) {
          expectColour(x, y, quadPixel((int)u, (int)v), "turned");
          ++checked;
        }
      }
    EXPECT_GT(checked, 1000);
  }
};

TEST_F(ManpuDraw, AFrameCentredOnItsPlaceThenTurnedAndZoomed) {
  show({"TYPE:ABS", "GRA:QUAD", "X400,Y300,P1,H"});
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) expectColour(380 + x, 290 + y, quadPixel(x, y), "flat");
  EXPECT_TRUE(black(379, 295));
  EXPECT_TRUE(black(420, 295));
  // The shake's offset and the screen offset move it.
  gScreen.offsetX = 3;
  show({"TYPE:ABS", "GRA:QUAD", "X400,Y300,P1,H"}, 7, -2);
  gScreen.offsetX = 0;
  expectColour(390, 288, quadPixel(0, 0), "offset");
  EXPECT_TRUE(black(389, 288));

  show({"TYPE:ABS", "GRA:QUAD", "X400,Y300,R32,M2000,P1,H"});
  expectTurnedQuad(400, 300, 2.0, kPi / 4);
  show({"TYPE:ABS", "GRA:QUAD", "X300,Y200,R-96,M1500,P1,H"});  // R 160
  expectTurnedQuad(300, 200, 1.5, 160 * kPi / 128);
  // Opacity blends over what is there.
  show({"TYPE:ABS", "GRA:QUAD", "X400,Y300,F100,P1,H"});
  expectColour(385, 295, {0, 0, platBlendChannel(255, 0, 100), 255}, "faded");
}

TEST_F(ManpuDraw, SubPicturesCentredOnTheAnchorOrByTheirCornerWithAbs2) {
  // A sprite in slot 0: its centre is the anchor of a definition that names none.
  setSpriteSlot(0, "CHA");
  showSprites(-1);
  const SpriteRecord& r = gSpriteLayer.records[0];
  int ax = r.centreX, ay = r.centreY;
  ASSERT_EQ(ax, 400);
  ASSERT_EQ(ay, 600 - 160);
  show({"GRA:QUAD,M2", "#0,1,-100,-50", "#1,1,100,-50,255,2000,32", "#2,2,0,0,128", "H"});
  EXPECT_EQ(gManpus[0].anchorX, ax);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) expectColour(ax - 100 - 20 + x, ay - 50 - 10 + y, quadPixel(x, y), "sub 0");
  expectTurnedQuad(ax + 100, ay - 50, 2.0, kPi / 4);
  expectColour(ax, ay, {0, 0, platBlendChannel(160, 0, 128), 255}, "sub 2 at half opacity");
  // ABS2: by the corner, at the point given, neither anchored, zoomed nor turned.
  show({"TYPE:ABS2", "GRA:QUAD,M2", "#0,1,50,60", "#1,2,100,100,255,2000,32", "H"});
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) expectColour(50 + x, 60 + y, quadPixel(x, y), "corner");
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) expectColour(100 + x, 100 + y, solidColour('M', 2), "corner, unzoomed");
  EXPECT_TRUE(black(108, 100));
  EXPECT_TRUE(black(49, 60));
  // The anchor is taken when the definition is read: a sprite that moves leaves it in place.
  show({"GRA:M1", "P1,H"});
  setSysVar(kSysSpriteOffsetX + 0, 50 * 256);
  platClearBackBuffer();
  drawManpus(1, 0, 0);
  expectColour(ax, ay, solidColour('M', 1), "anchored where the sprite was");
  setSysVar(kSysSpriteOffsetX + 0, 0);
}

// The anchors a definition can name, each from the sprite in its slot.
TEST_F(ManpuDraw, AnchorsFromTheSprite) {
  gSets.spriteSets = {"#CHF", "CHA", "PARTF,60,40", "#END"};
  setSpriteSlot(0, "#CHF");
  setSpriteSlot(1, "CHA");
  showSprites(-1);
  const SpriteRecord& a = gSpriteLayer.records[0];
  const SpriteRecord& b = gSpriteLayer.records[1];
  struct Case {
    const char* type;
    int slot;
    int x, y;
  } cases[] = {
      {"", 0, a.centreX, a.centreY},
      {"TYPE:ABS", 0, 0, 0},
      {"TYPE:FACE", 0, a.left + 60 + 20, a.top + 40 + 15},
      {"TYPE:TOP", 0, a.left + 80, a.top},
      {"TYPE:FACE", 1, b.left + 80, b.top},  // no part: as TOP
      {"", 2, 0, 0},                          // no sprite in the slot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " slot " + std::to_string(c.slot));
    setManpuDefinitions({":A", c.type, "GRA:M3", "P1,H"});
    clearObjects();
    startManpu("A", c.slot, false);
    EXPECT_EQ(gManpus[c.slot].anchorX, c.x);
    EXPECT_EQ(gManpus[c.slot].anchorY, c.y);
  }
  gSets = SetDefinitions();
}

// The corners of the frame turned about the vertical axis by ry and the horizontal one by rx,
// seen from distance d: x' = x cos, z' = -x sin; then y' = y cos - z' sin, z'' = y sin + z' cos;
// each placed at centre + (d + z) * x' / d.
void depthCorners(double w, double h, int ry, int rx, double d, double cx, double cy, double X[4], double Y[4]) {
  double b = ry * kPi / 128, c = rx * kPi / 128;
  const double px[4] = {-w / 2, w / 2, w / 2, -w / 2}, py[4] = {-h / 2, -h / 2, h / 2, h / 2};
  for (int k = 0; k < 4; ++k) {
    double x = px[k] * std::cos(b), z = -px[k] * std::sin(b);
    double y = py[k] * std::cos(c) - z * std::sin(c);
    double z2 = py[k] * std::sin(c) + z * std::cos(c);
    X[k] = cx + (d + z2) * x / d;
    Y[k] = cy + (d + z2) * y / d;
  }
}

// Signed distance of (x, y) from the edge k of a clockwise quadrilateral; positive inside.
double inside(const double X[4], const double Y[4], int k, double x, double y) {
  double ex = X[(k + 1) % 4] - X[k], ey = Y[(k + 1) % 4] - Y[k];
  return (ex * (y - Y[k]) - ey * (x - X[k])) / std::hypot(ex, ey);
}

TEST_F(ManpuDraw, TheQuadrilateralOfAFrameTurnedInDepth) {
  show({"TYPE:ABS", "GRA:QUAD", "X400,Y300,M4000,RY32,P1,H"});
  double X[4], Y[4];
  depthCorners(160, 80, 32, 0, 1000, 400, 300, X, Y);
  // The near side is the larger: the left edge is taller than the right.
  EXPECT_GT(Y[3] - Y[0], Y[2] - Y[1] + 8);
  int painted = 0, empty = 0;
  for (int y = 240; y < 360; ++y)
    for (int x = 320; x < 480; ++x) {
      double m = 1e9;
      for (int k = 0; k < 4; ++k) m = std::min(m, inside(X, Y, k, x + 0.5, y + 0.5));
      if (m > 1.0) {
        EXPECT_FALSE(black(x, y)) << x << "," << y;
        ++painted;
      } else if (m < -1.0) {
        EXPECT_TRUE(black(x, y)) << x << "," << y;
        ++empty;
      }
    }
  EXPECT_GT(painted, 8000);
  EXPECT_GT(empty, 8000);
  // Each corner shows its quarter of the picture.
  const Bgra quarter[4] = {quadPixel(0, 0), quadPixel(39, 0), quadPixel(39, 19), quadPixel(0, 19)};
  double mx = (X[0] + X[1] + X[2] + X[3]) / 4, my = (Y[0] + Y[1] + Y[2] + Y[3]) / 4;
  for (int k = 0; k < 4; ++k) {
    double f = 6 / std::hypot(X[k] - mx, Y[k] - my);
    expectColour((int)(X[k] + (mx - X[k]) * f), (int)(Y[k] + (my - Y[k]) * f), quarter[k], "corner");
  }
}

TEST_F(ManpuDraw, EdgeOnAtAQuarterTurnAndTheBackSideBeyond) {
  // A quarter turn shows the frame edge-on: at most a line.
  show({"TYPE:ABS", "GRA:QUAD,M1", "X400,Y300,M4000,RY64,P1,H"});
  int painted = 0;
  for (int y = 200; y < 400; ++y)
    for (int x = 300; x < 500; ++x) painted += !black(x, y);
  EXPECT_LE(painted, 100);
  // Between 65 and 191 the next frame is its back side; a frame without a next one shows itself
  // mirrored. Turned both ways it is not mirrored.
  struct Case {
    int ry, rx;
    bool back;
  } cases[] = {{0, 10, false}, {63, 0, false}, {65, 0, true}, {100, 0, true}, {128, 0, true}, {191, 0, true},
               {193, 0, false}, {255, 0, false}, {0, 100, true}, {128, 128, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("RY " + std::to_string(c.ry) + " RX " + std::to_string(c.rx));
    std::string program = "X400,Y300,M4000,RY" + std::to_string(c.ry) + ",RX" + std::to_string(c.rx) + ",P1,H";
    show({"TYPE:ABS", "GRA:QUAD,SHEET", program});
    // Near a quarter turn the frame is a few pixels wide: the first painted pixel of a row.
    Bgra centre{0, 0, 0, 0};
    for (int x = 380; x < 420 && centre.r + centre.g + centre.b == 0; ++x) centre = at(x, 302);
    bool back = centre.r == centre.g && centre.g == centre.b && centre.r >= 10 && centre.r <= 60;
    EXPECT_EQ(back, c.back) << centre.b << "," << centre.g << "," << centre.r;
    EXPECT_EQ(manpuShownFrame(gManpus[0]), c.back ? 2 : 1);
  }
  // Only one frame: mirrored, its right half on the left.
  show({"TYPE:ABS", "GRA:QUAD", "X400,Y300,M4000,RY128,P1,H"});
  expectColour(370, 280, quadPixel(30, 5), "mirrored");
}

TEST_F(ManpuDraw, LayersAndOnDemandFrames) {
  show({"TYPE:ABS,BACK", "GRA:M1", "X20,Y20,P1,H"});
  EXPECT_EQ(gManpus[0].layer, 0);
  platClearBackBuffer();
  drawManpus(1, 0, 0);
  EXPECT_TRUE(black(20, 20));
  drawManpus(0, 0, 0);
  expectColour(20, 20, solidColour('M', 1), "layer 0");
  // U moves it; OFF_MEM draws the frame it decoded.
  show({"TYPE:ABS,OFF_MEM", "GRA_C:N,3", "X20,Y20,U0,P3,H"});
  expectColour(20, 20, solidColour('N', 3), "on demand");
  EXPECT_EQ(gManpus[0].loadedFrame, 3);
  // Frames of a sheet.
  show({"TYPE:ABS", "GRA_S:SHEET,3,2", "X20,Y20,P5,H"});
  expectColour(20, 20, sheetPixel(15, 15), "cell 5");
  // Textures made again after a loss draw the same.
  remakeManpuTextures(-1);
  platClearBackBuffer();
  drawManpus(1, 0, 0);
  expectColour(20, 20, sheetPixel(15, 15), "remade");
}

}  // namespace
