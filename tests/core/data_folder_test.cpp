// Where a run writes: saves and logs in the user's data folder, the glyph atlas in the cache
// folder, nothing in the game folder; --data-dir and --cache-dir; the portable layout; the
// one-time copy of the saves an older version kept in the game folder, also when cut short.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "base/data_folder.h"
#include "core/main_loop.h"
#include "platform/platform.h"
#include "system/save_data.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Every file under a folder with its size and content, to see that nothing changed.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = fs::relative(it->path(), folder).string();
    files[rel] = it->is_directory() ? "<folder>" : readFile(it->path().string());
  }
  return files;
}

struct DataFolder : ::testing::Test {
  TempDir dir;
  std::string game;
  void SetUp() override {
    isolateProcess(dir);
    game = dir.file("game");
    makeMinimalGame(game);
  }
  std::string data() const { return gameDataFolder(dir); }
  std::string cache() const { return gameCacheFolder(dir); }
  EngineOptions headless(const std::string& folder, int frames = 3) const {
    EngineOptions o;
    o.headless = true;
    o.frames = frames;
    o.gameDir = folder;
    return o;
  }
  // The program, headless for a few frames; what it printed.
  std::string runProgramOn(const std::string& folder, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {builtProgram("zolt"), "--headless", "--frames", "3"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(folder);
    std::string out;
    EXPECT_EQ(runProgram(args, {}, &out, 30000), 0) << out;
    return out;
  }
  // Old saves as an earlier version left them in the game folder.
  std::map<std::string, std::string> writeOldSaves(int count, size_t size) {
    std::map<std::string, std::string> saves;
    for (int n = 0; n < count; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "save%02d.sav", n + 1);  // slots: the system file is rewritten at exit
      std::string bytes(size, '\0');
      for (size_t i = 0; i < size; ++i) bytes[i] = (char)(i * 31 + n * 7);
      saves[name] = bytes;
      writeFile(game + "/save/" + name, bytes);
    }
    return saves;
  }
  void expectSaves(const std::string& folder, const std::map<std::string, std::string>& saves) {
    for (const auto& [name, bytes] : saves) EXPECT_TRUE(readFile(folder + "/" + name) == bytes) << name;
  }
};

}  // namespace

TEST(DataFolderName, GameNamesBecomeSafeFolderNames) {
  struct Case { std::string name, folder; };
  const Case cases[] = {
      {"zolttest", "zolttest"}, {"a/b\\c", "a_b_c"},        {"..", "game"},     {"", "game"},
      {".hidden", "hidden"},    {"tab\there", "tab_here"}, {"what?", "what_"}, {" padded. ", "padded"},
      {platUtf8ToCp932("夜の館"), "夜の館"},
  };
  for (const Case& c : cases) EXPECT_EQ(safeGameName(c.name), c.folder) << c.name;
}

TEST_F(DataFolder, SavesLogsAndAtlasGoToTheUsersFoldersAndNothingIntoTheGame) {
  std::map<std::string, std::string> before = snapshot(game);
  platSettingsSetInt("Software\\zolttest", platUtf8ToCp932("ZOLT test"), "INIT_LOG", 1);
  EXPECT_EQ(runEngine(headless(game)), 0);
  EXPECT_TRUE(fileExists(data() + "/save/save00.sav"));
  EXPECT_TRUE(fileExists(data() + "/" + "起動ログ.txt"));
  EXPECT_TRUE(fileExists(cache() + "/_FONTSET.ZLT"));
  EXPECT_EQ(readFile(data() + "/game-folder.txt"), fs::canonical(game).string() + "\n");
  EXPECT_TRUE(snapshot(game) == before) << "the game folder changed";
}

