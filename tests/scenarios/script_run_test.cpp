// Whole game folders built by the kit (compile, pack, config build) and run headless; the script
// system checked through the state dump.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "core/main_loop.h"
#include "kit/kit_test_util.h"
#include "support/test_support.h"

namespace {

// Each test writes script sources into a temporary folder, has the kit compile and pack them,
// plays the result for a set number of frames and reads variables and fields out of the dumped
// state. SetUp prepares the isolated process and the game folder first; build then fills that
// folder and run plays whatever it holds. Both can be called again in one test, so a case may
// repack the scripts or add a save file between runs. Scripts that must still be active when the
// frames run out end in the kIdle loop.
struct ScriptRun : ::testing::Test {
  TempDir dir;
  std::string game;
  void SetUp() override {
    isolateProcess(dir);
    game = dir.file("game");
    ::mkdir(game.c_str(), 0755);
  }

  // Compiles each (name, source) and packs them into "zl_scr.zlt" in that order.
  void build(const std::vector<std::pair<std::string, std::string>>& scripts,
             const std::vector<std::string>& packOptions = {}) {
    // Order matters in this argument list: archive path, then options, then the compiled files,
    // which the loop below appends one at a time.
    std::vector<std::string> pack = {"pack", "script", game + "/zl_scr.zlt"};
    pack.insert(pack.end(), packOptions.begin(), packOptions.end());
    for (const auto& [name, source] : scripts) {
      // The script's name reaches the pack step only through the path of its .CMP file; nothing
      // else passes it on.
      std::string src = dir.file("src/" + name + ".S"), out = dir.file("src/" + name + ".CMP");
      writeFile(src, source);
      KitRun r = runKit({"compile", src, out});
      ASSERT_EQ(r.status, 0) << name << ": " << r.err;
      pack.push_back(out);
    }
    KitRun r = runKit(pack);
    ASSERT_EQ(r.status, 0) << r.err;
    writeFile(dir.file("game.ini"),
              "gameName = \"zolttest\"\ngameTitle = \"Script run\"\nscreenSizeCode = 0\n"
              "volumeMaster = 255\nvolumeBgm = 255\nvolumeCv = 255\nvolumeSe = 255\n");
    r = runKit({"config", "build", dir.file("game.ini"), game + "/_CONFIG.ZLT"});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Runs the engine in-process and returns the state dump.
  std::string run(int frames, const std::string& events = "", long seed = -1) {
    EngineOptions o;
    o.headless = true;
    o.frames = frames;
    o.gameDir = game;
    o.dumpState = dir.file("state.json");
    // With empty events no input script is set at all, so the run gets no clicks.
    if (!events.empty()) {
      writeFile(dir.file("events.txt"), events);
      o.inputScript = dir.file("events.txt");
    }
    // A negative seed means none was asked for, which keeps 0 usable as a real seed.
    if (seed >= 0) {
      o.hasSeed = true;
      o.seed = (unsigned)seed;
    }
    // This function returns a value, so gtest's ASSERT_ macros can't be used here; after a failure
    // the dump is still read and returned.
    EXPECT_EQ(runEngine(o), 0);
    return readFile(dir.file("state.json"));
  }
};

// Loops for good, one VSYNC a round, so the run ends by its frame count with gameMode still 1. A
// script that reached END with no call open would leave gameMode at 0.
const char kIdle[] = ":IDLE\n@VSYNC\n@GO IDLE\n";

}  // namespace

TEST_F(ScriptRun, CallAndReturnAcrossScriptsThenEndWithoutACallStops) {
  // V3 can only become 6 if sub ran first (V2 = 5) and the caller then resumed on the line after
  // CALL.
  build({{"_start", "!V1=1\n@CALL sub\n!V3=V2+1\n@END\n"}, {"sub", "!V2=5\n@RETURN\n"}});
  std::string state = run(10);
  EXPECT_EQ(bankValue(state, "V", 1), 1);
  EXPECT_EQ(bankValue(state, "V", 2), 5);
  EXPECT_EQ(bankValue(state, "V", 3), 6) << "the caller went on after its CALL";
  EXPECT_EQ(field(state, "gameMode"), "0") << "END with no call stops the game";
  EXPECT_EQ(field(state, "script"), "\"_START\"");
  // Lines in the dump count from 0: END is the fourth source line, so it reads 3.
  EXPECT_EQ(field(state, "line"), "3");
  EXPECT_EQ(bankValue(state, "S", 800), 0);
}

TEST_F(ScriptRun, ReturnRestoresTheCallersBlockDepth) {
  // S801 is read at three points: inside both blocks (2), back in the caller's block (1) and after
  // it closes (0). RETURN leaves sub with its own block still open, so the caller's depth has to
  // be put back. The +10 makes V6 = 10 tell a depth of 0 from a line that never ran.
  build({{"_start", std::string("@IF V0=0\n{\n@CALL sub\n!V5=S801\n}\n!V6=S801+10\n") + kIdle},
         {"sub", "@IF V0=0\n{\n!V2=S801\n@RETURN\n}\n"}});
  std::string state = run(10);
  EXPECT_EQ(bankValue(state, "V", 2), 2) << "the sub-script counts on from the caller's depth";
  EXPECT_EQ(bankValue(state, "V", 5), 1);
  EXPECT_EQ(bankValue(state, "V", 6), 10);
  EXPECT_EQ(field(state, "gameMode"), "1");
}

TEST_F(ScriptRun, JumpToALabelOfAnotherScript) {
  // V1 stays 0 because the jump lands past the first line of the other script, and V9 stays 1
  // because nothing after JMP runs. The target is written "There" and the label ":THERE", so the
  // match ignores case.
  build({{"_start", "!V9=1\n@JMP other:There\n!V9=2\n"},
         {"other", std::string("!V1=1\n:THERE\n!V2=2\n") + kIdle}});
  std::string state = run(10);
  EXPECT_EQ(bankValue(state, "V", 9), 1);
  EXPECT_EQ(bankValue(state, "V", 1), 0);
  EXPECT_EQ(bankValue(state, "V", 2), 2);
  EXPECT_EQ(field(state, "script"), "\"OTHER\"");
}

TEST_F(ScriptRun, SystemVariableTenRunsOneCommandPerFrame) {
  // There are 100 additions for 30 frames, so the script can't run out. At one command a frame V1
  // can't pass 30; the lower bound of 20 leaves room for frames spent before the additions start.
  std::string source = "!S10=1\n";
  for (int k = 0; k < 100; ++k) source += "!V1=V1+1\n";
  build({{"_start", source}});
  std::string state = run(30);
  long v1 = bankValue(state, "V", 1);
  EXPECT_GE(v1, 20);
  EXPECT_LE(v1, 30);
}

TEST_F(ScriptRun, RandomDrawsRepeatWithTheSeed) {
  build({{"_start", std::string("!V1=Q1900\n!V2=Q1900\n!V3=Q1900\n") + kIdle}});
  std::string a = run(3, "", 42), b = run(3, "", 42), c = run(3, "", 43);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(bankValue(a, "V", n), bankValue(b, "V", n)) << n;
  // Single draws may coincide under different seeds, so the test fails only if all three are
  // equal.
  EXPECT_FALSE(bankValue(a, "V", 1) == bankValue(c, "V", 1) && bankValue(a, "V", 2) == bankValue(c, "V", 2) &&
               bankValue(a, "V", 3) == bankValue(c, "V", 3));
}

TEST_F(ScriptRun, AScriptWithoutALineBaseCountsAsRead) {
  const std::string source = std::string("hello\n!V1=S809+1\n") + kIdle;
  // V1 = S809 + 1 gives 2 for read and 1 for unread, while 0 would mean the line was never
  // reached. The click answers the "hello" text so that the script gets that far.
  build({{"_start", source}}, {"--no-read", "_start"});
  std::string state = run(20, "wait click 10 10\n");
  EXPECT_EQ(bankValue(state, "V", 1), 2) << "S809 = 1: read";

  build({{"_start", source}});
  state = run(20, "wait click 10 10\n");
  EXPECT_EQ(bankValue(state, "V", 1), 1) << "a first reading is unread";
}

TEST_F(ScriptRun, ScriptMessagesGoToStderrWhenAsked) {
  build({{"_start", std::string("@JMP nowhere\n!V1=1\n") + kIdle}});
  std::string out;
  // The engine runs as a separate program here so that its output can be captured; its runtime and
  // settings folders are pointed into the temporary folder.
  std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + dir.file("run"), "ZOLT_SETTINGS_DIR=" + dir.file("settings")};
  ASSERT_EQ(runProgram({builtProgram("zolt"), "--headless", "--frames", "5", "--log-script-errors", game}, env, &out), 0);
  // Messages count lines from 1, unlike the line field of the state dump, and show the names in
  // capitals. The missing script doesn't end the run with an error: the exit status is still 0.
  EXPECT_NE(out.find("_START.S(1): スクリプト(NOWHERE)がない\n"), std::string::npos) << out;
  ASSERT_EQ(runProgram({builtProgram("zolt"), "--headless", "--frames", "5", game}, env, &out), 0);
  EXPECT_EQ(out.find("NOWHERE"), std::string::npos) << "the channel keeps nothing by default";
}

