// Files relative to the game folder, the settings store and the single-instance lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/test_support.h"

// Runs the platform layer's file, settings and lock calls against real temporary folders. The file
// tests point the game folder, which is state shared by the process, at their own folder, pass
// names relative to it, and set it back to "." at the end. Results are mostly checked through
// dir.file with the full path, so a mistake in the layer's own name lookup cannot hide itself. The
// settings test does the same with the settings root, and the lock tests first call isolateProcess
// on their folder.
TEST(Files, PathsResolveWithoutRegardToLatinCase) {
  TempDir dir;
  ::mkdir(dir.file("Save").c_str(), 0755);
  writeFile(dir.file("Save/Data01.SAV"), "x");
  platSetGameFolder(dir.path);
  // Neither spelling below equals the one on disk, and both separators have to work.
  EXPECT_TRUE(platFileExists("save\\data01.sav"));
  EXPECT_TRUE(platFileExists("SAVE/DATA01.SAV"));
  EXPECT_TRUE(platFolderExists("save"));
  EXPECT_FALSE(platFileExists("save\\data02.sav"));
  std::string data;
  EXPECT_EQ(platReadFile("save\\DATA01.sav", data), 0);
  EXPECT_EQ(data, "x");
  platSetGameFolder(".");
}

TEST(Files, JapaneseNamesAreConvertedAtTheBoundary) {
  TempDir dir;
  platSetGameFolder(dir.path);
  std::string name = platUtf8ToCp932("起動ログ.txt");
  // One character takes two bytes in CP932, so these two bytes are the whole first character.
  EXPECT_EQ(name.substr(0, 2), "\x8b\x4e");
  EXPECT_EQ(platWriteFileAtomic(name, "log"), 0);
  // The caller passes CP932, but the name on disk is UTF-8.
  EXPECT_EQ(readFile(dir.file("起動ログ.txt")), "log");
  EXPECT_EQ(platCp932ToUtf8(name), "起動ログ.txt");
  EXPECT_EQ(platCp932ToUtf8("\x83"), "?") << "a cut double-byte character";
  platSetGameFolder(".");
}

TEST(Files, AtomicWriteReplacesTheWholeFile) {
  TempDir dir;
  platSetGameFolder(dir.path);
  EXPECT_EQ(platWriteFileAtomic("a.dat", std::string(1000, 'a')), 0);
  // The second content is shorter on purpose: writing over the old file without cutting it would
  // leave 999 old bytes behind the "b".
  EXPECT_EQ(platWriteFileAtomic("a.dat", "b"), 0);
  EXPECT_EQ(readFile(dir.file("a.dat")), "b");
  // A missing folder is an error; the write does not create it.
  EXPECT_NE(platWriteFileAtomic("missing/a.dat", "c"), 0);
  platSetGameFolder(".");
}

TEST(Files, MappedFileReadsInPlaceAndWritesStayInMemory) {
  TempDir dir;
  platSetGameFolder(dir.path);
  writeFile(dir.file("Atlas.bin"), "0123456789");
  uint8_t* data = nullptr;
  size_t size = 0;
  int mapping = platMapFile("ATLAS.BIN", &data, &size);
  ASSERT_GE(mapping, 0);
  ASSERT_EQ(size, 10u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "0123456789");
  data[0] = 'X';  // private to the process
  EXPECT_EQ(readFile(dir.file("Atlas.bin")), "0123456789");
  // A file replaced by a rename leaves the mapping of the old one as it was.
  EXPECT_EQ(platWriteFileAtomicParts("Atlas.bin", {{"ab", 2}, {"cd", 2}}), 0);
  // The parts are joined in the order given, with nothing between them.
  EXPECT_EQ(readFile(dir.file("Atlas.bin")), "abcd");
  // Index 1 is used because index 0 was changed above; the new file would show 'b' here.
  EXPECT_EQ(data[1], '1');
  platUnmapFile(mapping);
  platUnmapFile(mapping);  // twice is harmless
  platUnmapFile(-1);
  // Missing, empty and unsafe paths are not mapped.
  writeFile(dir.file("empty.bin"), "");
  // data and size still hold the values of the first mapping when the loop starts, so these checks
  // show that a failed call clears both.
  for (const char* path : {"missing.bin", "empty.bin", "../Atlas.bin"}) {
    EXPECT_EQ(platMapFile(path, &data, &size), -1) << path;
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
  }
  platSetGameFolder(".");
}

