// The layout table of "_CONFIG.ZLT": every field inside the file, every key unique, no two
// fields sharing a byte except where the file itself does.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/config_layout.h"

TEST(ConfigLayout, FieldsFitTheFileAndKeysAreUnique) {
  std::set<std::string> keys;
  // Holds for each byte of the file the index of the field that claimed it, or -1 while it is
  // free. It is filled across all fields, so a clash between any two is found.
  int owner[kConfigFileSize];
  for (int& o : owner) o = -1;
  for (int i = 0; i < kConfigFieldCount; ++i) {
    const ConfigField& f = kConfigFields[i];
    SCOPED_TRACE(f.key);
    ASSERT_GE(f.count, 1);
    // The stride is the distance between elements; if it were smaller than one element's values,
    // neighbours would overlap.
    EXPECT_GE(f.stride, f.values * f.width);
    for (int e = 0; e < f.count; ++e) {
      std::string key = f.key;
      // A negative firstIndex marks a key without a number. Otherwise elements count from
      // firstIndex: with 1 and a count of 3 the keys end in .1, .2 and .3.
      if (f.firstIndex >= 0) key += "." + std::to_string(f.firstIndex + e);
      EXPECT_TRUE(keys.insert(key).second) << key << " twice";
      int element = -1;
      // The search must lead back to the same row and element, which also shows that no earlier
      // row hides this one.
      EXPECT_EQ(findConfigField(f.key, f.firstIndex >= 0 ? f.firstIndex + e : -1, &element), i) << key;
      EXPECT_EQ(element, e);
      for (int v = 0; v < f.values; ++v) {
        int at = configValueOffset(f, e, v);
        ASSERT_GE(at, 0);
        ASSERT_LE(at + f.width, kConfigFileSize) << key;
        for (int b = at; b < at + f.width; ++b) {
          // The loop switch is the low byte of the x of part 275.
          bool shared = b == 1464 && owner[b] >= 0 &&
                        std::string(kConfigFields[owner[b]].key) + f.key == "partloopUsesSeVolume";
          // Joining the two keys fixes their order too: part must own byte 1464 before
          // loopUsesSeVolume claims it.
          EXPECT_TRUE(owner[b] < 0 || shared) << key << " shares byte " << b << " with " << kConfigFields[owner[b]].key;
          owner[b] = i;
        }
      }
    }
  }
  // The offsets the engine's reader already uses.
  struct Case { const char* key; int index; int offset; };
  // Parts 47 and 63 lie 136 bytes apart over 16 indexes, which is no whole stride, so one row
  // cannot hold both. VALUE in capitals checks that case is ignored.
  const Case cases[] = {{"gameTitle", -1, 64}, {"defaultName", 4, 240}, {"musicLoop", 32, 446},
                        {"screenSizeCode", -1, 520}, {"windowSizing", -1, 527}, {"standingPosition", 14, 734},
                        {"part", 47, 1208}, {"part", 63, 1344}, {"volumeFifth", -1, 1549},
                        {"textColour", 7, 1852}, {"disableKeysPage", -1, 1861}, {"filterVolume", 31, 2047},
                        {"VALUE", 84, 626 + 60}};
  for (const Case& c : cases) {
    int element = 0;
    int i = findConfigField(c.key, c.index, &element);
    ASSERT_GE(i, 0) << c.key;
    EXPECT_EQ(configValueOffset(kConfigFields[i], element, 0), c.offset) << c.key << "." << c.index;
  }
  EXPECT_EQ(findConfigField("part", 89, nullptr), -1);
  // A key without a number must not accept index 0 in place of -1.
  EXPECT_EQ(findConfigField("gameName", 0, nullptr), -1);
}

TEST(ConfigLayout, ReadersCutTextsAndSignNumbers) {
  uint8_t raw[kConfigFileSize] = {};
  for (int i = 0; i < 64; ++i) raw[i] = 'a';  // a name of the full width without a zero byte
  // A reader that ran past the width of 64 would pick up this letter.
  raw[64] = 'b';
  raw[557] = 0xFE;
  raw[384] = 0xFF;
  raw[385] = 0xFF;
  EXPECT_EQ(configReadText(raw, 0, 64), std::string(64, 'a'));
  EXPECT_EQ(configReadText(raw, 4090, 16), "");
  // 0xFE is 254 unsigned and 254 - 256 = -2 signed, so the type alone decides how the byte reads.
  EXPECT_EQ(configReadNumber(raw, 557, CONFIG_INT8), -2);
  EXPECT_EQ(configReadNumber(raw, 557, CONFIG_UINT8), 254);
  EXPECT_EQ(configReadNumber(raw, 384, CONFIG_UINT16), 65535);
  EXPECT_EQ(configReadNumber(raw, 384, CONFIG_INT16), -1);
  EXPECT_EQ(configReadNumber(raw, 4094, CONFIG_INT32), 0);
}
