// A game folder whose script archive is damaged: the messages name the archive and the reason.
#include <gtest/gtest.h>

#include "support/test_support.h"

// Each row makes a good minimal game, damages only its script archive and runs the program on it.
// Keeping 20 bytes leaves the header but cuts the table, keeping 10 cuts the header itself, and
// changing byte 3 leaves the length as it was but spoils the header. The run still has to end with
// status 0, so the damage shows only in the output: the start script is missing, the archive is
// broken, and why.
TEST(DamagedGame, AScriptArchiveThatFailsItsChecksIsNamedWithTheReason) {
  struct Case {
    const char* what;
    size_t keep;        // bytes of the archive kept (0: all)
    int patchAt, patch; // one byte changed (-1: none)
    const char* reason;
  } cases[] = {
      {"a cut table", 20, -1, 0, "runs past the end of the file"},
      {"another kind", 0, 3, '1', "not a script archive (header"},
      {"a header only", 10, -1, 0, "file too short for an archive header (10 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    isolateProcess(dir);
    std::string game = dir.file("game");
    makeMinimalGame(game);
    std::string archive = readFile(game + "/zl_scr.zlt");
    if (c.keep) archive.resize(c.keep);
    if (c.patchAt >= 0) archive[(size_t)c.patchAt] = (char)c.patch;
    writeFile(game + "/zl_scr.zlt", archive);
    std::string out;
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir.file("run"), "ZOLT_SETTINGS_DIR=" + dir.file("settings")};
    ASSERT_EQ(runProgram({builtProgram("zolt"), "--headless", "--frames", "5", "--log-script-errors", game}, env, &out), 0);
    EXPECT_NE(out.find("スクリプト_startがない\n"), std::string::npos) << out;
    EXPECT_NE(out.find("zl_scr.zlt が壊れている: "), std::string::npos) << out;
    EXPECT_NE(out.find(c.reason), std::string::npos) << out;
  }
}