TEST(Files, CreatedFileIsWrittenThroughItsMappingAndNamedOnlyWhenCommitted) {
  TempDir dir;
  platSetGameFolder(dir.path);
  // 12298 bytes, so the end of the file does not fall on a multiple of 4096.
  const size_t size = 3 * 4096 + 10;
  // Lists the whole folder, so a leftover working file under any name would show up.
  auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
    return names;
  };
  uint8_t* data = nullptr;
  int mapping = platCreateMappedFile("new.bin", size, &data);
  ASSERT_GE(mapping, 0);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data[size - 1], 0);  // zero bytes to begin with
  for (size_t i = 0; i < size; ++i) data[i] = (uint8_t)(i * 7);
  // Pages let go keep what was written.
  platReleaseMappedPages(mapping, 0, size);
  // 4099 * 7 is 28693, which cut to eight bits is 21.
  EXPECT_EQ(data[4096 + 3], (uint8_t)((4096 + 3) * 7));
  EXPECT_FALSE(fileExists(dir.file("new.bin"))) << "named before it was complete";
  platCommitMappedFile(mapping);
  data[0] = 0xEE;  // after the commit, writes stay in the process
  // The commit itself returns nothing; its outcome is asked for here, 0 for success and 1 for
  // failure.
  ASSERT_EQ(platMappedFileCommitted(mapping), 0);
  std::string file = readFile(dir.file("new.bin"));
  ASSERT_EQ(file.size(), size);
  // The pattern puts 0 at index 0, so 0xEE here would mean the late write had reached the file.
  EXPECT_EQ((uint8_t)file[0], 0);
  EXPECT_EQ((uint8_t)file[size - 1], (uint8_t)((size - 1) * 7));
  EXPECT_EQ(data[0], 0xEE);
  platUnmapFile(mapping);
  EXPECT_EQ(entries(), std::vector<std::string>{"new.bin"});

  // Unmapped before its commit, the file goes; a folder in the way of the name fails the commit
  // and leaves nothing behind; a missing folder fails at once.
  mapping = platCreateMappedFile("gone.bin", 100, &data);
  ASSERT_GE(mapping, 0);
  platUnmapFile(mapping);
  ASSERT_EQ(::mkdir(dir.file("taken").c_str(), 0755), 0);
  // Creating succeeds although a folder has this name, because the name is first needed at the
  // commit.
  mapping = platCreateMappedFile("taken", 100, &data);
  ASSERT_GE(mapping, 0);
  data[5] = 9;
  platCommitMappedFile(mapping);
  EXPECT_EQ(platMappedFileCommitted(mapping), 1);
  EXPECT_EQ(data[5], 9);  // still readable
  platUnmapFile(mapping);
  std::vector<std::string> left = entries();
  // A directory iterator gives entries in no fixed order.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"new.bin", "taken"}));
  EXPECT_EQ(platCreateMappedFile("missing/a.bin", 100, &data), -1);
  EXPECT_EQ(platMappedFileCommitted(-1), 1);
  platSetGameFolder(".");
}

