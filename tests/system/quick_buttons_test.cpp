// The quick buttons as the player meets them: hover marks, the pressed skip button, buttons that
// are not placed, the save buttons in a recollection, the grown size, and the panic picture
// from "PANIC.BMP" (24 and 32 bits).
#include "core/input.h"
#include "system/save_slots_fixture.h"

namespace {

// The window stands at (20, 340), so a button placed at (x, y) appears on screen at (20 + x, 340 +
// y), the sum the tests write out. The button style is global and is put back to its defaults on
// both sides of a test.
struct QuickButtons : SlotFixture {
  void SetUp() override {
    SlotFixture::SetUp();
    int* v = gConfig.values;
    v[21] = 400, v[22] = 120;  // window size
    v[23] = 20, v[24] = 340;   // window position
    gQuickButtonStyle = QuickButtonStyle();
  }
  void TearDown() override {
    gQuickButtonStyle = QuickButtonStyle();
    SlotFixture::TearDown();
  }
  void solid(const std::string& name, int w, int h, uint32_t argb) {
    picture(name, w, h, [argb](int, int) { return argb; });
  }
  // Button k at (x, y) of the window with pictures A, B and C in colours of its own.
  void button(int k, int x, int y, int w = 30, int h = 20) {
    char name[16];
    std::snprintf(name, sizeof name, "SYS_QB%02d", k);
    solid(std::string(name) + "A", w, h, colourA(k));
    // The flips set the top bit of green for B and of red for C, so a single pixel tells which
    // picture was drawn. Button 1 has 0xFF0C0009, 0xFF0C8009 and 0xFF8C0009.
    solid(std::string(name) + "B", w, h, colourA(k) ^ 0x00008000u);
    solid(std::string(name) + "C", w, h, colourA(k) ^ 0x00800000u);
    // Positions are relative to the window. A button left at (0, 0) counts as not placed.
    gConfig.values[52 + k] = x;
    gConfig.values[68 + k] = y;
  }
  // Green stays 0 and red is 12k, below 128 up to button 10, so the flips in button() set bits
  // there instead of clearing them.
  static uint32_t colourA(int k) { return 0xFF000000u | (uint32_t)(k * 12) << 16 | (uint32_t)(k * 9); }
  static void pointAt(int x, int y) {
    gEngine.mouseX = x;
    gEngine.mouseY = y;
    windowButtonHover();
  }
  // Clearing first makes an uncovered pixel opaque black, which the tests use as the sign that
  // nothing was drawn.
  static void drawAll() {
    platClearBackBuffer();
    drawWindow();
  }
  static uint32_t back(int x, int y) {
    int b = platBackBuffer(), w = 0;
    platPictureSize(b, &w, nullptr);
    const uint8_t* p = platPicturePixels(b) + ((size_t)y * w + x) * 4;
    return (uint32_t)p[3] << 24 | p[2] << 16 | p[1] << 8 | p[0];
  }
  // A Windows bitmap of 24 or 32 bits, bottom-up or (topDown) top-down, pixels 0xRRGGBB.
  void bitmap(const std::string& file, int w, int h, int bits, bool topDown, uint32_t (*colour)(int, int)) {
    // Bitmap rows are padded to a multiple of 4 bytes: 4 pixels of 24 bits fill 12 exactly, while
    // 3 pixels would take 9 and be padded to 12.
    const int stride = (w * bits / 8 + 3) / 4 * 4;
    std::string b(54 + (size_t)stride * h, '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
      // Writes the low n bytes, lowest first. A colour 0xRRGGBB thus becomes blue, green, red as
      // the format wants, and at 32 bits the fourth byte is 0.
      for (int i = 0; i < n; ++i) b[at + i] = (char)(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, (uint32_t)b.size(), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, (uint32_t)w, 4);
    // A negative height is how the format marks rows stored from the top down.
    put(22, (uint32_t)(topDown ? -h : h), 4);
    put(26, 1, 2);
    put(28, (uint32_t)bits, 2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int row = topDown ? y : h - 1 - y;
        put(54 + (size_t)row * stride + (size_t)x * (bits / 8), colour(x, y), bits / 8);
      }
    writeFile(game.file(file), b);
  }
};

// For a 4 x 4 picture: red top left, green bottom left, blue top right, yellow bottom right. With
// all four different, a flipped or mirrored picture is noticed.
uint32_t quadrants(int x, int y) { return x < 2 ? (y < 2 ? 0xFF0000u : 0x00FF00u) : (y < 2 ? 0x0000FFu : 0xFFFF00u); }

}  // namespace

TEST_F(QuickButtons, TypeOneMarksUseSysQbOn2ForButtonTwoOnly) {
  gQuickButtonStyle.type = 1;
  gQuickButtonStyle.markX = 2;
  gQuickButtonStyle.markY = 3;
  button(1, 10, 10);
  button(2, 60, 10);
  button(3, 110, 10);
  solid("SYS_QB_ON", 4, 4, 0xFFF0F000u);
  solid("SYS_QB_ON2", 4, 4, 0xFF00F0F0u);
  loadWindowParts();
  showWindowNow();
  setSysVar(kSysLineRead, 1);
  struct Case { int k, x; uint32_t mark; };
  for (Case c : {Case{1, 10, 0xFFF0F000u}, Case{2, 60, 0xFF00F0F0u}, Case{3, 110, 0xFFF0F000u}}) {
    pointAt(20 + c.x + 15, 340 + 10 + 15);
    ASSERT_EQ(gWindow.hoveredButton, c.k);
    drawAll();
    // The mark's corner lies at (markX, markY) from the button's corner and covers 4 x 4 pixels,
    // so the next check at (8, 10) is clear of it.
    EXPECT_EQ(back(20 + c.x + 2, 340 + 10 + 3), c.mark) << c.k;
    EXPECT_EQ(back(20 + c.x + 8, 340 + 10 + 10), colourA(c.k)) << "type 1 hovers with A";
  }
}

TEST_F(QuickButtons, SkipKeepsButtonOnePressedAndUnplacedButtonsStayAway) {
  button(1, 10, 10);
  button(2, 0, 0);  // not placed
  loadWindowParts();
  showWindowNow();
  setSysVar(kSysLineRead, 1);
  gEngine.skipMode = 1;
  pointAt(300, 10);  // nowhere near
  // State 2 is the pressed look. Skipping holds it although the pointer is outside the window.
  EXPECT_EQ(gWindow.buttons[1].state, 2);
  drawAll();
  EXPECT_EQ(back(20 + 10 + 5, 340 + 10 + 5), colourA(1) ^ 0x00800000u);  // the C picture
  gEngine.skipMode = 0;
  pointAt(20 + 5, 340 + 5);  // where button 2 would be
  EXPECT_EQ(gWindow.hoveredButton, 0);
  drawAll();
  EXPECT_EQ(back(20 + 5, 340 + 5), 0xFF000000u);
}

TEST_F(QuickButtons, SaveButtonsInARecollectionFollowTheStyle) {
  for (int k = 5; k <= 8; ++k) button(k, 10 + 40 * (k - 5), 10);
  loadWindowParts();
  showWindowNow();
  setSysVar(kSysPlayMode, 2);
  // In a recollection, style 0 draws the save buttons as usual, 1 leaves them out and 2 draws them
  // at half strength.
  for (int style : {0, 1, 2}) {
    gConfig.windowValue = style;
    for (int k = 5; k <= 8; ++k) {
      const int x = 20 + 10 + 40 * (k - 5) + 5, y = 340 + 15;
      pointAt(x, y);
      EXPECT_EQ(gWindow.hoveredButton, 0) << "never hovered in a recollection";
      drawAll();
      uint32_t want = style == 1 ? 0xFF000000u : colourA(k);
      if (style == 2) {
        want = 0xFF000000u;
        // Over black just the source part of the blend remains, at alpha 128. Red 60 of button 5
        // becomes (60 * 128 + 127) / 255 = 30.
        for (int shift : {0, 8, 16}) want |= (uint32_t)((((colourA(k) >> shift) & 0xFF) * 128 + 127) / 255) << shift;
      }
      EXPECT_EQ(back(x, y), want) << "style " << style << " button " << k;
    }
  }
  // Played normally they are hovered.
  setSysVar(kSysPlayMode, 1);
  pointAt(20 + 10 + 5, 340 + 15);
  EXPECT_EQ(gWindow.hoveredButton, 5);
}

TEST_F(QuickButtons, AGrownButtonIsStretchedAboutItsCentre) {
  button(4, 100, 40, 40, 20);
  loadWindowParts();
  showWindowNow();
  gConfig.windowButtonValue = 60;
  pointAt(20 + 100 + 20, 340 + 40 + 10);
  ASSERT_EQ(gWindow.hoveredButton, 4);
  for (int frames = 1; frames <= 6; ++frames) {
    advanceWindow();
    const int g = gWindow.buttons[4].grow;
    // The growth gains 10 a frame up to the configured 60, which the sixth frame reaches.
    ASSERT_EQ(g, std::min(60, 10 * frames));
    drawAll();
    // (g + 100) / 200 of twice the size, about the centre.
    const int hw = (g + 100) * 40 / 200, hh = (g + 100) * 20 / 200;
    const int cx = 20 + 100 + 20, cy = 340 + 40 + 10;
    const uint32_t hover = colourA(4) ^ 0x00008000u;
    EXPECT_EQ(back(cx - hw, cy), hover) << g;
    EXPECT_EQ(back(cx + hw - 1, cy), hover) << g;
    EXPECT_EQ(back(cx - hw - 1, cy), 0xFF000000u) << g;
    EXPECT_EQ(back(cx + hw, cy), 0xFF000000u) << g;
    EXPECT_EQ(back(cx, cy - hh), hover) << g;
    EXPECT_EQ(back(cx, cy - hh - 1), 0xFF000000u) << g;
  }
}

TEST_F(QuickButtons, PanicShowsTheBitmapUntilAClick) {
  loadWindowParts();
  setSysVar(kSysPlayMode, 1);
  // Without the file nothing changes.
  runQuickAction(16);
  EXPECT_EQ(gEngine.systemScreen, 0);
  // A broken file neither.
  writeFile(game.file("PANIC.BMP"), "BM not a bitmap");
  runQuickAction(16);
  EXPECT_EQ(gEngine.systemScreen, 0);
  for (int bits : {24, 32}) {
    // Replaces the broken file. The 24-bit picture is stored bottom-up and the 32-bit one
    // top-down, yet both must look the same on screen.
    bitmap("PANIC.BMP", 4, 4, bits, bits == 32, quadrants);
    runQuickAction(16);
    ASSERT_EQ(gEngine.systemScreen, 7) << bits;
    platClearBackBuffer();
    drawPanicPicture();
    // Stretched over 640 x 480: each quarter of the screen one colour of the 4 x 4 picture.
    EXPECT_EQ(back(10, 10), 0xFFFF0000u) << bits;
    EXPECT_EQ(back(10, 470), 0xFF00FF00u) << bits;
    EXPECT_EQ(back(630, 10), 0xFF0000FFu) << bits;
    EXPECT_EQ(back(630, 470), 0xFFFFFF00u) << bits;
    gEngine.mouseY = 10;
    onPress(1);
    EXPECT_EQ(gEngine.systemScreen, 0) << bits;
  }
}

TEST(PanicBitmap, OnlyWholeUncompressedBitmapsOf24Or32BitsAreRead) {
  // A 2 x 2 24-bit bitmap, bottom-up: blue, green / red, white.
  auto make = [](int bits, int32_t height, uint32_t compression) {
    // Two pixels of 24 bits take 6 bytes and are padded to 8; at 32 bits the 8 bytes need no
    // padding.
    const int stride = (2 * bits / 8 + 3) / 4 * 4;
    std::string b(54 + (size_t)stride * 2 + (compression == 3 ? 12 : 0), '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
      for (int i = 0; i < n; ++i) b[at + i] = (char)(v >> (8 * i));
    };
    // Compression 3 puts three 4-byte channel masks after the 54 bytes of headers, so the pixels
    // start at 66.
    const size_t offset = compression == 3 ? 66 : 54;
    b[0] = 'B', b[1] = 'M';
    put(10, (uint32_t)offset, 4);
    put(14, 40, 4);
    put(18, 2, 4);
    put(22, (uint32_t)height, 4);
    put(26, 1, 2);
    put(28, (uint32_t)bits, 2);
    put(30, compression, 4);
    if (compression == 3) put(54, 0x00FF0000u, 4), put(58, 0x0000FF00u, 4), put(62, 0x000000FFu, 4);
    const uint32_t rows[2][2] = {{0xFF0000u, 0xFFFFFFu}, {0x0000FFu, 0x00FF00u}};  // file order: bottom row first
    for (int r = 0; r < 2; ++r)
      for (int x = 0; x < 2; ++x) put(offset + (size_t)r * stride + (size_t)x * (bits / 8), rows[r][x], bits / 8);
    return b;
  };
  // This test has no fixture, so it starts the platform itself and has to shut it down at the end.
  PlatformOptions o;
  o.headless = true;
  platConfigure(o);
  platStart();
  struct Case { std::string bytes; bool reads; };
  std::string truncated = make(24, 2, 0);
  // The lost byte is mere padding of the last row, and still the file counts as incomplete.
  truncated.resize(truncated.size() - 1);
  std::string wide = make(24, 2, 0);
  wide[18] = 0, wide[19] = 0, wide[20] = 1;  // 65536 pixels wide: far past the data
  const Case cases[] = {{make(24, 2, 0), true},  {make(32, 2, 0), true},  {make(32, 2, 3), true},
                        {make(24, -2, 0), true}, {make(16, 2, 0), false}, {make(24, 2, 1), false},
                        {make(24, 0, 0), false}, {truncated, false},      {wide, false}};
  for (const Case& c : cases) {
    int p = platPictureLoadMemory(c.bytes.data(), c.bytes.size());
    // The pointer difference is the case's index, which names the failing entry.
    EXPECT_EQ(p >= 0, c.reads) << &c - cases;
    if (p < 0) continue;
    const uint8_t* px = platPicturePixels(p);
    // The sign of the little-endian height sits in byte 25, so the two bytes between need not be
    // read.
    const bool topDown = (int32_t)((uint8_t)c.bytes[22] | (uint8_t)c.bytes[25] << 24) < 0;
    // Row 0 on screen is the file's last row unless the height is negative.
    const uint32_t first = topDown ? 0xFF0000u : 0x0000FFu;
    EXPECT_EQ((uint32_t)px[2] << 16 | px[1] << 8 | px[0], first) << &c - cases;
    // The 32-bit cases store 0 in the fourth byte, so this shows that it is not taken as
    // transparency.
    EXPECT_EQ(px[3], 255) << "opaque";
    platPictureFree(p);
  }
  platShutdown();
}
