// The configuration reader on files made by zoltkit config build.
#include <gtest/gtest.h>

#include "base/config.h"
#include "base/variables.h"
#include "kit/kit_test_util.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Builds a _CONFIG.ZLT from ini text into the folder and reads it as the engine does.
void readIni(const TempDir& dir, const std::string& ini) {
  // A failed ASSERT leaves this helper but not the test that called it. The variables are cleared
  // before reading because the reader puts settings into them, and values from an earlier read
  // could hide one that was not set.
  writeFile(dir.file("game.ini"), ini);
  ASSERT_EQ(runKit({"config", "build", dir.file("game.ini"), dir.file("_CONFIG.ZLT")}).status, 0);
  clearAllVariables();
  ASSERT_EQ(readConfiguration(dir.path), 0);
}

}  // namespace

TEST(Config, ScreenSizeCodeAndPercentPositions) {
  TempDir dir;
  isolateProcess(dir);
  struct Case { const char* ini; int w, h, pos1; };
  // Code 3 has a fixed size and ignores the given 320 x 200, while code 7 takes it. In percent the
  // second position becomes 50 * 800 / 100 = 400; without the switch the 50 stays as it is.
  const Case cases[] = {
      {"screenSizeCode = 3\nscreenWidth = 320\nscreenHeight = 200\n", 1280, 720, 0},
      {"screenSizeCode = 7\nscreenWidth = 320\nscreenHeight = 200\n", 320, 200, 0},
      {"screenSizeCode = 1\npositionsInPercent = 1\nstandingPosition = 10, 50\n", 800, 600, 400},
      {"screenSizeCode = 1\nstandingPosition = 10, 50\n", 800, 600, 50},
  };
  for (const Case& c : cases) {
    readIni(dir, c.ini);
    EXPECT_EQ(gConfig.screenWidth, c.w) << c.ini;
    EXPECT_EQ(gConfig.screenHeight, c.h) << c.ini;
    EXPECT_EQ(gConfig.standingPositions[1], c.pos1) << c.ini;
  }
}

TEST(Config, TextsPartsValuesAndSettingsKey) {
  TempDir dir;
  isolateProcess(dir);
  readIni(dir,
          "gameName = ABCDEFGHIJKLMNOPQRSTUVWXYZ012345ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\n"  // exactly 64
          "gameTitle = タイトル\n"
          "part.0 = 10, 20, 30, 40\npart.1 = 10, 0, 30, 40\npart.237 = 5, 0, 0, 0\n"
          "saveCloseButton = 1, 2, 3, 4\nspriteBaseLine = 50\nscreenSizeCode = 0\nfontSize = 20\n"
          "defaultTextSpeed = 0\ndefaultAutoSpeed = 9\nvoiceVolume.3 = 0\nvoiceVolume.4 = 7\n");
  EXPECT_EQ(gConfig.gameName.size(), 64u) << "a full-width text without a zero byte is cut at its width";
  EXPECT_EQ(gConfig.registryKey, gConfig.gameName) << "an empty key is the game's name";
  EXPECT_EQ(gConfig.registrySection, platUtf8ToCp932("タイトル")) << "an empty section is the title";
  EXPECT_TRUE(gConfig.parts[0].present);
  EXPECT_EQ(gConfig.parts[0].height, 40);
  // Two rules of presence meet here: part.1 = 10, 0, 30, 40 is absent for its single 0, yet
  // part.237 = 5, 0, 0, 0 is present because its first number alone counts.
  EXPECT_FALSE(gConfig.parts[1].present) << "one number 0";
  EXPECT_TRUE(gConfig.parts[237].present) << "present when x is non-zero";
  // The four numbers of saveCloseButton fill values 132 to 135 in order.
  EXPECT_EQ(gConfig.values[132], 1);
  EXPECT_EQ(gConfig.values[135], 4);
  // 50 percent of the 480 lines that screen size code 0 gives.
  EXPECT_EQ(gConfig.values[206], 240) << "a percentage of the screen height";
  EXPECT_EQ(gConfig.values[178], 2) << "no columns given: two";
  EXPECT_EQ(settingVar(58), 100) << "text speed 0 reads as 100";
  EXPECT_EQ(settingVar(69), 9);
  // A stored 0 reads as 256, while a number such as 7 passes unchanged.
  EXPECT_EQ(gConfig.voiceVolumes[3], 256);
  EXPECT_EQ(gConfig.voiceVolumes[4], 7);

  // The user settings live under the game's name and title.
  std::string key = "Software\\" + gConfig.gameName;
  // Texts are stored in CP932, the encoding the configuration keeps its names in. NAME2 counts
  // from 1 and so lands in names[1].
  platSettingsSetText(key, gConfig.registrySection, "NAME2", platUtf8ToCp932("ナナ"));
  platSettingsSetInt(key, gConfig.registrySection, "FONT_ADJ", 4);
  platSettingsSetText(key, gConfig.registrySection, "CFG_SCR", "not a number");
  platSettingsSetInt(key, gConfig.registrySection, "MOVIE_TYPE", 2);
  // The same file is read again, so the differences below come from the player's settings: the
  // font size is now 20 + 4 = 24.
  ASSERT_EQ(readConfiguration(dir.path), 0);
  EXPECT_EQ(settingVar(52), 2) << "the movie setting reaches G52";
  EXPECT_TRUE(gConfig.namesChanged);
  EXPECT_EQ(gConfig.names[1], platUtf8ToCp932("ナナ"));
  EXPECT_EQ(gConfig.fontSize, 24);
  EXPECT_EQ(gConfig.screenModeSetting, 0) << "a value that is no number reads as its default";
}

