// Start-up: the step log, the fatal conditions with their messages, the rescue from full
// screen, and a minimal game that runs "_start" and its set definitions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archive/archive_format.h"
#include "archive/resource_lookup.h"
#include "base/config.h"
#include "core/main_loop.h"
#include "platform/platform.h"
#include "script_compiler.h"
#include "support/test_support.h"

namespace {

// Checks start-up mostly from outside: a test prepares a game folder and settings, launches the
// built program through run(), then judges it by its printed text, its state dump, its logs and
// the settings it leaves behind. The minimal game with sets instead calls runEngine inside the
// test process. SetUp isolates the process first and leaves the game folder empty, so each test
// has to write its configuration, and archives if it wants them, before starting anything.
struct StartUp : ::testing::Test {
  TempDir dir;
  std::string game;
  void SetUp() override {
    isolateProcess(dir);
    game = dir.file("game");
    ::mkdir(game.c_str(), 0755);
  }
  // Points the child at folders inside this test's own directory, so settings written by a test
  // before the launch are the ones the program reads, and its changes can be read back afterwards.
  std::vector<std::string> env() const {
    return {"XDG_RUNTIME_DIR=" + dir.file("run"), "ZOLT_SETTINGS_DIR=" + dir.file("settings")};
  }
  // Runs the real program headless; returns what it printed.
  std::string run(int frames, const std::string& extra = "") {
    std::vector<std::string> args = {builtProgram("zolt"), "--headless", "--frames", std::to_string(frames),
                                      "--dump-state", dir.file("state.json")};
    // Input events are optional; each line of the text is a frame number followed by the event.
    if (!extra.empty()) {
      writeFile(dir.file("events.txt"), extra);
      args.push_back("--input");
      args.push_back(dir.file("events.txt"));
    }
    args.push_back(game);
    std::string out;
    // Status 0 is expected even when start-up fails, so the fatal cases are told apart by their
    // output and the state dump.
    EXPECT_EQ(runProgram(args, env(), &out), 0);
    return out;
  }
  // The log is stored as CP932; converting it lets it be compared with the UTF-8 literals here.
  std::string startLog() { return platCp932ToUtf8(readFile(gameDataFolder(dir) + "/" + "起動ログ.txt")); }
};

std::string compiled(const std::string& source) {
  ScriptCompileOutput out;
  EXPECT_EQ(compileScriptSource(source, out), 0);
  return out.bytes;
}

}  // namespace

TEST_F(StartUp, MissingArchivesEndTheRunWithTheMessageAndTheLogStopsThere) {
  writeFile(game + "/_CONFIG.ZLT", makeConfig());
  platSettingsSetInt("Software\\zolttest", platUtf8ToCp932("ZOLT test"), "INIT_LOG", 1);
  std::string out = run(100);
  EXPECT_NE(out.find("起動に必要なファイルがみつかりません。"), std::string::npos) << out;
  std::string log = startLog();
  EXPECT_EQ(log.substr(0, log.find("\r\n")), "初期化開始");
  EXPECT_GE(log.size(), std::string("FAT読み込み開始\r\n").size());
  // The tail is compared with its line end included, so reading the archives must be the last step
  // logged.
  EXPECT_EQ(log.substr(log.size() - std::string("FAT読み込み開始\r\n").size()), "FAT読み込み開始\r\n") << log;
  EXPECT_NE(readFile(dir.file("state.json")).find("\"quitRequested\": 1"), std::string::npos);
}

TEST_F(StartUp, AGameWithoutStartFailsTheSameWay) {
  writeFile(game + "/_CONFIG.ZLT", makeConfig());
  // A valid script archive that merely lacks _START: the archive opens, and it is the missing
  // script that ends the run.
  ArchiveInput other;
  other.name = "OTHER";
  other.data = compiled("@END\n");
  std::string bytes, error;
  ASSERT_EQ(writeArchive(ARCHIVE_SCRIPT, {other}, bytes, error), 0);
  writeFile(game + "/zl_scr.zlt", bytes);
  std::string out = run(100);
  EXPECT_NE(out.find("起動に必要なファイルがみつかりません。"), std::string::npos) << out;
  EXPECT_NE(readFile(dir.file("state.json")).find("\"frameCounter\": 0,"), std::string::npos) << "the loop never ran";
}