TEST(Settings, ValuesReadBackAndStayInsideTheStore) {
  TempDir dir;
  platSetSettingsRoot(dir.path);
  std::string key = "Software\\" + platUtf8ToCp932("ゲーム"), section = "sec";
  // Nothing is stored yet, so the caller's default comes back.
  EXPECT_EQ(platSettingsGetInt(key, section, "CFG_SCR", 7), 7);
  EXPECT_EQ(platSettingsSetInt(key, section, "CFG_SCR", 2), 0);
  EXPECT_EQ(platSettingsSetText(key, section, "NAME1", platUtf8ToCp932("ナナ")), 0);
  EXPECT_EQ(platSettingsGetInt(key, section, "CFG_SCR", 7), 2);
  EXPECT_EQ(platSettingsGetText(key, section, "NAME1", ""), platUtf8ToCp932("ナナ"));
  // The key without its "Software\" prefix becomes the folder and the section becomes the ini
  // file, with names and text in UTF-8.
  EXPECT_EQ(readFile(dir.file("ゲーム/sec.ini")), "CFG_SCR=2\nNAME1=ナナ\n");
  // A key that tries to climb out lands inside the store.
  EXPECT_EQ(platSettingsSetInt("Software\\..", "..", "X", 1), 0);
  // The default differs from the stored 1, so the value must have come from the store.
  EXPECT_EQ(platSettingsGetInt("Software\\..", "..", "X", 0), 1);
  // Plain joining of ".." with ".." and ".ini" would give this path, one level above the root.
  EXPECT_FALSE(fileExists(dir.path + "/../...ini"));
  platSetSettingsRoot("");
}

TEST(NamedLock, SecondHolderIsRefusedUntilRelease) {
  TempDir dir;
  isolateProcess(dir);
  int a = platAcquireNamedLock("ZOLT_EXEC");
  ASSERT_GE(a, 0);
  // The lock also refuses a second request from the process that already holds it.
  EXPECT_EQ(platAcquireNamedLock("ZOLT_EXEC"), -1);
  platReleaseNamedLock(a);
  int b = platAcquireNamedLock("ZOLT_EXEC");
  EXPECT_GE(b, 0);
  platReleaseNamedLock(b);
  platReleaseNamedLock(-1);
  EXPECT_FALSE(fileExists(dir.file("run/zolt-ZOLT_EXEC.lock"))) << "the last holder removes the file";
}

TEST(NamedLock, EachUserHasNamesOfTheirOwnInTheTemporaryFolder) {
  TempDir dir;
  isolateProcess(dir);
  ::unsetenv("XDG_RUNTIME_DIR");
  ::setenv("TMPDIR", dir.path.c_str(), 1);
  int a = platAcquireNamedLock("game-1");
  ASSERT_GE(a, 0);
  // The user id is part of the name here, as in zolt-1000-game-1.lock for user 1000; the lock
  // under run/ in the test above has none.
  EXPECT_TRUE(fileExists(dir.file("zolt-" + std::to_string(::getuid()) + "-game-1.lock")));
  EXPECT_EQ(platAcquireNamedLock("game-1"), kLockHeld);
  int other = platAcquireNamedLock("game-2");
  EXPECT_GE(other, 0) << "another game has a lock of its own";
  platReleaseNamedLock(other);
  platReleaseNamedLock(a);
  ::unsetenv("TMPDIR");
}

TEST(NamedLock, AFileThatCannotBeOpenedOrIsNotOursSaysNothingRuns) {
  TempDir dir;
  isolateProcess(dir);
  // A folder in the way cannot be opened as a file, even by root.
  ASSERT_EQ(::mkdir(dir.file("run/zolt-blocked.lock").c_str(), 0700), 0);
  EXPECT_EQ(platAcquireNamedLock("blocked"), kLockUnavailable);
  // The skip comes after the folder check, so that check runs for every user.
  if (::getuid() != 0) GTEST_SKIP() << "a file of another user needs root to make";
  std::string foreign = dir.file("run/zolt-foreign.lock");
  writeFile(foreign, "");
  // Root could open this empty file and nobody holds it, so its owner is the only ground for
  // refusal.
  ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  EXPECT_EQ(platAcquireNamedLock("foreign"), kLockUnavailable);
}
