// Paths "folder\file" served from the platform ZIP "folder.ZLT" or from the disk folder.
#include <gtest/gtest.h>

#include <string>

#include "archive/archive_format.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Each test gets its own temporary game folder. The folder and the archive extension are settings
// of the whole process, so TearDown puts them back before the next test runs.
struct PlatformPaths : testing::Test {
  TempDir game;
  void SetUp() override { platSetGameFolder(game.path); }
  void TearDown() override {
    platSetArchiveExtension("ZLT");
    platSetGameFolder(".");
  }
};

// Turns a failed read into the text "none", so one table can hold hits and misses; no test file
// may contain that text.
std::string readOrNone(const std::string& path) {
  std::string data;
  return platReadFile(path, data) == 0 ? data : "none";
}

TEST_F(PlatformPaths, ZipBeforeDiskFolder) {
  std::string error;
  const std::string hyou = "\x95\x5c";  // 表: 0x5C as a second byte
  ASSERT_EQ(platZipWrite(game.file("zl_cv.zlt"),
                         {{"v001.ogg", "zip v001"}, {"Sub/V002.ogg", "zip v002"}, {hyou + "01.ogg", "zip hyou"}},
                         error),
            0)
      << error;
  // V001 exists in both places with different text, so the answer shows which one served it. V009
  // exists on disk alone.
  writeFile(game.file("zl_cv/V001.ogg"), "disk v001");
  writeFile(game.file("zl_cv/V009.ogg"), "disk v009");
  // Engine archives are never taken for ZIPs: zl_anim.zlt holds movies, zl_anim\ is a folder.
  std::string movies;
  ASSERT_EQ(writeArchive(ARCHIVE_MOVIE, {{"OP", 0, 0, "engine"}}, movies, error), 0);
  writeFile(game.file("zl_anim.zlt"), movies);
  writeFile(game.file("zl_anim/OP.MPG"), "disk op");
  writeFile(game.file("zl_se.zlt"), "");  // an empty mark: the folder serves
  writeFile(game.file("zl_se/SE01.ogg"), "disk se");
  writeFile(game.file("zl_jpg.zlt"), "PK\x03\x04 cut short");  // libzip rejects it
  writeFile(game.file("zl_jpg/A1.JPG"), "disk jpg");

  // Case, either slash and subfolders must all lead to the same ZIP entry; a folder name or a path
  // with ".." gives nothing.
  struct Case {
    const char* path;
    const char* data;
  } cases[] = {
      {"zl_cv\\V001.ogg", "zip v001"},
      {"ZL_CV\\v001.OGG", "zip v001"},
      {"zl_cv/V001.ogg", "zip v001"},
      {"zl_cv\\sub\\v002.ogg", "zip v002"},
      {"zl_cv\\V009.ogg", "none"},  // the ZIP alone answers for its folder
      {"zl_cv\\sub", "none"},
      {"zl_anim\\OP.MPG", "disk op"},
      {"zl_se\\SE01.ogg", "disk se"},
      {"zl_jpg\\A1.JPG", "disk jpg"},
      {"zl_cv\\..\\zl_se\\SE01.ogg", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readOrNone(c.path), c.data) << c.path;
    EXPECT_EQ(platFileExists(c.path), std::string(c.data) != "none") << c.path;
  }
  // The 0x5C inside the character must not be taken for a folder separator.
  EXPECT_EQ(readOrNone("zl_cv\\" + hyou + "01.ogg"), "zip hyou");
  // The length 16 keeps the zero byte and the x. Cut at the zero, the path would name a file that
  // exists.
  EXPECT_EQ(readOrNone(std::string("zl_se\\SE01.ogg\0x", 16)), "none");
  EXPECT_EQ(readOrNone("C:\\zl_se\\SE01.ogg"), "none");
}

TEST_F(PlatformPaths, TheArchiveExtensionIsASetting) {
  std::string error;
  ASSERT_EQ(platZipWrite(game.file("voice.pak"), {{"a.ogg", "zip"}}, error), 0);
  writeFile(game.file("voice/a.ogg"), "disk");
  // With the extension still "ZLT", voice.pak is no archive and the folder answers. The same path
  // is read again after the change, so the new extension must take effect at once.
  EXPECT_EQ(readOrNone("voice\\a.ogg"), "disk");
  platSetArchiveExtension("PAK");
  EXPECT_EQ(readOrNone("voice\\a.ogg"), "zip") << "the extension is compared without case";
}

}  // namespace