TEST(Config, ShortLongAndRandomFilesReadSafely) {
  TempDir dir;
  isolateProcess(dir);
  // A file of five bytes is no error. The fields it does not reach read as zero, which gives the
  // screen width of 640.
  writeFile(dir.file("_CONFIG.ZLT"), std::string("Short", 5));
  ASSERT_EQ(readConfiguration(dir.path), 0);
  EXPECT_EQ(gConfig.gameName, "Short");
  EXPECT_EQ(gConfig.screenWidth, 640);
  std::string noise(6000, '\0');
  uint32_t x = 12345;
  // Unsigned arithmetic wraps in a defined way, so a fixed start gives the same noise in every
  // run. The top byte is taken because the low bits of such a generator repeat after a short
  // cycle.
  for (char& ch : noise) ch = (char)((x = x * 1103515245u + 12345u) >> 24);
  writeFile(dir.file("_CONFIG.ZLT"), noise);
  EXPECT_EQ(readConfiguration(dir.path), 0);
  // The contents are arbitrary, so no exact width can be expected, only one that is usable.
  EXPECT_GT(gConfig.screenWidth, 0);
  // A folder that does not exist gives 1, unlike the short file above.
  EXPECT_EQ(readConfiguration(dir.file("missing")), 1);
}

TEST(Config, SizesAndCountsStayWithinWhatTheLayoutCanUse) {
  TempDir dir;
  isolateProcess(dir);
  // Each number lies outside its range on one side or the other, to show that it is cut to the
  // nearest limit and not dropped. The font size of 24 is the base for the cases further down.
  readIni(dir,
          "screenSizeCode = 1\nfontSize = 24\nsaveColumns = 255\nsaveRows = 200\nsavePageCount = 255\n"
          "saveThumbWidth = 30000\nsaveThumbHeight = -4\nvalue.86 = 200\nrubySize = 250\n"
          "value.19 = 30000\nvalue.25 = -300\n");
  EXPECT_EQ(gConfig.values[178], 16) << "slot columns";
  EXPECT_EQ(gConfig.values[179], 16) << "slot rows";
  EXPECT_EQ(gConfig.values[180], 100) << "pages";
  // This limit follows the screen: code 1 is 800 wide, so 30000 becomes 800, while the negative
  // height becomes 0.
  EXPECT_EQ(gConfig.values[127], 800) << "a thumbnail at most the screen's width";
  EXPECT_EQ(gConfig.values[128], 0);
  EXPECT_EQ(gConfig.values[86], 64) << "click-icon frames";
  EXPECT_EQ(gConfig.values[19], 256) << "characters per line";
  EXPECT_EQ(gConfig.values[25], 0) << "text area width";
  EXPECT_EQ(gConfig.rubySize, 64);

  // The player's settings: the font keeps a size the layout and the glyph atlas can use.
  std::string key = "Software\\" + gConfig.registryKey, section = gConfig.registrySection;
  struct Case { int adjust, size, yAdjust, yWant, fsX, fsXWant, screenMode, modeWant; };
  // The size is 24 plus the adjustment, kept within 8 to 64: 24 + 4 = 28, while 24 - 20 = 4
  // becomes 8. FS_X is cut to 0 or 16384 in the same way, but a screen mode of 7 or -1 falls back
  // to 0 and not to the nearest mode.
  const Case cases[] = {
      {4, 28, 3, 3, 1920, 1920, 2, 2},
      {100000, 64, 500, 32, -5, 0, 7, 0},
      {-100000, 8, -500, -32, 99999, 16384, -1, 0},
      {-20, 8, 0, 0, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    // All four settings are written in every round, so nothing from the row before remains when
    // the configuration is read.
    platSettingsSetInt(key, section, "FONT_ADJ", c.adjust);
    platSettingsSetInt(key, section, "FONT_Y_ADJ", c.yAdjust);
    platSettingsSetInt(key, section, "FS_X", c.fsX);
    platSettingsSetInt(key, section, "CFG_SCR", c.screenMode);
    ASSERT_EQ(readConfiguration(dir.path), 0);
    EXPECT_EQ(gConfig.fontSize, c.size) << "FONT_ADJ " << c.adjust;
    // The adjustment is worked out again from the limited size: 100000 ends as 64 - 24 = 40 and
    // -100000 as 8 - 24 = -16.
    EXPECT_EQ(gConfig.fontAdjust, c.size - 24) << "what the size adds, as written back";
    EXPECT_EQ(gConfig.fontYAdjust, c.yWant) << c.yAdjust;
    EXPECT_EQ(gConfig.fullScreenWidth, c.fsXWant) << c.fsX;
    EXPECT_EQ(gConfig.screenModeSetting, c.modeWant) << c.screenMode;
  }

  // A screen larger than the layout can use falls back to the smallest.
  readIni(dir, "screenSizeCode = 7\nscreenWidth = 8000\nscreenHeight = 8000\n");
  // The width is not cut to a limit; the whole size is replaced by 640 x 480.
  EXPECT_EQ(gConfig.screenWidth, 640);
  EXPECT_EQ(gConfig.screenHeight, 480);
}