TEST_F(StartUp, LeftShiftAtStartLeavesFullScreenAndEnds) {
  makeMinimalGame(game);
  std::string key = "Software\\zolttest", section = platUtf8ToCp932("ZOLT test");
  platSettingsSetInt(key, section, "CFG_SCR", 1);
  // Frame 0 comes before the first presented frame, so the key is already down while the program
  // starts.
  std::string out = run(100, "0 keydown LShift\n");
  EXPECT_NE(out.find("全画面モードを解除しました。"), std::string::npos) << out;
  EXPECT_NE(out.find("全画面で問題が生じる環境では最大化をご利用ください。"), std::string::npos);
  // The default of 9 tells a stored 0 from an entry that is missing.
  EXPECT_EQ(platSettingsGetInt(key, section, "CFG_SCR", 9), 0);
  run(3);  // the next start is an ordinary one
  EXPECT_NE(readFile(dir.file("state.json")).find("\"frame\": 3"), std::string::npos);
}

TEST_F(StartUp, MinimalGameRunsStartAndReadsItsSets) {
  writeFile(game + "/_CONFIG.ZLT", makeConfig());
  std::vector<ArchiveInput> scripts(3);
  scripts[0].name = "_START";
  scripts[0].data = compiled("!V1=7\n@JMP second\n");
  scripts[1].name = "SECOND";
  // The wait at the end keeps SECOND the current script until the ten frames are over, so the dump
  // can name it.
  scripts[1].data = compiled("!V2=8\n=\n");
  scripts[2].name = "_SPRSET";
  scripts[2].data = compiled("#RULE_SPR\nPREFIX:AK,ak_\n{\nBODY:1,b1\nFACE:a,fa\n}\n#END\n");
  std::string bytes, error;
  ASSERT_EQ(writeArchive(ARCHIVE_SCRIPT, scripts, bytes, error), 0) << error;
  writeFile(game + "/zl_scr.zlt", bytes);
  platSettingsSetInt(kDeveloperKey, kDeveloperSection, "ZL_LOG_SEQ", 1);
  EngineOptions o;
  o.headless = true;
  o.frames = 10;
  o.gameDir = game;
  o.dumpState = dir.file("state.json");
  EXPECT_EQ(runEngine(o), 0);
  std::string state = readFile(dir.file("state.json"));
  // V1 is set before the jump and V2 after it; both present shows that both scripts ran and the
  // jump kept the variables.
  EXPECT_NE(state.find("\"V\": {\"1\": 7, \"2\": 8}"), std::string::npos) << state;
  EXPECT_NE(state.find("\"script\": \"SECOND\""), std::string::npos) << state;
  std::string sequence = readFile(gameDataFolder(dir) + "/_LOG_SEQ.TXT");
  EXPECT_NE(sequence.find("_START\r\n"), std::string::npos) << sequence;
  EXPECT_NE(sequence.find("SECOND\r\n"), std::string::npos) << sequence;
  EXPECT_TRUE(fileExists(gameCacheFolder(dir) + "/_FONTSET.ZLT")) << "the glyph atlas was built and kept";
  EXPECT_TRUE(fileExists(gameDataFolder(dir) + "/save/save00.sav")) << "the exit steps wrote the system file";
}

TEST_F(StartUp, AHugeFontAdjustmentStartsWithTheLargestFontTheLayoutTakes) {
  makeMinimalGame(game);
  std::string config = makeConfig();
  // The configured base size, to which FONT_ADJ is added: 24 + 100000 gives the 100024 of the
  // message below.
  config[518] = 24;
  writeFile(game + "/_CONFIG.ZLT", config);
  std::string key = "Software\\zolttest", section = platUtf8ToCp932("ZOLT test");
  platSettingsSetInt(key, section, "FONT_ADJ", 100000);
  // The limit only guards against a hang: unclamped, this size once took minutes and gigabytes.
  std::string out;
  ASSERT_EQ(runProgram({builtProgram("zolt"), "--headless", "--frames", "3", game}, env(), &out, 60000), 0) << out;
  std::string atlas = readFile(gameCacheFolder(dir) + "/_FONTSET.ZLT");
  // With the size held to 64 a cell is 76 * 86 * 2 = 13072 bytes, and 9264 of them after the first
  // 128 bytes make 121099136.
  const int cell = (64 + 12) * (64 + 22) * 2;
  ASSERT_EQ(atlas.size(), 128u + 9264u * cell) << "an atlas of the largest size, 64";
  EXPECT_EQ((uint8_t)atlas[0], 64 + 12);
  EXPECT_EQ((uint8_t)atlas[1], 64 + 22);
  // The adjustment is written back relative to the base size: 64 - 24 = 40.
  EXPECT_EQ(platSettingsGetInt(key, section, "FONT_ADJ", 0), 40) << "the setting now says what was used";
  EXPECT_NE(out.find("zolt: the message font size 100024 (FONT_ADJ 100000) is outside what the layout can use; 64 is used"),
            std::string::npos)
      << out;
}