TEST_F(ScriptRun, GameInitTellsWhetherAnySaveExists) {
  // V1 is set before GAMEINIT and V2 after it, so V1 shows the clearing and V2 survives to report
  // S24. Adding 1 keeps S24 = 0 apart from a V2 that was never set.
  build({{"_start", std::string("!V1=5\n@GAMEINIT\n!V2=S24+1\n") + kIdle}});
  std::string state = run(5);
  EXPECT_EQ(bankValue(state, "V", 1), 0) << "a new game clears the game variables";
  EXPECT_EQ(bankValue(state, "V", 2), 2) << "no save file: S24 = 1";

  // The file holds a single "x", so its presence is what changes S24, not a valid save inside.
  writeFile(gameDataFolder(dir) + "/save/save200.sav", "x");
  state = run(5);
  EXPECT_EQ(bankValue(state, "V", 2), 1) << "save200 exists: S24 = 0";
}

// A SELECT and a CLICKMAP played through input events: the pointer hovers, a click decides, a
// right click takes the CANCEL case. Without "sys_sel" the single button lies across the centre.
TEST_F(ScriptRun, ChoicesAndClickMapsTakeClicksAndCancels) {
  // F1 is never set, so the condition on B fails and A is the single button that the click at
  // 320,240 lands on. V9 = S801 + 1 comes out as 1 only when the block depth is back to 0.
  const std::string select =
      std::string("@SELECT\n{\n<A\n!V1=1\n<B(F1=1)\n!V1=2\n<CANCEL\n!V1=3\n}\n!V9=S801+1\n") + kIdle;
  const std::string map =
      std::string("@CLICKMAP whole\n{\n<A\n!V2=1\n<cancel\n!V2=3\n}\n!V9=S801+1\n") + kIdle;
  // One area covers the full 640 by 480 screen, so a click at any point takes case A.
  const std::string maps = "#RULE_MAP_OLD\n:WHOLE\nTYPE:0\n0,0,0,640,480\n";
  // The field bank holds the number of a V variable: 1 for the SELECT cases, 2 for the CLICKMAP
  // ones.
  struct Case {
    const std::string* source;
    const char* events;
    int bank, value;
  } cases[] = {
      {&select, "wait click 320 240\n", 1, 1},
      {&select, "wait rclick 320 240\n", 1, 3},
      {&map, "wait click 100 100\n", 2, 1},
      {&map, "wait rclick 100 100\n", 2, 3},
  };
  for (const Case& c : cases) {
    build({{"_start", *c.source}, {"_MAP", maps}});
    std::string state = run(60, c.events);
    EXPECT_EQ(bankValue(state, "V", c.bank), c.value) << c.events;
    EXPECT_EQ(bankValue(state, "V", 9), 1) << "the block was left";
    EXPECT_EQ(field(state, "gameMode"), "1");
  }
}
