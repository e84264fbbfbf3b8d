// Graphic names: solid colours, variant groups, and the caches' bookkeeping.
#include <gtest/gtest.h>

#include <cstdio>

#include "archive/archive_format.h"
#include "archive/archives.h"
#include "base/variables.h"
#include "graphics/image_cache.h"
#include "picture_encoder.h"
#include "platform/automation.h"
#include "platform/platform.h"
#include "support/test_support.h"

TEST(ColourName, DigitsAreSixteenthsAndOthersFull) {
  struct Case { const char* name; bool colour; int r, g, b, a; };
  // An upper-case digit counts times 16, so F is 240 and A is 160, while lower-case f gives the
  // full 255. A fourth digit is the alpha, 8 giving 128; without it the colour is opaque. Three or
  // four characters must follow the S, which is why S00 and S00000 are refused.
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
  // Keys and alternatives are paired by index, and group i is steered by system variable 700 + i.
  // The selection counts from 1, with 0 for none: S700 = 2 picks "_B" for AKI.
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
  // Even a lookup that finds nothing has taken over the new tone by the time it returns.
  EXPECT_EQ(loadPicture("NOPE"), -1);
  EXPECT_EQ(gPictureCache.tone, 0x01808080) << "the tone state follows S15";
  resetImageCaches();
}

namespace {

// A game folder whose graphics archive holds pictures P00..P59; the width of picture n is n + 1.
struct CachedPictures : ::testing::Test {
  TempDir game;
  void SetUp() override {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platSetGameFolder(game.path);
    // Tone and negative are read from system variables, so values left by an earlier test would
    // change the pixels and the caching.
    clearAllVariables();
    resetImageCaches();
    std::vector<ArchiveInput> inputs;
    for (int n = 0; n < 60; ++n) {
      // Two rows of n + 1 pixels at four bytes each. The differing widths let a test tell from the
      // size which picture it got.
      std::vector<uint8_t> pixels((size_t)(n + 1) * 2 * 4, 0), out;
      for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 30;  // blue 30, green 60, red 90
        pixels[i + 1] = 60;
        pixels[i + 2] = 90;
        pixels[i + 3] = 200;
      }
      EXPECT_EQ(encodePicture(pixels.data(), n + 1, 2, &out), 0);
      ArchiveInput in;
      char name[16];
      std::snprintf(name, sizeof name, "P%02d", n);
      in.name = name;
      in.data.assign(out.begin(), out.end());
      inputs.push_back(in);
    }
    std::string bytes, error;
    ASSERT_EQ(writeArchive(ARCHIVE_GRAPHICS, inputs, bytes, error), 0) << error;
    writeFile(game.file("zl_gra.zlt"), bytes);
    writeFile(game.file("zl_scr.zlt"), std::string());
    std::string scripts;
    // A script archive without entries stands beside the graphics one before the archives are
    // opened.
    ASSERT_EQ(writeArchive(ARCHIVE_SCRIPT, {}, scripts, error), 0) << error;
    writeFile(game.file("zl_scr.zlt"), scripts);
    ASSERT_EQ(openArchives(), 0);
  }
  void TearDown() override {
    // The caches hold picture and texture handles, so they are emptied while the platform is still
    // running.
    resetImageCaches();
    closeArchives();
    platShutdown();
    platSetGameFolder(".");
  }
  // Must format as SetUp does, or the lookups would miss the archive entries.
  static std::string name(int n) {
    char b[16];
    std::snprintf(b, sizeof b, "P%02d", n);
    return b;
  }
};

}  // namespace

TEST_F(CachedPictures, SecondLookupHitsUnlessAToneIsActive) {
  int w = 0, h = 0;
  int first = loadPicture("P04", &w, &h);
  ASSERT_GE(first, 0);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(loadPicture("P04"), first);
  EXPECT_EQ(gPictureCache.count, 1);
  EXPECT_EQ(gPictureCache.used, 0) << "5 x 2 x 4 bytes is under one KiB";

  setSysVar(26, 1);  // negative: every lookup decodes again and stores another copy
  int a = loadPicture("P04");
  int b = loadPicture("P04");
  EXPECT_NE(a, b);
  // P04 was already cached once, so a count of 2 and not 3 shows that switching the negative on
  // dropped the plain copy before the two new ones were stored.
  EXPECT_EQ(gPictureCache.count, 2);
  const uint8_t* px = platPicturePixels(b);
  EXPECT_EQ(px[0], 255 - 30);
  EXPECT_EQ(px[3], 200) << "alpha never changes";
}