TEST_F(DataFolder, TwoGameFoldersOfOneNameKeepTheirDataApart) {
  std::string second = dir.file("second");
  makeMinimalGame(second);
  EXPECT_EQ(runEngine(headless(game)), 0);
  EXPECT_EQ(runEngine(headless(second)), 0);
  std::vector<std::string> folders;
  for (const auto& e : fs::directory_iterator(dir.file("data/zolt"))) folders.push_back(e.path().filename().string());
  std::sort(folders.begin(), folders.end());
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0], "zolttest") << "the first folder keeps the plain name";
  EXPECT_EQ(folders[1].size(), std::string("zolttest-12345678").size()) << folders[1];
  std::string secondData = dir.file("data/zolt/" + folders[1]);
  EXPECT_EQ(readFile(secondData + "/game-folder.txt"), fs::canonical(second).string() + "\n");
  EXPECT_TRUE(fileExists(secondData + "/save/save00.sav"));
  EXPECT_TRUE(fileExists(dir.file("cache/zolt/" + folders[1] + "/_FONTSET.ZLT")));

  // The first folder goes away: the second keeps its own saves all the same; a game moved to a
  // new place takes up the plain name's saves.
  writeFile(secondData + "/save/save01.sav", "mine");
  fs::rename(game, dir.file("moved"));
  EXPECT_EQ(runEngine(headless(second)), 0);
  EXPECT_EQ(readFile(secondData + "/save/save01.sav"), "mine");
  EXPECT_EQ(runEngine(headless(dir.file("moved"))), 0);
  EXPECT_EQ(readFile(data() + "/game-folder.txt"), fs::canonical(dir.file("moved")).string() + "\n");
}

TEST_F(DataFolder, OptionsNameTheFoldersThemselves) {
  std::string out = runProgramOn(game, {"--data-dir", dir.file("mine/data"), "--cache-dir", dir.file("mine/cache")});
  EXPECT_TRUE(fileExists(dir.file("mine/data/save/save00.sav"))) << out;
  EXPECT_TRUE(fileExists(dir.file("mine/cache/_FONTSET.ZLT")));
  EXPECT_FALSE(fileExists(dir.file("data"))) << "the user's data folder was not used";
  EXPECT_FALSE(fileExists(dir.file("cache")));
  EXPECT_FALSE(fileExists(game + "/save"));
}

TEST_F(DataFolder, APortableGameKeepsEverythingInItsOwnFolder) {
  writeFile(game + "/portable", "");
  writeOldSaves(2, 100);
  EXPECT_EQ(runEngine(headless(game)), 0);
  EXPECT_TRUE(fileExists(game + "/save/save00.sav"));
  EXPECT_TRUE(fileExists(game + "/_FONTSET.ZLT"));
  EXPECT_FALSE(fileExists(dir.file("data")));
  EXPECT_FALSE(fileExists(dir.file("cache")));
}

TEST_F(DataFolder, OldSavesAreCopiedOnceAndLeftAsTheyWere) {
  std::map<std::string, std::string> saves = writeOldSaves(3, 5000);
  std::map<std::string, std::string> before = snapshot(game);
  std::string out = runProgramOn(game);
  expectSaves(data() + "/save", saves);
  EXPECT_TRUE(snapshot(game) == before) << "the old files changed";
  std::string from = fs::canonical(game + "/save").string(), to = data() + "/save";
  std::string line = "copied 3 save files from " + from + " to " + to + "; the old files are left as they were";
  EXPECT_EQ(out, "zolt: " + line + "\n");
  EXPECT_EQ(readFile(data() + "/save-copy.log"), line + "\n");
  EXPECT_FALSE(fileExists(data() + "/save-copy-unfinished"));

  // The data folder has saves now: later runs copy nothing, whatever the old folder holds.
  writeFile(game + "/save/save02.sav", "changed");
  out = runProgramOn(game);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(readFile(data() + "/save/save02.sav") == saves["save02.sav"]);
}

