// "タイトルへ戻る" in the demo's window menu asks first; yes starts the title script again with the
// scene cleared, no goes on with the story where it was.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

TEST(DemoTitle, BackToTitleAsksAndYesStartsTheTitleAgain) {
  TempDir dir;
  isolateProcess(dir);
  const std::string game = std::string(ZOLT_BINARY_DIR) + "/demo-game";
  ASSERT_TRUE(fileExists(game + "/_CONFIG.ZLT")) << "the build makes the demo game";
  const std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir.file("run"), "ZOLT_SETTINGS_DIR=" + dir.file("settings"),
                                        "XDG_DATA_HOME=" + dir.file("data"), "XDG_CACHE_HOME=" + dir.file("cache")};
  // The panel's buttons in the demo: はい left, いいえ right, on a 400 x 160 panel in the middle.
  struct Case {
    const char* answer;
    const char* script;
  } cases[] = {{"540 406", "\"STITLE\""}, {"740 406", "\"STORY1\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::string events = dir.file("events"), state = dir.file("state.json");
    writeFile(events, std::string("200 click 640 74\n500 menu タイトルへ戻る\n560 click ") + c.answer + "\n");
    std::string out;
    ASSERT_EQ(runProgram({builtProgram("zolt"), "--headless", "--frames", "900", "--seed", "1", "--log-script-errors",
                          "--input", events, "--dump-state", state, game},
                         env, &out, 120000),
              0)
        << out;
    EXPECT_EQ(out, "") << "no script message";
    const std::string dump = readFile(state);
    EXPECT_EQ(field(dump, "script"), c.script) << dump;
  }
}
