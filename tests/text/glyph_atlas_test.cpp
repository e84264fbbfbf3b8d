// The glyph atlas: slot numbering, the outline filter, glyph placement and "_FONTSET.ZLT".
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/automation.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "text/glyph_atlas.h"

namespace {

const char* const kKey = "Software\\AtlasTest";
const char* const kSection = "Game";

const uint8_t* slotPlanes(int code) {
  return gGlyphs.slots.data() + (size_t)glyphSlot(code) * gGlyphs.slotSize;
}

int planeSum(const uint8_t* plane, size_t n) {
  int s = 0;
  for (size_t i = 0; i < n; ++i) s += plane[i];
  return s;
}

struct Rows { int first, last; };

// First and last row of plane A holding ink, -1 when none.
Rows inkRows(const uint8_t* planes, int w, int h) {
  int first = -1, last = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (planes[y * w + x]) {
        if (first < 0) first = y;
        last = y;
      }
  return {first, last};
}

std::vector<std::string> folderEntries(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

FontSettings font(const char* name, int size) {
  FontSettings f;
  f.name = name;
  f.size = size;
  return f;
}

TEST(GlyphSlots, NumberingAsTable) {
  struct Case { int code, slot; };
  const Case cases[] = {
      {32, 0}, {'A', 33}, {126, 94}, {127, 95}, {161, 129}, {223, 191},
      {0x8140, 192}, {0x817F, 192 + 63}, {0x81FC, 192 + 188}, {0x8240, 192 + 189},
      {0x829F, 192 + 189 + 95}, {0x9FFC, 192 + 30 * 189 + 188},
      {0xE040, 192 + 31 * 189}, {0xEFFC, 192 + 46 * 189 + 188},
      {31, -1}, {0, -1}, {224, -1}, {255, -1}, {0x813F, -1}, {0x81FD, -1}, {0x8040, -1},
      {0xA040, -1}, {0xDF40, -1}, {0xF040, -1}, {0xFC40, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(glyphSlot(c.code), c.slot) << std::hex << c.code;
  EXPECT_LT(glyphSlot(0xEFFC), kGlyphSlotCount);
}

TEST(GlyphSlots, CharactersOfACp932Text) {
  std::string text = "A\x82\xa0\x81";  // A, あ, then a lone lead byte at the end
  int code = 0;
  EXPECT_EQ(nextCharacter(text, 0, &code), 1);
  EXPECT_EQ(code, 'A');
  EXPECT_EQ(nextCharacter(text, 1, &code), 2);
  EXPECT_EQ(code, 0x82A0);
  EXPECT_EQ(nextCharacter(text, 3, &code), 1);
  EXPECT_EQ(code, 0x81);
  EXPECT_EQ(nextCharacter(text, 4, &code), 0);
}

TEST(OutlineFilter, HandComputedValues) {
  // 5 x 5, one pixel of 200 in the middle: the weights are 2 (centre), 1 (sides), 1/2 (corners).
  uint8_t src[25] = {}, dst[25];
  src[12] = 200;
  std::memset(dst, 7, sizeof dst);
  outlineFilter(src, dst, 5, 5, 512);
  EXPECT_EQ(dst[12], 100);  // 512 * 400 >> 11
  EXPECT_EQ(dst[7], 50);    // a side: 512 * 200 >> 11
  EXPECT_EQ(dst[6], 25);    // a corner: 512 * (200 / 2) >> 11
  EXPECT_EQ(dst[18], 25);
  for (int i : {0, 2, 4, 10, 14, 20, 22, 24}) EXPECT_EQ(dst[i], 7) << i;  // the border is not written

  // Halves are integer divisions: a 3 x 3 of ones gives S = 0 + 2 + 0 (corners 1 / 2 = 0).
  uint8_t ones[9] = {1, 0, 1, 0, 1, 0, 1, 0, 1}, out[9] = {};
  outlineFilter(ones, out, 3, 3, 512);
  EXPECT_EQ(out[4], 0);
  // S = 4 x (255 / 2) + 4 x 255 + 2 x 255 = 2038: 384 x 2038 passes 0x80000, so 255.
  uint8_t full[9], sat[9] = {};
  std::memset(full, 255, sizeof full);
  outlineFilter(full, sat, 3, 3, 384);
  EXPECT_EQ(sat[4], 255);
  // S = 2 x 100 = 200 at k 384: 76800 >> 11 = 37.
  uint8_t dot[9] = {0, 0, 0, 0, 100, 0, 0, 0, 0};
  outlineFilter(dot, sat, 3, 3, 384);
  EXPECT_EQ(sat[4], 37);
}

TEST(OutlineFilter, FourPassesSpreadFourPixelsAndKeepTheBorderClear) {
  const int w = 13, h = 13;
  std::vector<uint8_t> planes(w * h * 2, 0);
  planes[6 * w + 6] = 255;
  makeOutlinePlane(planes.data(), w, h);
  const uint8_t* b = planes.data() + w * h;
  EXPECT_GT(b[6 * w + 6], 0);
  EXPECT_GT(b[6 * w + 2], 0);   // four pixels away: each pass reaches one further
  EXPECT_GT(b[4 * w + 4], 0);
  EXPECT_EQ(b[6 * w + 1], 0);   // five away
  EXPECT_EQ(planeSum(planes.data(), w * h), 255);  // plane A is left as it was
  for (int i = 0; i < w; ++i) {
    EXPECT_EQ(b[i], 0);
    EXPECT_EQ(b[(h - 1) * w + i], 0);
    EXPECT_EQ(b[i * w], 0);
    EXPECT_EQ(b[i * w + w - 1], 0);
  }
}


// The filter as first written: every interior pixel of every pass, one at a time. The atlas's
// faster passes must give these bytes exactly.
void referenceFilter(const uint8_t* src, uint8_t* dst, int w, int h, int k) {
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      auto at = [&](int dx, int dy) { return (int)src[(y + dy) * w + x + dx]; };
      int s = at(-1, -1) / 2 + at(0, -1) + at(1, -1) / 2 + at(-1, 0) + 2 * at(0, 0) + at(1, 0) + at(-1, 1) / 2 +
              at(0, 1) + at(1, 1) / 2;
      int v = k * s;
      dst[y * w + x] = v >= 0x80000 ? 255 : (uint8_t)std::min(255, v >> 11);
    }
}

std::vector<uint8_t> referenceOutline(const uint8_t* planeA, int w, int h) {
  size_t n = (size_t)w * h;
  std::vector<uint8_t> t(n, 0), b(n, 0);
  referenceFilter(planeA, t.data(), w, h, 512);
  referenceFilter(t.data(), b.data(), w, h, 384);
  referenceFilter(b.data(), t.data(), w, h, 384);
  referenceFilter(t.data(), b.data(), w, h, 384);
  return b;
}

TEST(OutlineFilter, SameBytesAsOnePixelAtATime) {
  // Cells of the font sizes in use and odd ones, ink boxes anywhere (against every edge too),
  // sparse and solid ink, and factors the sixteen-wide pass cannot take.
  struct Case { int w, h; };
  const Case cases[] = {{3, 3}, {5, 4}, {17, 9}, {18, 18}, {19, 40}, {28, 38}, {36, 46}, {44, 54}, {73, 31}, {252, 262}};
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (int)(seed >> 16); };
  for (const Case& c : cases)
    for (int trial = 0; trial < 40; ++trial) {
      size_t n = (size_t)c.w * c.h;
      std::vector<uint8_t> planes(2 * n, 0);
      int x0 = next() % c.w, y0 = next() % c.h;
      int x1 = x0 + next() % (c.w - x0 + 1), y1 = y0 + next() % (c.h - y0 + 1);
      if (trial == 0) x0 = y0 = 0, x1 = c.w, y1 = c.h;  // ink up to every border
      int density = trial % 4;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          if (density == 0 || next() % 4 < density) planes[y * c.w + x] = density == 3 ? 255 : (uint8_t)next();
      std::vector<uint8_t> want = referenceOutline(planes.data(), c.w, c.h);
      makeOutlinePlane(planes.data(), c.w, c.h);
      ASSERT_TRUE(std::equal(want.begin(), want.end(), planes.begin() + n)) << c.w << "x" << c.h << " trial " << trial;
      for (int k : {1, 384, 512, 2047, 2048, 5000}) {
        std::vector<uint8_t> a(n, 9), b(n, 9);
        referenceFilter(planes.data(), a.data(), c.w, c.h, k);
        outlineFilter(planes.data(), b.data(), c.w, c.h, k);
        ASSERT_TRUE(a == b) << c.w << "x" << c.h << " k " << k;
      }
    }
}

TEST(FontChoice, DefaultNameAndStoredSettings) {
  const std::vector<std::string> none, withMeiryo = {kFontMeiryo, "X"};
  struct Case { int choice; bool allow; const std::vector<std::string>* installed; const char* name; };
  const Case cases[] = {
      {0, false, &none, kFontMincho}, {1, false, &none, kFontGothic},
      {0, true, &none, kFontMincho},  {1, true, &withMeiryo, kFontMeiryo},
      {1, false, &withMeiryo, kFontGothic},
  };
  for (const Case& c : cases) EXPECT_EQ(defaultFontName(c.choice, c.allow, *c.installed), c.name);
  EXPECT_EQ(std::string(kFontMincho), platUtf8ToCp932("ＭＳ 明朝"));
  EXPECT_EQ(std::string(kFontGothic), platUtf8ToCp932("ＭＳ ゴシック"));
  EXPECT_EQ(std::string(kFontMeiryo), platUtf8ToCp932("メイリオ"));

  TempDir dir;
  isolateProcess(dir);
  FontSettings f = readFontSettings(kKey, kSection, 20, kFontMincho);
  EXPECT_EQ(f.name, kFontMincho);
  EXPECT_EQ(f.size, 20);
  platSettingsSetText(kKey, kSection, "FONT_NAME", platUtf8ToCp932("IPA明朝"));
  platSettingsSetInt(kKey, kSection, "FONT_ADJ", -2);
  platSettingsSetInt(kKey, kSection, "FONT_BOLD", 1);
  platSettingsSetInt(kKey, kSection, "FONT_Y_ADJ", 3);
  platSettingsSetInt(kKey, kSection, "FONT_PRIMITIVE", 1);
  f = readFontSettings(kKey, kSection, 20, kFontMincho);
  EXPECT_EQ(f.name, platUtf8ToCp932("IPA明朝"));
  EXPECT_EQ(f.size, 18);
  EXPECT_EQ(f.adjust, -2);
  EXPECT_EQ(f.bold, 1);
  EXPECT_EQ(f.yAdjust, 3);
  EXPECT_EQ(f.primitive, 1);
}

// Glyph rendering into single slots (no whole atlas needed).
class GlyphRender : public ::testing::Test {
 protected:
  void TearDown() override { freeGlyphAtlas(); }
};

TEST_F(GlyphRender, PlacementFollowsTheVerticalAdjustment) {
  FontSettings f = font(kFontGothic, 16);
  ASSERT_EQ(setGlyphFont(f), 0);
  EXPECT_EQ(gGlyphs.cellWidth, 28);
  EXPECT_EQ(gGlyphs.cellHeight, 38);
  ASSERT_EQ(renderGlyph(0x82A0, 0), 0);
  auto plain = inkRows(slotPlanes(0x82A0), 28, 38);
  PlatGlyph g;
  platFontRenderGlyph(gGlyphs.fontHandle, 0x82A0, false, g);
  int top = gGlyphs.ascent - g.originY + 6;
  // The first bitmap row may be faint; it is within the bitmap's rows either way.
  EXPECT_GE(plain.first, top);
  EXPECT_LE(plain.last, top + g.height - 1);

  f.yAdjust = 3;
  ASSERT_EQ(setGlyphFont(f), 0);
  ASSERT_EQ(renderGlyph(0x82A0, 0), 0);
  auto raised = inkRows(slotPlanes(0x82A0), 28, 38);
  EXPECT_EQ(raised.first, plain.first - 3);
  EXPECT_EQ(raised.last, plain.last - 3);

  // A large adjustment cannot push the glyph above row 0.
  f.yAdjust = 100;
  ASSERT_EQ(setGlyphFont(f), 0);
  ASSERT_EQ(renderGlyph(0x82A0, 0), 0);
  EXPECT_GE(inkRows(slotPlanes(0x82A0), 28, 38).first, 0);
}

// Every slot of the atlas, as the font renders it: plane B is the first filter's, byte for byte.
TEST_F(GlyphRender, EveryAtlasGlyphHasTheOutlineOfTheFirstFilter) {
  for (const char* name : {kFontGothic, kFontMincho})
    for (int size : {16, 24}) {
      ASSERT_EQ(setGlyphFont(font(name, size)), 0);
      int w = gGlyphs.cellWidth, h = gGlyphs.cellHeight, inked = 0;
      size_t n = (size_t)w * h;
      for (int slot = 0; slot < kGlyphSlotCount; ++slot) {
        // The code of the slot: the numbering's inverse (the slots after lead 0xEF hold none).
        int code = slot < 192 ? slot + 32 : -1;
        if (slot >= 192) {
          int row = (slot - 192) / 189, trail = (slot - 192) % 189 + 64;
          code = (row < 31 ? 129 + row : 193 + row) << 8 | trail;
          if (row > 46) break;
        }
        ASSERT_EQ(glyphSlot(code), slot);
        ASSERT_EQ(renderGlyph(code, 0), 0);
        const uint8_t* p = slotPlanes(code);
        std::vector<uint8_t> want = referenceOutline(p, w, h);
        ASSERT_TRUE(std::equal(want.begin(), want.end(), p + n)) << std::hex << code;
        inked += planeSum(p, n) > 0;
      }
      EXPECT_GT(inked, 6000) << size;  // real glyphs, not blank cells
    }
}

TEST_F(GlyphRender, BrightnessPlaneAndPrimitiveMode) {
  FontSettings f = font(kFontMincho, 20);
  ASSERT_EQ(setGlyphFont(f), 0);
  const size_t n = 32 * 42;
  for (int code : {0x82A0, (int)'A', 0x8142}) {  // あ A 。
    ASSERT_EQ(renderGlyph(code, 0), 0);
    const uint8_t* p = slotPlanes(code);
    EXPECT_GT(planeSum(p, n), 0) << code;
    EXPECT_GT(planeSum(p + n, n), planeSum(p, n)) << code;  // the halo is wider than the core
    for (size_t i = 0; i < n; ++i) ASSERT_TRUE(p[i] == 255 || p[i] % 4 == 0) << (int)p[i];
  }
  for (int code : {0x8140, (int)' '}) {  // 　 and the space stay blank
    ASSERT_EQ(renderGlyph(code, 0), 0);
    EXPECT_EQ(planeSum(slotPlanes(code), n * 2), 0);
  }
  f.primitive = 1;
  ASSERT_EQ(setGlyphFont(f), 0);
  ASSERT_EQ(renderGlyph(0x82A0, 0), 0);
  const uint8_t* p = slotPlanes(0x82A0);
  EXPECT_GT(planeSum(p, n), 0);
  for (size_t i = 0; i < n; ++i) ASSERT_TRUE(p[i] == 0 || p[i] == 255);
  EXPECT_EQ(renderGlyph(0xF040, 0), 1);
}

TEST_F(GlyphRender, SizedModeCell) {
  ASSERT_EQ(setGlyphFont(font(kFontGothic, 16)), 0);
  ASSERT_EQ(renderGlyph(0x82A0, 40), 0);
  EXPECT_EQ(gGlyphs.sizedWidth, 52);
  EXPECT_EQ(gGlyphs.sizedHeight, 60);
  ASSERT_EQ(gGlyphs.sized.size(), 52u * 60 * 2);
  auto rows = inkRows(gGlyphs.sized.data(), 52, 60);
  EXPECT_GT(rows.last - rows.first, 25);  // drawn at 40 pixels, not at the atlas size
  EXPECT_EQ(renderGlyph(0x82A0, 400), 1);  // would not fit the work buffers
  EXPECT_EQ(renderGlyph(0x82A0, -3), 1);
}

TEST_F(GlyphRender, HeartAndPictureCharacters) {
  ASSERT_EQ(setGlyphFont(font(kFontGothic, 20)), 0);
  const int cw = 32, ch = 42;
  gGlyphs.heartPicture = platPictureCreate(64, 64);
  platPictureFill(gGlyphs.heartPicture, 0xFFFFFFFF);
  int half = platPictureCreate(2, 1);  // white left, transparent right
  platPictureFill(half, 0);
  std::memset(platPicturePixels(half), 255, 4);
  gGlyphs.gaiji = {{0x8D87, half}};  // 合

  ASSERT_EQ(renderGlyph(kHeartCode, 0), 0);
  const uint8_t* p = slotPlanes(kHeartCode);
  // The box (CW0 - 8) x (CH0 - 10) at (0, 4), full brightness from a white picture.
  EXPECT_EQ(p[4 * cw + 0], 255);
  EXPECT_EQ(p[(4 + ch - 11) * cw + cw - 9], 255);
  EXPECT_EQ(p[3 * cw + 0], 0);
  EXPECT_EQ(p[4 * cw + cw - 8], 0);
  EXPECT_EQ(p[(4 + ch - 10) * cw], 0);
  EXPECT_GT(planeSum(p + cw * ch, cw * ch), 0);

  ASSERT_EQ(renderGlyph(0x8D87, 0), 0);
  p = slotPlanes(0x8D87);
  EXPECT_EQ(p[10 * cw + 0], 255);
  EXPECT_EQ(p[10 * cw + cw - 9], 0);
  EXPECT_GT(p[10 * cw + 5], 0);

  // With the option off the font's ◆ is drawn.
  platPictureFree(gGlyphs.heartPicture);
  gGlyphs.heartPicture = -1;
  ASSERT_EQ(renderGlyph(kHeartCode, 0), 0);
  EXPECT_EQ(slotPlanes(kHeartCode)[4 * cw], 0);
  platPictureFree(half);
}

// One whole atlas at F = 20, built once for the test binary; every test gets a copy of its file.
class AtlasFile : public ::testing::Test {
 protected:
  static std::string* built;

  static void SetUpTestSuite() {
    TempDir dir;
    isolateProcess(dir);
    platSetGameFolder(dir.path);
    ASSERT_EQ(setGlyphFont(font(kFontGothic, 20)), 0);
    ASSERT_EQ(buildGlyphAtlas(kKey, kSection), 0);
    ASSERT_EQ(glyphAtlasWritten(), 0);
    built = new std::string(readFile(dir.file(kAtlasFile)));
    freeGlyphAtlas();
  }
  static void TearDownTestSuite() {
    delete built;
    built = nullptr;
  }

  TempDir dir;
  void SetUp() override {
    isolateProcess(dir);
    platSetGameFolder(dir.path);
  }
  void TearDown() override { freeGlyphAtlas(); }
  std::string atlasPath() const { return dir.file(kAtlasFile); }
};
std::string* AtlasFile::built = nullptr;

TEST_F(AtlasFile, LayoutForSize20) {
  const std::string& f = *built;
  ASSERT_EQ(f.size(), 128u + 9264u * 2688u);
  EXPECT_EQ((uint8_t)f[0], 32);
  EXPECT_EQ((uint8_t)f[1], 42);
  EXPECT_EQ(f.substr(2, std::strlen(kFontGothic)), kFontGothic);
  EXPECT_EQ(f.substr(2 + std::strlen(kFontGothic), 126 - std::strlen(kFontGothic)),
            std::string(126 - std::strlen(kFontGothic), '\0'));
  auto slotInk = [&](int code) {
    const char* s = f.data() + 128 + (size_t)glyphSlot(code) * 2688;
    int a = 0, b = 0;
    for (int i = 0; i < 1344; ++i) a += (uint8_t)s[i], b += (uint8_t)s[1344 + i];
    return std::make_pair(a, b);
  };
  EXPECT_GT(slotInk(0x82A0).first, 0);   // あ
  EXPECT_GT(slotInk(0x82A0).second, 0);
  EXPECT_GT(slotInk(0x88A2).first, 0);   // 或
  EXPECT_GT(slotInk(0xE040).first, 0);   // 漾, the first code of lead 0xE0
  EXPECT_GT(slotInk(0xB1).first, 0);     // half-width ｱ
  EXPECT_EQ(slotInk(0x8140), std::make_pair(0, 0));  // 　
  EXPECT_EQ(slotInk(' '), std::make_pair(0, 0));
  EXPECT_EQ(slotInk(0x817F), std::make_pair(0, 0));  // no such character
  EXPECT_EQ(slotInk(0x80 + 32), std::make_pair(0, 0));
}

TEST_F(AtlasFile, MatchingFileIsReusedEvenWithAnotherBoldFlag) {
  std::string file = *built;
  size_t probe = 128 + (size_t)glyphSlot(0x82A0) * 2688 + 5;
  file[probe] = 0x5A;  // only a loaded file can hold this byte
  writeFile(atlasPath(), file);
  FontSettings f = font(kFontGothic, 20);
  f.bold = 1;
  f.yAdjust = 2;
  ASSERT_EQ(setGlyphFont(f), 0);
  ASSERT_EQ(loadGlyphAtlas(kKey, kSection), 0);
  EXPECT_EQ(gGlyphs.slots[probe - 128], 0x5A);
  EXPECT_TRUE(readFile(atlasPath()) == file);
  EXPECT_EQ(platSettingsGetText(kKey, kSection, "FONT_NAME", "unset"), "unset");  // no build ran
}

TEST_F(AtlasFile, AnotherSizeNameOrLengthRebuilds) {
  struct Case { const char* name; int size; size_t cut; };
  const Case cases[] = {
      {kFontGothic, 8, 0},                           // another size
      {kFontMincho, 20, 0},                          // another name
      {kFontGothic, 20, 1},                          // a file cut short
  };
  for (const Case& c : cases) {
    std::string file = built->substr(0, built->size() - c.cut);
    writeFile(atlasPath(), file);
    FontSettings f = font(c.name, c.size);
    f.bold = 1;
    f.adjust = -4;
    ASSERT_EQ(setGlyphFont(f), 0);
    ASSERT_EQ(loadGlyphAtlas(kKey, kSection), 0);
    ASSERT_EQ(glyphAtlasWritten(), 0);
    std::string rebuilt = readFile(atlasPath());
    ASSERT_EQ(rebuilt.size(), 128u + 9264u * (c.size + 12) * (c.size + 22) * 2) << c.size;
    EXPECT_EQ((uint8_t)rebuilt[0], c.size + 12);
    EXPECT_EQ((uint8_t)rebuilt[1], c.size + 22);
    EXPECT_EQ(rebuilt.substr(2, std::strlen(c.name)), c.name);
    EXPECT_TRUE(rebuilt.compare(128, std::string::npos, std::string(gGlyphs.slots.begin(), gGlyphs.slots.end())) == 0);
    EXPECT_EQ(platSettingsGetText(kKey, kSection, "FONT_NAME", ""), c.name);
    EXPECT_EQ(platSettingsGetInt(kKey, kSection, "FONT_BOLD", 0), 1);
    EXPECT_EQ(platSettingsGetInt(kKey, kSection, "FONT_ADJ", 0), -4);
    EXPECT_EQ(platSettingsGetInt(kKey, kSection, "FONT_Y_ADJ", 9), 0);
    if (c.cut) {
      EXPECT_FALSE(rebuilt == file);
    }
  }
}

TEST_F(AtlasFile, NameLongerThanTheFieldIsCutAndStillMatches) {
  std::string longName(130, 'N');
  FontSettings f = font(kFontGothic, 8);
  f.name = longName;  // fontconfig falls back to the sans face
  ASSERT_EQ(setGlyphFont(f), 0);
  ASSERT_EQ(buildGlyphAtlas(kKey, kSection), 0);
  ASSERT_EQ(glyphAtlasWritten(), 0);
  std::string file = readFile(atlasPath());
  EXPECT_EQ(file.substr(2, 120), std::string(120, 'N'));
  EXPECT_EQ(file[122], '\0');
  file[200] = 0x33;
  writeFile(atlasPath(), file);
  ASSERT_EQ(loadGlyphAtlas(kKey, kSection), 0);
  EXPECT_EQ(gGlyphs.slots[200 - 128], 0x33);
}

TEST_F(AtlasFile, FailedWriteLeavesNoFileAndKeepsTheAtlas) {
  // A folder in the way of the file makes the final rename fail.
  ASSERT_EQ(::mkdir(atlasPath().c_str(), 0755), 0);
  ASSERT_EQ(setGlyphFont(font(kFontGothic, 8)), 0);
  // The file is named after the build returns: the wait for it says it failed.
  EXPECT_EQ(loadGlyphAtlas(kKey, kSection), 0);
  EXPECT_EQ(glyphAtlasWritten(), 1);
  EXPECT_EQ(glyphAtlasWritten(), 1);  // and says so again
  std::vector<std::string> entries = folderEntries(dir.path);
  for (const std::string& e : entries) EXPECT_TRUE(e == kAtlasFile || e == "run" || e == "settings") << e;
  EXPECT_GT(planeSum(slotPlanes(0x82A0), 20 * 30), 0);
}

TEST_F(AtlasFile, ABuiltFileIsWholeAndAGlyphRenderedLaterStaysOutOfIt) {
  ASSERT_EQ(setGlyphFont(font(kFontGothic, 20)), 0);
  ASSERT_EQ(buildGlyphAtlas(kKey, kSection), 0);
  ASSERT_EQ(glyphAtlasWritten(), 0);
  std::string file = readFile(atlasPath());
  EXPECT_TRUE(file == *built);  // the same bytes as the build of the suite
  for (const std::string& e : folderEntries(dir.path)) EXPECT_TRUE(e == kAtlasFile || e == "run" || e == "settings") << e;
  // A picture character given after the build renders into the slot, not into the file.
  int white = platPictureCreate(8, 8);
  platPictureFill(white, 0xFFFFFFFF);
  gGlyphs.gaiji = {{0x82A0, white}};
  ASSERT_EQ(renderGlyph(0x82A0, 0), 0);
  EXPECT_EQ(slotPlanes(0x82A0)[4 * 32], 255);
  EXPECT_TRUE(readFile(atlasPath()) == file);
  gGlyphs.gaiji.clear();
  platPictureFree(white);
}

TEST_F(AtlasFile, KanaTexturesComeFromTheAtlas) {
  writeFile(atlasPath(), *built);
  ASSERT_EQ(setGlyphFont(font(kFontGothic, 20)), 0);
  ASSERT_EQ(loadGlyphAtlas(kKey, kSection), 0);
  int before = platTextureCount();
  ASSERT_EQ(makeKanaTextures(), 0);
  EXPECT_EQ(platTextureCount(), before + kKanaCount);
  ASSERT_EQ(makeKanaTextures(), 0);  // again after a loss: the old ones are replaced
  EXPECT_EQ(platTextureCount(), before + kKanaCount);
  EXPECT_EQ(kanaTexture(0x829E), -1);
  EXPECT_EQ(kanaTexture(0x82F2), -1);
  EXPECT_GE(kanaTexture(0x82F1), 0);  // ん

  int texture = kanaTexture(0x82A0);
  int w = 0, h = 0;
  ASSERT_EQ(platTextureSize(texture, &w, &h), 0);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 42);
  int picture = platPictureCreate(w, h);
  platSetDrawTarget(picture);
  platDrawTexture(0, 0, texture, false);
  platSetDrawTarget(-1);
  const uint8_t* px = platPicturePixels(picture);
  const uint8_t* planes = slotPlanes(0x82A0);
  for (int i = 0; i < w * h; ++i)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(px[i * 4 + c], planes[i]) << i;
  platPictureFree(picture);
  freeGlyphAtlas();
  EXPECT_EQ(platTextureCount(), before);
}

}  // namespace