TEST_F(DataFolder, ACopyCutShortIsFinishedAtTheNextStart) {
  std::map<std::string, std::string> saves = writeOldSaves(4, 3000);
  // What a copy killed in the middle leaves: its marker, a whole file and a temporary one.
  writeFile(data() + "/save-copy-unfinished", "x\n");
  writeFile(data() + "/save/save01.sav", saves["save01.sav"]);
  writeFile(data() + "/save/save02.sav.tmp4242", saves["save02.sav"].substr(0, 100));
  runProgramOn(game);
  expectSaves(data() + "/save", saves);
  EXPECT_FALSE(fileExists(data() + "/save/save02.sav.tmp4242"));
  EXPECT_FALSE(fileExists(data() + "/save-copy-unfinished"));
}

TEST_F(DataFolder, ACopyKilledInTheMiddleEndsWithCompleteFiles) {
  // Enough files that the copy, a flushed file at a time, can be caught in the middle.
  std::map<std::string, std::string> saves = writeOldSaves(100, 1 << 16);
  std::map<std::string, std::string> before = snapshot(game);
  std::string target = data() + "/save", marker = data() + "/save-copy-unfinished";
  int pid = startProgram({builtProgram("zolt"), "--headless", "--frames", "3", game}, {}, dir.file("first.log"));
  ASSERT_GT(pid, 0);
  bool caught = false;
  for (int waited = 0; waited < timeLimitMs(20000) * 10 && !caught; ++waited) {
    if (fileExists(marker) && platListFiles(target).size() >= 3) caught = true;
    else ::usleep(100);
  }
  killProgram(pid);
  if (caught) {
    size_t whole = 0;
    for (const auto& [name, bytes] : saves) whole += readFile(target + "/" + name) == bytes;
    EXPECT_LT(whole, saves.size()) << "the copy had ended before the kill";
  } else {
    ADD_FAILURE() << "the copy was never seen under way\n" << readFile(dir.file("first.log"));
  }
  std::string out = runProgramOn(game);
  expectSaves(target, saves);
  EXPECT_EQ(platListFiles(target).size(), saves.size() + 1) << "a temporary file was left (or the system file is missing)";
  EXPECT_FALSE(fileExists(marker));
  EXPECT_NE(out.find("copied 100 save files"), std::string::npos) << out;
  EXPECT_TRUE(snapshot(game) == before) << "the old files changed";
}

TEST_F(DataFolder, DamagedOrForeignAtlasInTheCacheIsBuiltAgain) {
  EXPECT_EQ(runEngine(headless(game)), 0);
  std::string atlas = cache() + "/_FONTSET.ZLT", fresh = readFile(atlas);
  ASSERT_GT(fresh.size(), 128u);
  std::string foreign = fresh;
  std::memcpy(&foreign[2], "Another Font", 12);
  const std::string damaged[] = {fresh.substr(0, fresh.size() / 2), foreign, std::string(fresh.size(), '\xff'), ""};
  for (const std::string& bad : damaged) {
    writeFile(atlas, bad);
    EXPECT_EQ(runEngine(headless(game)), 0);
    EXPECT_TRUE(readFile(atlas) == fresh) << "a cache file of " << bad.size() << " bytes was kept";
  }
}

