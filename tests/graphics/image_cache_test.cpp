// Graphic names: solid colours, variant groups, and the caches' bookkeeping.
#include <gtest/gtest.h>

#include "graphics/image_cache.h"
#include "platform/platform.h"
#include "script/variables.h"

TEST(ColourName, DigitsAreSixteenthsAndOthersFull) {
  struct Case { const char* name; bool colour; int r, g, b, a; };
  const Case cases[] = {
      {"S00F", true, 0, 0, 240, 255},   {"SFFF8", true, 240, 240, 240, 128},
      {"Sfff", true, 255, 255, 255, 255}, {"S1A2", true, 16, 160, 32, 255},
      {"S00", false, 0, 0, 0, 0},       {"S00000", false, 0, 0, 0, 0},
      {"B00F", false, 0, 0, 0, 0},      {"", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int r = 0, g = 0, b = 0, a = 0;
    EXPECT_EQ(parseColourName(c.name, &r, &g, &b, &a), c.colour) << c.name;
    if (!c.colour) continue;
    EXPECT_EQ(r, c.r) << c.name;
    EXPECT_EQ(g, c.g) << c.name;
    EXPECT_EQ(b, c.b) << c.name;
    EXPECT_EQ(a, c.a) << c.name;
  }
}

TEST(VariantGroups, SelectionReplacesTheFirstAlternativeFound) {
  clearAllVariables();
  gVariantGroups.keys = {"AKI", "YUI"};
  gVariantGroups.alternatives = {{"_A", "_B", "_C"}, {"01", "02"}};
  struct Case { int s700, s701; const char* in; const char* out; };
  const Case cases[] = {
      {0, 0, "aki_a_01", "AKI_A_01"},   // nothing selected: only upper-cased
      {2, 0, "aki_a_01", "AKI_B_01"},   // group AKI, alternative 2
      {3, 0, "AKI_B", "AKI_C"},         // the alternative found is replaced, whichever it was
      {0, 2, "yui01", "YUI02"},
      {2, 2, "akiyui01", "AKIYUI01"},   // the first matching group wins and has no alternative here
      {1, 0, "AKI", "AKI"},             // key present, no alternative: unchanged
      {9, 0, "AKI_A", "AKI_A"},         // no ninth alternative: unchanged
      {1, 0, "", ""},
  };
  for (const Case& c : cases) {
    setSysVar(700, c.s700);
    setSysVar(701, c.s701);
    EXPECT_EQ(rewriteGraphicName(c.in), c.out) << c.in;
  }
  resetImageCaches();
}

TEST(PictureCache, MissingPicturesAndToneChangesKeepTheCachesEmpty) {
  PlatformOptions o;
  o.headless = true;
  platConfigure(o);
  clearAllVariables();
  resetImageCaches();
  EXPECT_EQ(loadPicture("NOPE"), -1);
  EXPECT_EQ(gPictureCache.count, 0);
  EXPECT_EQ(spriteTexture("NOPE"), -1);
  EXPECT_EQ(partTexture("NOPE"), -1);
  EXPECT_EQ(backgroundPartTexture(""), -1);
  setSysVar(15, 0x01808080);
  EXPECT_EQ(loadPicture("NOPE"), -1);
  EXPECT_EQ(gPictureCache.tone, 0x01808080) << "the tone state follows S15";
  resetImageCaches();
}
