// The system save file: layout, checksum, merge and exact writes, damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "base/config.h"
#include "base/data_folder.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "system/save_data.h"

namespace {

// Each test works in a temporary folder that starts without a system file. The game folder is set
// before resetDataFolder(), and TearDown points it back to "." because the temporary one goes away
// with the fixture.
struct SystemFile : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    platSetGameFolder(dir.path);
    resetDataFolder();
    clearAllVariables();
    gConfig = GameConfig();
  }
  void TearDown() override { platSetGameFolder("."); }
  std::string file() { return readFile(dir.file("save/save00.sav")); }
};

}  // namespace

TEST_F(SystemFile, ChecksumOfAbc) {
  // The layout test compares saveChecksum() with itself, so this fixed value is what would reveal
  // a changed algorithm.
  EXPECT_EQ(saveChecksum(reinterpret_cast<const uint8_t*>("abc"), 3), 0xCA6598D0u);
}

TEST_F(SystemFile, LayoutAndRoundTrip) {
  gCommon.readBits[10] = 0x81;
  gCommon.seenBits[3] = 4;
  gCommon.reserved[511] = 9;
  gVars.E[124] = 0x80;
  gVars.G[99] = -2;
  gVars.B[20000] = 7;
  gVars.B[29999] = 8;
  gVars.B[19999] = 5;  // not part of the common data
  ASSERT_EQ(saveSystemFile(), 0);
  std::string f = file();
  ASSERT_EQ(f.size(), (size_t)kSystemFileSize);
  EXPECT_EQ((uint8_t)f[4 + 10], 0x81);
  EXPECT_EQ((uint8_t)f[65540 + 3], 4);
  EXPECT_EQ((uint8_t)f[67588 + 511], 9);
  EXPECT_EQ((uint8_t)f[68100 + 124], 0x80);
  // G starts at 68225 with 4 bytes a value, so G99 lies at 68225 + 4 * 99. The low byte comes
  // first, and that of -2 is 0xFE.
  EXPECT_EQ((uint8_t)f[68225 + 396], 0xFE);
  EXPECT_EQ((uint8_t)f[68629], 7);
  EXPECT_EQ((uint8_t)f[78628], 8);
  uint32_t stored;
  std::memcpy(&stored, &f[68625], 4);
  // The checksum covers all bytes before its own place. B20000 follows directly at 68629.
  EXPECT_EQ(stored, saveChecksum(reinterpret_cast<const uint8_t*>(f.data()), 68625));

  clearAllVariables();
  // Set after clearing and different from the 0 in the file, so the value can survive only if the
  // load leaves it alone.
  setSettingVar(52, 33);
  loadSystemFile();
  EXPECT_EQ(gCommon.readBits[10], 0x81);
  EXPECT_EQ(gVars.G[99], -2);
  EXPECT_EQ(gVars.B[29999], 8);
  EXPECT_EQ(gVars.B[19999], 0);
  EXPECT_EQ(settingVar(52), 33) << "G52 keeps its value";
}

TEST_F(SystemFile, MergeKeepsFlagsOnDiskAndExactWritesClearedOnes) {
  gCommon.readBits[0] = 1;
  saveSystemFile();
  // The flag is now cleared in memory but still set on disk, the case in which the two ways of
  // saving differ.
  gCommon.readBits[0] = 0;
  saveSystemFile();
  EXPECT_EQ((uint8_t)file()[4], 1) << "a merge keeps a flag set on disk";
  saveSystemFileExact();
  EXPECT_EQ((uint8_t)file()[4], 0);
}

TEST_F(SystemFile, ChecksumCoversTheReservedBytesButNotTheByteVariables) {
  gVars.G[0] = 5;
  gVars.B[20000] = 1;
  saveSystemFile();
  std::string f = file();
  f[78000] ^= 0x55;  // inside B20000..B29999
  writeFile(dir.file("save/save00.sav"), f);
  clearAllVariables();
  loadSystemFile();
  EXPECT_EQ(gVars.G[0], 5) << "the byte variables are outside the checksum";

  f[1] ^= 0x01;  // a reserved byte at the start
  writeFile(dir.file("save/save00.sav"), f);
  clearAllVariables();
  // Nonzero values are put in first, so the zeros below prove that a refused file clears them
  // instead of just being skipped.
  gVars.G[0] = 9;
  gVars.B[20000] = 3;
  gCommon.readBits[5] = 1;
  loadSystemFile();
  EXPECT_EQ(gVars.G[0], 0) << "a wrong checksum clears the settings";
  EXPECT_EQ(gVars.B[20000], 0);
  EXPECT_EQ(gCommon.readBits[5], 0);
}

TEST_F(SystemFile, MissingFileGivesTheConfigurationDefaults) {
  gConfig.userDefaults[12] = 0;   // text speed 0 reads as 100
  gConfig.userDefaults[1] = 2;    // right-click action
  gConfig.raw[1544] = 200;        // window opacity
  gVars.B[20000] = 4;
  // The folder has no file yet, so the load fills the settings from the configuration.
  loadSystemFile();
  EXPECT_EQ(settingVar(58), 100);
  EXPECT_EQ(settingVar(66), 2);
  EXPECT_EQ(settingVar(67), 200);
  EXPECT_EQ(gVars.B[20000], 4) << "no file: the byte variables stay";
}