// The demo played from a copy of its folder that nobody may write (as another user when this runs
// as root, since root writes anywhere): it plays, keeps its system file in the data folder and
// leaves the game folder exactly as it was.
TEST(ReadOnlyGame, TheDemoPlaysAndSavesFromAFolderNoOneMayWrite) {
  TempDir dir;
  isolateProcess(dir);
  ::chmod(dir.path.c_str(), 0755);
  std::string built = std::string(ZOLT_BINARY_DIR) + "/demo-game", game = dir.file("demo");
  ASSERT_TRUE(fileExists(built + "/_CONFIG.ZLT")) << "the build makes the demo game";
  fs::create_directories(game);
  for (const auto& entry : fs::directory_iterator(built))
    if (entry.path().extension() == ".zlt" || entry.path().extension() == ".ZLT")
      fs::copy(entry.path(), game + "/" + entry.path().filename().string());
  std::map<std::string, std::string> before = snapshot(game);

  // The player's own folder: the data, the cache, the settings and what the test reads back.
  std::string home = dir.file("player");
  fs::create_directories(home);
  // The title's first item, then a few pages of the story; the window closes when they are used.
  writeFile(home + "/events.txt", std::string("wait click 640 254\n") +
                                      "wait click 640 620\nwait click 640 620\nwait click 640 620\n0 close\n");
  std::vector<std::string> argv = {builtProgram("zolt"), "--headless", "--frames", "3000", "--log-script-errors",
                                   "--seed", "1", "--input", home + "/events.txt", "--dump-state",
                                   home + "/state.json", game};
  std::vector<std::string> env = {"XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache",
                                  "ZOLT_SETTINGS_DIR=" + home + "/settings"};
  std::vector<std::string> command = argv;
  if (::getuid() == 0) {
    command = asNobody(argv, env);
    if (command.empty()) GTEST_SKIP() << "root writes anywhere: this needs runuser to run as another user";
    ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((home + "/events.txt").c_str(), 65534, 65534), 0);
    env.clear();
  }
  for (const auto& entry : fs::recursive_directory_iterator(game))
    fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  fs::permissions(game, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);

  std::string out;
  int status = runProgram(command, env, &out, 120000);
  fs::permissions(game, fs::perms::owner_write, fs::perm_options::add);  // so the folder can go
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out, "") << "no script message and no complaint";
  std::string state = readFile(home + "/state.json");
  EXPECT_NE(field(state, "script"), "\"_START\"") << "the story did not start\n" << state;
  EXPECT_EQ(readFile(home + "/data/zolt/ZOLT Demo/save/save00.sav").size(), (size_t)kSystemFileSize)
      << "the system file was not saved in the data folder";
  EXPECT_TRUE(fileExists(home + "/cache/zolt/ZOLT Demo/_FONTSET.ZLT"));
  EXPECT_TRUE(snapshot(game) == before) << "the game folder changed";
}

// A write killed before its rename leaves "NAME.tmpPID"; the next start removes those whose writer
// is gone, in the data, save and cache folders, and leaves the files of a writer that still runs.
TEST_F(DataFolder, AStartRemovesTheTemporaryFilesOfWritesCutShort) {
  runProgramOn(game);
  // A child that has ended gives a number no process has now.
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  int status = 0;
  ::waitpid(gone, &status, 0);
  const std::string stale = ".tmp" + std::to_string(gone), alive = ".tmp" + std::to_string(::getpid());
  const std::vector<std::string> staleFiles = {data() + "/save/save00.sav" + stale, data() + "/_LOG_ERR.TXT" + stale,
                                               cache() + "/_FONTSET.ZLT" + stale};
  for (const std::string& f : staleFiles) writeFile(f, std::string(1000, 'x'));
  writeFile(data() + "/save/save03.sav" + alive, "being written");
  writeFile(data() + "/save/notes.tmp", "not a temporary file of ours");
  runProgramOn(game);
  for (const std::string& f : staleFiles) EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::exists(data() + "/save/save03.sav" + alive));
  EXPECT_TRUE(fs::exists(data() + "/save/notes.tmp"));
  EXPECT_TRUE(fs::exists(data() + "/save/save00.sav"));
}

// A data or cache folder that cannot be written: the game plays, and each write it could not make
// is said on stderr instead of being lost without a word.
TEST_F(DataFolder, WritesThatFailAreSaidAndPlayGoesOn) {
  const std::string file = dir.file("not-a-folder");
  writeFile(file, "x");
  std::string out = runProgramOn(game, {"--data-dir", file, "--cache-dir", file});
  EXPECT_NE(out.find("zolt: cannot write the glyph atlas " + file + "/_FONTSET.ZLT"), std::string::npos) << out;
  EXPECT_NE(out.find("zolt: cannot write " + file + "/save/save00.sav"), std::string::npos) << out;
  EXPECT_EQ(readFile(file), "x");
}