TEST_F(CachedPictures, ToneTintsAGreyAndFlushesEverything) {
  loadPicture("P01");
  ASSERT_GE(spriteTexture("P02"), 0);
  // The top byte of S15 is the mode and the lower three are the factors for red, green and blue.
  // In mode 0 the pixel is first made grey, here (30 + 60 + 90) / 3 = 60, and then tinted.
  setSysVar(15, 0x00FFFFFF);  // mode 0, factors 0xFF
  int p = loadPicture("P03");
  EXPECT_EQ(gPictureCache.count, 1) << "the tone change emptied the cache first";
  EXPECT_EQ(gSpriteTextures.slots[0].life, 0) << "and the texture caches";
  const uint8_t* px = platPicturePixels(p);
  EXPECT_EQ(px[0], 59);  // grey 60 x 255 >> 8
  EXPECT_EQ(px[1], 59);
  EXPECT_EQ(px[2], 59);
  // The factors are 0x80 for red and green and 0x40 for blue: blue becomes 30 * 64 >> 8 = 7 and
  // red 90 * 128 >> 8 = 45. The same name must be decoded anew, as the cached copy carries the old
  // tone.
  setSysVar(15, 0x01808040);  // mode 1: each channel times its factor >> 8
  p = loadPicture("P03");
  px = platPicturePixels(p);
  EXPECT_EQ(px[0], 30 * 0x40 >> 8);
  EXPECT_EQ(px[2], 90 * 0x80 >> 8);
}

TEST_F(CachedPictures, RingWrapsAtFiftyWithFortyNineSearchable) {
  int pictures[51];
  // From an empty ring, picture n goes into slot n. The count stops at 49 although 50 slots are
  // filled, so slots 0 to 48 are the ones a lookup searches.
  for (int n = 0; n < 50; ++n) pictures[n] = loadPicture(name(n));
  EXPECT_EQ(gPictureCache.count, 49);
  EXPECT_EQ(gPictureCache.next, 0) << "the 50th filled slot 49 and wrapped";
  EXPECT_EQ(gPictureCache.slots[49].name, "P49");
  pictures[50] = loadPicture(name(50));
  EXPECT_EQ(gPictureCache.slots[0].name, "P50") << "the 51st replaces slot 0";
  // A depth of 0 is how a handle that no longer names a picture shows itself.
  EXPECT_EQ(platPictureDepth(pictures[0]), 0) << "and its old picture is freed";
  EXPECT_EQ(loadPicture(name(48)), pictures[48]);
  int again = loadPicture(name(49));
  EXPECT_NE(again, pictures[49]) << "slot 49 is not searched: decoded again";
  EXPECT_EQ(loadPicture("NOPE"), -1);
}

TEST_F(CachedPictures, TextureCachesAgeAndReplace) {
  // The lookup returns a slot index, not a texture; the texture is read from the slot.
  int s = spriteTexture("P01");
  ASSERT_GE(s, 0);
  EXPECT_EQ(gSpriteTextures.slots[s].life, 10);
  // Each lookup takes one life from the other slots and sets its own to 10. P01 falls to 9 here,
  // and when it is asked for again P02 falls to 9 in turn.
  int t = spriteTexture("P02");
  EXPECT_EQ(gSpriteTextures.slots[s].life, 9);
  EXPECT_EQ(spriteTexture("P01"), s) << "a hit refreshes its life";
  EXPECT_EQ(gSpriteTextures.slots[s].life, 10);
  EXPECT_EQ(gSpriteTextures.slots[t].life, 9);
  int width = 0;
  platTextureSize(gSpriteTextures.slots[s].texture, &width, nullptr);
  EXPECT_EQ(width, 2);

  // Ten different names leave P00 the oldest, in slot 0. The eleventh makes one texture and
  // releases one, so the total must stand still.
  for (int n = 0; n < 10; ++n) backgroundPartTexture(name(n));
  int textures = platTextureCount();
  backgroundPartTexture(name(10));  // the slot with least life goes, and its texture with it
  EXPECT_EQ(gBackgroundPartTextures.slots[0].name, "P10");
  EXPECT_EQ(platTextureCount(), textures) << "the replaced slot released its texture";

  // Parts live 39 lookups: 38 later lookups leave life 1, the 39th frees the slot.
  int first = partTexture("P05");
  // The names run over P20 to P39 and then repeat, never touching P05, which would refresh it.
  // Hits age the other slots just as misses do: 39 - 38 = 1.
  for (int n = 0; n < 38; ++n) partTexture(name(20 + n % 20));
  EXPECT_EQ(gPartTextures.slots[first].life, 1);
  EXPECT_EQ(gPartTextures.slots[first].name, "P05");
  partTexture("P21");
  // Every slot is searched, since the freed one may already hold another name.
  for (const TextureSlot& slot : gPartTextures.slots) EXPECT_NE(slot.name, "P05");
  EXPECT_EQ(partTexture(""), -1);
  // An ordinary lookup takes one life from each slot; the call above ended them all at once.
  for (const TextureSlot& slot : gPartTextures.slots) EXPECT_EQ(slot.life, 0);
}
