// Whole runs of the engine: as a program and in-process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/config.h"
#include "core/main_loop.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

// Each test starts in its own temporary folder with an empty game folder, which it fills by
// makeMinimalGame when it needs a playable game. It then either starts the built program with
// env() or calls runEngine in this process with headless(), and judges the run by its status, its
// output and the files left behind, chiefly the dump in state.json.
struct Run : ::testing::Test {
  TempDir dir;
  std::string game;
  void SetUp() override {
    isolateProcess(dir);
    game = dir.file("game");
    ::mkdir(game.c_str(), 0755);
  }
  std::vector<std::string> env() const {
    return {"XDG_RUNTIME_DIR=" + dir.file("run"), "ZOLT_SETTINGS_DIR=" + dir.file("settings")};
  }
  // The frame count is an upper limit: an input script can end the run sooner. Tests add further
  // options to the returned copy.
  EngineOptions headless(int frames) const {
    EngineOptions o;
    o.headless = true;
    o.frames = frames;
    o.gameDir = game;
    o.dumpState = dir.file("state.json");
    return o;
  }
};

}  // namespace

TEST_F(Run, FolderWithoutConfigurationEndsSilently) {
  std::string out;
  int status = runProgram({builtProgram("zolt"), "--headless", "--frames", "120", "--dump-state",
                           dir.file("state.json"), game},
                          env(), &out);
  EXPECT_EQ(status, 0);
  // The captured output includes stderr, where the message about a second copy arrives, so an
  // empty string rules out a warning there too.
  EXPECT_EQ(out, "");
  EXPECT_FALSE(fileExists(dir.file("state.json"))) << "the loop never ran";
  EXPECT_FALSE(fileExists(game + "/save"));
  EXPECT_FALSE(fileExists(dir.file("data"))) << "no data folder for a folder that is no game";
}

TEST_F(Run, SecondCopyEndsAtOnceSaysSoAndLeavesTheFirstUntouched) {
  makeMinimalGame(game);
  // The lock must be held until the child has ended and been checked; released earlier, the child
  // would find the game free and run it.
  int first = takeGameLock(game);  // this process stands for the running copy
  ASSERT_GE(first, 0);
  std::string out;
  int status = runProgram({builtProgram("zolt"), "--headless", "--frames", "100000", "--dump-state",
                           dir.file("state.json"), game},
                          env(), &out, 20000);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "zolt: ZOLT test is already running\n") << "one line, on stderr, says why";
  EXPECT_FALSE(fileExists(dir.file("state.json")));
  EXPECT_EQ(takeGameLock(game), kLockHeld) << "the first copy still holds the lock";
  platReleaseNamedLock(first);
}

TEST_F(Run, HeadlessRunCountsFramesAndSavesShots) {
  // The 3 selects the screen size, which the shot below must show as 1280 x 720.
  makeMinimalGame(game, "=\n@END\n", 3);
  std::string out;
  int status = runProgram({builtProgram("zolt"), "--headless", "--frames", "30", "--shot",
                           "5:" + dir.file("f5.png"), "--dump-state", dir.file("state.json"), game},
                          env(), &out);
  ASSERT_EQ(status, 0) << out;
  std::string state = readFile(dir.file("state.json"));
  // The comma belongs to the search: without it, 30 would also match a dump that says 300.
  EXPECT_NE(state.find("\"frame\": 30,"), std::string::npos) << state;
  EXPECT_NE(state.find("\"gameMode\": 1,"), std::string::npos);
  int pic = platPictureLoadFile(dir.file("f5.png"));
  int w = 0, h = 0;
  platPictureSize(pic, &w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  platPictureFree(pic);
  EXPECT_TRUE(fileExists(gameDataFolder(dir) + "/save")) << "start-up makes the save folder";
  EXPECT_FALSE(fileExists(game + "/save")) << "and writes nothing into the game folder";
}

TEST_F(Run, InProcessRunsFollowEachOtherAndReleaseTheLock) {
  makeMinimalGame(game);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(runEngine(headless(5)), 0);
    std::string state = readFile(dir.file("state.json"));
    EXPECT_NE(state.find("\"frame\": 5,"), std::string::npos) << state;
  }
  // This process lives on after runEngine, so a lock that can be taken here was given up by the
  // engine itself and not by a process exit.
  int lock = takeGameLock(game);
  EXPECT_GE(lock, 0);
  platReleaseNamedLock(lock);
}

TEST_F(Run, ClosingTheWindowMidRunStillWritesTheLogs) {
  makeMinimalGame(game);
  platSettingsSetInt(kDeveloperKey, kDeveloperSection, "ZL_LOG_ERR", 1);
  platSettingsSetInt(kDeveloperKey, kDeveloperSection, "ZL_LOG_SEQ", 1);
  writeFile(dir.file("events.txt"), "7 close\n");
  // The limit lies far beyond the close at frame 7, so a dump showing frame 7 means the close
  // ended the run, not the count.
  EngineOptions o = headless(1000);
  o.inputScript = dir.file("events.txt");
  EXPECT_EQ(runEngine(o), 0);
  std::string state = readFile(dir.file("state.json"));
  EXPECT_NE(state.find("\"frame\": 7,"), std::string::npos) << state;
  std::string data = gameDataFolder(dir);
  EXPECT_TRUE(fileExists(data + "/_LOG_ERR.TXT"));
  // The error log is created even when it has no lines to hold.
  EXPECT_EQ(readFile(data + "/_LOG_ERR.TXT"), "") << "nothing sends error lines";
  EXPECT_TRUE(fileExists(data + "/_LOG_SEQ.TXT"));
}

TEST_F(Run, LogsAreLeftAloneWhenSwitchedOff) {
  makeMinimalGame(game);
  std::string data = gameDataFolder(dir);
  // The old text planted here would reveal both a truncated and an appended log.
  writeFile(data + "/_LOG_ERR.TXT", "older run\r\n");
  EXPECT_EQ(runEngine(headless(3)), 0);
  EXPECT_EQ(readFile(data + "/_LOG_ERR.TXT"), "older run\r\n");
  EXPECT_FALSE(fileExists(data + "/_LOG_SEQ.TXT"));
}

TEST_F(Run, BadCommandLineIsReported) {
  std::string out;
  EXPECT_EQ(runProgram({builtProgram("zolt"), "--frames", "x"}, env(), &out), 2);
  EXPECT_NE(out.find("--frames"), std::string::npos);
  // Help needs no game folder and counts as success, while the bad number above ends with status
  // 2.
  EXPECT_EQ(runProgram({builtProgram("zolt"), "--help"}, env(), &out), 0);
  EXPECT_NE(out.find("usage: zolt"), std::string::npos);
}
