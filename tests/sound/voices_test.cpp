// Voice lookup: filters, per-name factors, the archive order, the second-archive drop and the
// voice rate setting.
#include "sound_rig.h"

namespace {

// A named alias of the rig, so the tests that play voices start with fresh folders, archives and a
// running mixer. The VoiceLookup tests only set globals and call the lookup functions, so they go
// without it.
struct Voices : SoundRig {};

}  // namespace

// Bit n of variable 45 switches on filter row n: 1 for ABC in row 0, 8 for ZZ in row 3.
TEST(VoiceLookup, FiltersMatchAnywhereOrOnlyAtTheStart) {
  clearAllVariables();
  gVoices = VoiceLookup();
  gVoices.filters[0].name = "ABC";
  gVoices.filters[3].name = "ZZ";
  struct Case {
    int match, bits;
    const char* voice;
    bool filtered;
  } cases[] = {
      {0, 1, "XABC01", true}, {1, 1, "XABC01", false}, {1, 1, "ABC01", true},
      {0, 0, "ABC01", false}, {0, 8, "ZZ1", true},      {0, 1, "abc01", false},  // case kept
      {0, ~0, "Q01", false},  // empty rows match nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.voice);
    gVoices.filterMatch = c.match;
    setSettingVar(45, c.bits);
    EXPECT_EQ(voiceFiltered(c.voice), c.filtered);
  }
}

// Names in the raw config lie 12 bytes apart, and entry n pairs with voiceVolumes[n] and variable
// 10 + n. MIO gives 128 * 102 / 255 = 51 in whole numbers. BOB sits in row 6, yet the 5 in its
// entry leads to variable 15, so it gets 77 and not 9.
TEST(VoiceLookup, FactorsComeFromCharactersThenFilterRows) {
  clearAllVariables();
  gConfig = GameConfig();
  gVoices = VoiceLookup();
  std::memcpy(gConfig.raw + 1024, "AYA", 3);
  std::memcpy(gConfig.raw + 1036, "MIO", 3);
  gConfig.voiceVolumes[0] = 256;
  gConfig.voiceVolumes[1] = 128;
  setSettingVar(10, 255);
  setSettingVar(11, 102);
  gVoices.filters[5] = {"KEN", 2, 0, 0};
  gVoices.filters[6] = {"BOB", -1, 5, 0};
  setSettingVar(15, 77);
  setSettingVar(16, 9);
  struct Case {
    const char* voice;
    int factor;
  } cases[] = {{"aya_001", 256}, {"MIO_001", 128 * 102 / 255}, {"KEN01", 77}, {"BOB01", 77}, {"NOBODY", 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.voice);
    EXPECT_EQ(voiceFactor(c.voice), c.factor);
  }
  // MIO's own name, volume and variable stay as they were.
  std::memcpy(gConfig.raw + 1024, "\0\0\0\0", 4);
  EXPECT_EQ(voiceFactor("MIO_001"), 256) << "the character list ends at the first empty name";
}

// The three points fit 255 less half the setting in whole numbers, over 255: 255 / 2 = 127 leaves
// 128.
TEST(VoiceLookup, RateFactor) {
  EXPECT_EQ(voiceRateFactor(0), 1.0);
  EXPECT_EQ(voiceRateFactor(255), 128 / 255.0);
  EXPECT_EQ(voiceRateFactor(100), 205 / 255.0);
}

// The lengths tell which V9 was found: at 720 ms the half-second copy in zl_cv would have ended.
// The empty archives are written after SetUp opened the folder, hence the second reset().
TEST_F(Voices, TheHighestArchiveWinsAndTheSecondIsDroppedWithG59) {
  copyFixture("tone_stereo_22k.ogg", "zl_cv3/V9.ogg");  // 1 s
  copyFixture("voice_1k.ogg", "zl_cv/V9.ogg");          // 0.5 s
  copyFixture("voice_1k.ogg", "zl_cv2/ONLY2.ogg");
  writeFile(game + "/zl_cv2.zlt", "");
  writeFile(game + "/zl_cv3.zlt", "");
  reset();
  frames(1);
  ASSERT_EQ(playVoice("V9"), 0);
  frames(45);  // 720 ms
  EXPECT_TRUE(voicePlaying()) << "the one-second voice of the third archive";
  setSettingVar(59, 1);
  MessageCapture messages;
  EXPECT_EQ(playVoice("ONLY2"), 1);
  EXPECT_EQ(messages.take(), "") << "dropped silently";
  EXPECT_EQ(gSound.voice, -1);
  EXPECT_TRUE(gVoices.skipped);
  setSettingVar(59, 0);
  EXPECT_EQ(playVoice("ONLY2"), 0);
  EXPECT_FALSE(gVoices.skipped);
}

// At 128/255 of the normal rate 500 ms lasts about 996 ms, so the slowed voice still plays at 704
// ms and has ended by 1024 ms.
TEST_F(Voices, TheVoiceRateSettingSlowsVoicesOnly) {
  frames(1);
  for (int setting : {0, 255}) {
    SCOPED_TRACE(setting);
    setSettingVar(43, setting);
    ASSERT_EQ(playVoice("V001"), 0);  // 500 ms at the normal rate
    frames(44);                       // 704 ms
    EXPECT_EQ(voicePlaying(), setting == 255);
    frames(20);
    EXPECT_FALSE(voicePlaying());
  }
  playSe("HIT");  // effects reset the factor to 1.0
  frames(44);
  EXPECT_FALSE(sePlaying());
}

// A skipped voice returns 1, a refused name -1 and a started voice 0. Each setting is cleared
// before the next check, so one cause is tested at a time.
TEST_F(Voices, FilteredAndMutedVoicesAreSkipped) {
  frames(1);
  gVoices.filters[0].name = "V0";
  setSettingVar(45, 1);
  EXPECT_EQ(playVoice("V001"), 1);
  setSettingVar(45, 0);
  setSettingVar(96, 1);
  EXPECT_EQ(playVoice("V001"), 1);
  setSettingVar(96, 0);
  EXPECT_EQ(playVoice(""), 1);
  EXPECT_EQ(playVoice("..\\zl_se\\HIT"), -1) << "names stay inside the voice folders";
  EXPECT_EQ(playVoice("V001"), 0);
}
