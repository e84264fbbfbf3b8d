// The single-instance lock of the engine: one per game's data folder and per user. Another game,
// another folder of a game with the same name, or another user runs alongside; a second copy of
// the same game ends with status 0 and one line on stderr; a lock file that cannot be opened
// stops nobody.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/platform.h"
#include "support/test_support.h"

namespace {

struct InstanceLock : ::testing::Test {
  TempDir dir;
  int running = -1;  // a copy playing in the background, ended however the test ends
  void SetUp() override { isolateProcess(dir); }
  void TearDown() override { killProgram(running); }

  // A game that starts, named gameName in its configuration.
  std::string makeGame(const std::string& folder, const std::string& gameName) {
    std::string path = dir.file(folder);
    makeMinimalGame(path);
    std::string config = makeConfig();
    std::memset(&config[0], 0, 64);
    std::memcpy(&config[0], gameName.data(), gameName.size());
    writeFile(path + "/_CONFIG.ZLT", config);
    return path;
  }
  // Runs the program headless for a few frames; its status, and whether its loop ran.
  int run(const std::string& game, std::string* out, bool* played, const std::vector<std::string>& env = {}) {
    std::string state = dir.file("state.json");
    ::unlink(state.c_str());
    int status = runProgram({builtProgram("zolt"), "--headless", "--frames", "3", "--dump-state", state, game}, env,
                            out, 30000);
    *played = fileExists(state);
    return status;
  }
};

}  // namespace

TEST_F(InstanceLock, OtherGamesRunWhileOneIsRunningButNotTheSameGameTwice) {
  std::string first = makeGame("first", "alpha");
  std::string other = makeGame("other", "beta");
  std::string sameName = makeGame("copy-elsewhere", "alpha");  // another folder, the same name
  // The first copy plays on (a game that never ends) while the others start.
  writeStartArchive(first, ":IDLE\n@VSYNC\n@GO IDLE\n");
  running = startProgram({builtProgram("zolt"), "--headless", "--frames", "100000000", first}, {},
                         dir.file("first.log"));
  ASSERT_GT(running, 0);
  // Its lock is the first file it makes in the runtime folder.
  for (int waited = 0; waited < timeLimitMs(20000) && platListFiles(dir.file("run")).empty(); waited += 10)
    ::usleep(10000);
  EXPECT_FALSE(platListFiles(dir.file("run")).empty()) << "no lock\n" << readFile(dir.file("first.log"));

  struct Case { const std::string* game; bool plays; };
  const Case cases[] = {{&other, true}, {&sameName, true}, {&first, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.game);
    std::string out;
    bool played = false;
    EXPECT_EQ(run(*c.game, &out, &played), 0) << out;
    EXPECT_EQ(played, c.plays) << out;
    if (!c.plays) {
      EXPECT_EQ(out, "zolt: ZOLT test is already running\n") << "one line says why";
    }
  }
  killProgram(running);
  running = -1;
  // A copy that was killed leaves its file, but no lock on it.
  int again = takeGameLock(first);
  EXPECT_GE(again, 0);
  platReleaseNamedLock(again);
}

TEST_F(InstanceLock, WithoutRuntimeFolderEachUserHasTheirOwnLock) {
  std::string game = makeGame("game", "alpha");
  ::chmod(dir.path.c_str(), 0755);
  // The shared temporary folder, as /tmp is: every user's lock files side by side.
  std::string shared = dir.file("tmp");
  ::mkdir(shared.c_str(), 0777);
  ::chmod(shared.c_str(), 01777);
  std::string home = dir.file("nobody");
  ::mkdir(home.c_str(), 0755);
  std::vector<std::string> command =
      asNobody({builtProgram("zolt"), "--headless", "--frames", "3", "--dump-state", home + "/state.json", game},
               {"TMPDIR=" + shared, "XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache",
                "ZOLT_SETTINGS_DIR=" + home + "/settings"});
  if (command.empty()) GTEST_SKIP() << "another user needs root and runuser";
  ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);

  // This user's copy plays on (a game that never ends) while the other user starts the game.
  writeStartArchive(game, ":IDLE\n@VSYNC\n@GO IDLE\n");
  ::unsetenv("XDG_RUNTIME_DIR");
  running = startProgram({builtProgram("zolt"), "--headless", "--frames", "100000000", game},
                         {"TMPDIR=" + shared}, dir.file("first.log"));
  ASSERT_GT(running, 0);
  // Its lock is taken before anything else appears in the temporary folder.
  for (int waited = 0; waited < timeLimitMs(20000) && platListFiles(shared).empty(); waited += 10) ::usleep(10000);
  EXPECT_FALSE(platListFiles(shared).empty()) << "the first copy took no lock\n" << readFile(dir.file("first.log"));

  std::string out;
  EXPECT_EQ(runProgram(command, {}, &out, 30000), 0) << out;
  EXPECT_TRUE(fileExists(home + "/state.json")) << "the other user's copy did not play\n" << out;
  EXPECT_TRUE(fileExists(home + "/data/zolt/alpha/save/save00.sav")) << "its data folder is its own";
}

TEST_F(InstanceLock, ALockFileThatCannotBeOpenedDoesNotStopTheGame) {
  std::string game = makeGame("game", "alpha");
  std::string name = gameLockName(game);
  ASSERT_FALSE(name.empty());
  // A folder where the lock file should be: it cannot be opened, which says nothing about a copy.
  ASSERT_EQ(::mkdir(dir.file("run/zolt-" + name + ".lock").c_str(), 0700), 0);
  std::string out;
  bool played = false;
  EXPECT_EQ(run(game, &out, &played), 0);
  EXPECT_TRUE(played) << out;
  // And a runtime folder that is not there at all: the lock moves to the temporary folder.
  EXPECT_EQ(run(game, &out, &played, {"XDG_RUNTIME_DIR=" + dir.file("missing")}), 0);
  EXPECT_TRUE(played) << out;
}
