// Installed fonts through fontconfig and glyphs through FreeType.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/platform.h"

namespace {

// The font calls take family names in CP932, so the UTF-8 literals are converted once here.
const std::string kGothic = platUtf8ToCp932("ＭＳ ゴシック");
const std::string kMincho = platUtf8ToCp932("ＭＳ 明朝");

// Looks for a byte in the CP932 lead ranges. The gap from 0xA0 to 0xDF holds the single-byte
// katakana, which must not count. The cast to uint8_t matters where char is signed: 0x83 would
// otherwise turn into a huge unsigned value and miss both ranges.
bool hasDoubleByte(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) {
    unsigned u = (uint8_t)c;
    return (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC);
  });
}

// Sums the coverage of the glyph, so 0 means blank and a fully covered pixel adds 64.
int ink(const PlatGlyph& g) {
  int n = 0;
  for (uint8_t v : g.levels) n += v;
  return n;
}

TEST(Fonts, ListsTheJapaneseFamiliesWithDoubleByteNames) {
  std::vector<std::string> fonts = platListJapaneseFonts();
  auto listed = [&](const char* utf8) {
    return std::find(fonts.begin(), fonts.end(), platUtf8ToCp932(utf8)) != fonts.end();
  };
  EXPECT_TRUE(listed("IPAゴシック"));
  EXPECT_TRUE(listed("IPA明朝"));
  EXPECT_FALSE(listed("IPAGothic"));  // no double-byte character
  for (const std::string& f : fonts) {
    EXPECT_TRUE(hasDoubleByte(f)) << platCp932ToUtf8(f);
    // On Windows a leading '@' marks the vertical form of a family.
    EXPECT_NE(f[0], '@');
  }
  EXPECT_TRUE(std::is_sorted(fonts.begin(), fonts.end()));
}

TEST(Fonts, DefaultNamesMapToInstalledFaces) {
  EXPECT_TRUE(platFontInstalled(kGothic));
  EXPECT_TRUE(platFontInstalled(kMincho));
  EXPECT_TRUE(platFontInstalled(platUtf8ToCp932("IPAゴシック")));
  // Meiryo counts only when a family of that name is listed, never through a stand-in.
  std::vector<std::string> fonts = platListJapaneseFonts();
  std::string meiryo = platUtf8ToCp932("メイリオ");
  // The expected value is taken from the list, so the test holds with or without Meiryo installed.
  EXPECT_EQ(platFontInstalled(meiryo), std::find(fonts.begin(), fonts.end(), meiryo) != fonts.end());
  EXPECT_FALSE(platFontInstalled("No Such Font Family"));
}

TEST(Fonts, RendersKanaWithInkAndTheIdeographicSpaceWithout) {
  for (const std::string& name : {kGothic, kMincho}) {
    int font = platFontOpen(name, 20, false);
    ASSERT_GE(font, 0);
    EXPECT_GT(platFontAscent(font), 10);
    EXPECT_LE(platFontAscent(font), 20);

    PlatGlyph a;
    ASSERT_EQ(platFontRenderGlyph(font, 0x82A0, false, a), 0);  // あ
    EXPECT_GT(ink(a), 0);
    // Rows are padded to a multiple of four bytes: a width of 18 needs a pitch of at least 20.
    // Step through levels by pitch, not by width.
    EXPECT_EQ(a.pitch % 4, 0);
    EXPECT_GE(a.pitch, a.width);
    EXPECT_EQ(a.levels.size(), (size_t)a.pitch * a.height);
    EXPECT_LE(*std::max_element(a.levels.begin(), a.levels.end()), 64);
    // With the line above, this pins the peak at exactly 64, the top of the scale rather than 255.
    EXPECT_EQ(*std::max_element(a.levels.begin(), a.levels.end()), 64);
    EXPECT_GT(a.originY, 0);
    EXPECT_LE(a.height, 20);

    PlatGlyph space;
    // A blank glyph is still a success, unlike a code that has no character.
    ASSERT_EQ(platFontRenderGlyph(font, 0x8140, false, space), 0);  // 　
    EXPECT_EQ(ink(space), 0);
    PlatGlyph letter;
    ASSERT_EQ(platFontRenderGlyph(font, 'A', false, letter), 0);
    EXPECT_GT(ink(letter), 0);
    platFontClose(font);
  }
}

TEST(Fonts, PrimitiveModeHasTwoLevelsAndBoldHasMoreInk) {
  int regular = platFontOpen(kGothic, 24, false);
  int bold = platFontOpen(kGothic, 24, true);
  ASSERT_GE(regular, 0);
  ASSERT_GE(bold, 0);
  PlatGlyph mono, plain, heavy;
  ASSERT_EQ(platFontRenderGlyph(regular, 0x88A2, true, mono), 0);  // 或
  for (uint8_t v : mono.levels) EXPECT_TRUE(v == 0 || v == 64);
  EXPECT_GT(ink(mono), 0);
  ASSERT_EQ(platFontRenderGlyph(regular, 0x88A2, false, plain), 0);
  ASSERT_EQ(platFontRenderGlyph(bold, 0x88A2, false, heavy), 0);
  // Integer form of "over ten percent more": 1000 for plain asks for more than 1100. Both glyphs
  // share code and size, so the sums compare.
  EXPECT_GT(ink(heavy), ink(plain) * 11 / 10);
  platFontClose(regular);
  platFontClose(bold);
}

TEST(Fonts, BadCodesAndHandlesFailQuietly) {
  int font = platFontOpen(kGothic, 16, false);
  ASSERT_GE(font, 0);
  PlatGlyph g;
  // A bad code on an open font gives 1, while a closed or invalid handle gives -1 below. 0x7F and
  // 0xFF are never second bytes in CP932, and 0x1FFFF does not fit in two bytes.
  for (int code : {0x817F, 0x85FF, 0xFFFF, 0x1FFFF, -5}) EXPECT_EQ(platFontRenderGlyph(font, code, false, g), 1) << code;
  platFontClose(font);
  EXPECT_EQ(platFontRenderGlyph(font, 'A', false, g), -1);
  EXPECT_EQ(platFontRenderGlyph(-1, 'A', false, g), -1);
  EXPECT_EQ(platFontAscent(-1), 0);
  platFontClose(-1);
  // A height of zero is refused when opening, before any glyph is asked for.
  EXPECT_EQ(platFontOpen(kGothic, 0, false), -1);
}

}  // namespace
