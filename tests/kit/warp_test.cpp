// zolt --warp SCRIPT[:LABEL]: play starts at a scene, the title skipped, with a new game's variables.
#include "base/options.h"
#include "kit_test_util.h"

namespace {

// Builds a small game in a temporary folder, plays it headless with --warp and checks where play
// stopped. SetUp writes and builds the scripts; run() starts the engine on that build and returns
// the JSON state dump, which the tests search for script, line and variables. The title script
// sets V1 to 5, so an empty variable table shows that the title was skipped.
struct Warp : ::testing::Test {
  KitTempDir dir;
  std::string game;
  void SetUp() override {
    std::string src = dir / "src";
    writeFile(src + "/game.ini", "gameName = Warp test\nvalue.17 = 20\nvalue.18 = 30\nvalue.19 = 30\nvalue.20 = 4\n"
                                 "value.21 = 600\nvalue.22 = 140\n");
    writeFile(src + "/scripts/_start.S", "!V1=5\nThe title.\n@JMP scene\n");
    writeFile(src + "/scripts/_system.S", "#RULE_ETC\n");
    writeFile(src + "/scripts/_sys_mes.S", "#RULE_ETC2\n");
    // Lines count from zero: "First line." is 0, the label 2 and "Later line." 3. The cases below
    // rely on these numbers.
    writeFile(src + "/scripts/scene.S", "First line.\n!V2=1\n:LATER\nLater line.\n!V3=V1+1\nEnd line.\n@END\n");
    game = dir / "game";
    KitRun r = runKit({"build", src, game});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // Runs 120 frames with no input; the state dump and what the engine printed.
  std::string run(const std::string& warp, std::string* out, int* status) {
    std::string state = dir / "state.json";
    // The tests call this in a loop with one path; a run that wrote no dump would otherwise return
    // the previous one.
    std::filesystem::remove(state);
    *status = runProgram({builtProgram("zolt"), "--headless", "--frames", "120", "--log-script-errors", "--warp", warp,
                          "--dump-state", state, game},
                         {"XDG_RUNTIME_DIR=" + dir.path, "ZOLT_SETTINGS_DIR=" + (dir / "settings"),
                          "XDG_DATA_HOME=" + (dir / "data"), "XDG_CACHE_HOME=" + (dir / "cache")},
                         out);
    return readFile(state);
  }
};

}  // namespace

TEST_F(Warp, StartsAtTheScriptAndLabelWithANewGamesVariables) {
  struct Case {
    const char* warp;
    const char* line;  // zero-based line of the wait reached
    bool v2;           // the line before the label ran
  };
  // Letter case and blanks around the colon make no difference.
  const Case cases[] = {{"scene", "0", false}, {"Scene:later", "3", false}, {"scene : LATER", "3", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warp);
    std::string out;
    int status = 0;
    std::string state = run(c.warp, &out, &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "");
    EXPECT_EQ(field(state, "script"), "\"SCENE\"") << state;
    EXPECT_EQ(field(state, "line"), c.line) << state;
    EXPECT_NE(state.find("\"V\": {}"), std::string::npos) << "the title's !V1=5 did not run: " << state;
  }
}

TEST_F(Warp, AMissingScriptOrLabelEndsTheRunWithAMessage) {
  for (const char* warp : {"nosuch", "scene:NOSUCH"}) {
    SCOPED_TRACE(warp);
    std::string out;
    int status = 0;
    std::string state = run(warp, &out, &status);
    // A bad target still exits with 0, so the message and frame 0 have to tell it apart.
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find(std::string("zolt: --warp ") + warp + ": no such script or label"), std::string::npos) << out;
    EXPECT_EQ(field(state, "frame"), "0") << "nothing was played: " << state;
  }
  // Parsing alone: a label without a script is refused, and a good value is kept whole, not split
  // at the colon.
  EngineOptions o;
  std::string error;
  const char* argv[] = {"zolt", "--warp", ":LABEL"};
  EXPECT_FALSE(parseOptions(3, argv, o, error));
  const char* good[] = {"zolt", "--warp", "scene:A", "game"};
  ASSERT_TRUE(parseOptions(4, good, o, error)) << error;
  EXPECT_EQ(o.warp, "scene:A");
  EXPECT_EQ(o.gameDir, "game");
}
