// zoltkit new: the folder it writes builds without a word and plays to its end at once.
#include "kit_test_util.h"


TEST(NewGame, BuildsWithoutMessagesAndPlaysToItsEnd) {
  KitTempDir dir;
  const std::string src = dir / "My game", game = dir / "game";
  KitRun made = runKit({"new", src});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(readFile(src + "/game.ini").find("messageLineHeight = 38"), std::string::npos) << "named keys";
  KitRun built = runKit({"build", src, game});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err, "") << "no warning of the compiler, the configuration or the lint";
  EXPECT_EQ(runKit({"lint", src}).out, "");

  // The title's first button (228..280), the story's clicks, the choice's first button, the
  // ending's line: play returns to the title with the ending's flag set.
  std::string events = "wait click 640 254\n";
  for (int k = 0; k < 3; ++k) events += "wait click 640 620\n";
  events += "wait click 640 254\n";
  for (int k = 0; k < 3; ++k) events += "wait click 640 620\n";
  events += "0 close\n";
  writeFile(dir / "events.txt", events);
  std::string out;
  int status = runProgram({builtProgram("zolt"), "--headless", "--frames", "4000", "--log-script-errors", "--input",
                           dir / "events.txt", "--dump-state", dir / "state.json", game},
                          {"XDG_RUNTIME_DIR=" + dir.path, "ZOLT_SETTINGS_DIR=" + (dir / "settings"),
                           "XDG_DATA_HOME=" + (dir / "data"), "XDG_CACHE_HOME=" + (dir / "cache")},
                          &out, timeLimitMs(60000));
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out, "") << "no script message on the way";
  std::string state = readFile(dir / "state.json");
  EXPECT_NE(state.find("\"E\": {\"1\": 1}"), std::string::npos) << state;
  EXPECT_EQ(field(state, "script"), "\"_START\"") << state;
  EXPECT_EQ(field(state, "gameMode"), "2") << "the title's menu waits again";
}

TEST(NewGame, NeverWritesIntoAFolderThatHoldsFiles) {
  KitTempDir dir;
  writeFile(dir / "src/notes.txt", "mine");
  KitRun r = runKit({"new", dir / "src"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("already exists"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "src/game.ini"));
  EXPECT_EQ(runKit({"new"}).status, 2);
}
