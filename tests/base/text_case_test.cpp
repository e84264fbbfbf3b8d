// Letter case of Shift-JIS text: only single-byte Latin letters fold.
#include <gtest/gtest.h>

#include "base/text_case.h"

TEST(TextCase, UpperCasingLeavesSecondBytesAlone) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"abcXYZ_09", "ABCXYZ_09"},
      {"\x83\x69", "\x83\x69"},                          // ナ: a byte-wise fold would give オ (83 49)
      {"\x83\x69\x83\x69", "\x83\x69\x83\x69"},          // ナナ
      {"\x83\x5c\x83\x69\x83\x5e" "01", "\x83\x5c\x83\x69\x83\x5e" "01"},  // ソナタ01
      {"a\x83\x78z", "A\x83\x78Z"},                      // ベ between Latin letters
      {"\xe0\x61" "b", "\xe0\x61" "B"},                  // lead byte from the upper range
      {"\xb1" "a", "\xb1" "A"},                          // half-width katakana is one byte
      {"x\x83", "X\x83"},                                // a lead byte cut off at the end
  };
  for (const Case& c : cases) EXPECT_EQ(upperCaseText(c.in), c.out) << c.in;
}

TEST(TextCase, ComparisonIgnoresOnlyLatinCase) {
  EXPECT_TRUE(sameTextIgnoringCase("Start", "START"));
  EXPECT_TRUE(sameTextIgnoringCase("\x83\x89\x83\x78\x83\x8b" "a", "\x83\x89\x83\x78\x83\x8b" "A"));  // ラベルa
  EXPECT_FALSE(sameTextIgnoringCase("\x83\x69\x83\x69", "\x83\x49\x83\x49"));  // ナナ vs オオ
  EXPECT_FALSE(sameTextIgnoringCase("AB", "ABC"));
  EXPECT_LT(compareTextIgnoringCase("abc", "ABD"), 0);
  EXPECT_GT(compareTextIgnoringCase("abcd", "ABC"), 0);
  EXPECT_EQ(compareTextIgnoringCase("", ""), 0);
}
