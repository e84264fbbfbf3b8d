// A battle played by the whole engine, headless: MAP reads "mapctrl", scripted clicks on the first
// attack button win it, no clicks against a strong opponent lose it; either way the script goes
// on in script mode with V100 set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "base/options.h"
#include "core/main_loop.h"
#include "picture_encoder.h"
#include "platform/platform.h"
#include "script_compiler.h"
#include "support/archive_entries.h"
#include "support/test_support.h"

namespace {

// A script that does not compile is recorded as a failure without stopping the test, so the caller
// still gets whatever bytes the compiler left.
std::string compiled(const std::string& source) {
  ScriptCompileOutput out;
  EXPECT_EQ(compileScriptSource(source, out), 0);
  return out.bytes;
}

// The two opponents push the outcome in opposite directions: WEAK has 30 HP and a delay of 30000,
// STRONG has 500 HP and a delay of 300. Shrinking that gap could let either battle end the other
// way, or not end within the run's 400 frames.
const char kMapctrl[] =
    "#RULE_ETC\n:KARVEN\nHP,100\nCHG_MAX,100\nCHG,10,1\nATK_POW,10,20,30,40,100\nCOMBO,10,0\n"
    ":WEAK\nCHR_L,KAR,0\nCHR_R,FOE,0\nHP,30\nPOW,10,10\nNAME,Weak\nATK_MULTI,10\nATK_DELAY,30000\nSEQ,1,0\n"
    ":STRONG\nCHR_L,KAR,0\nCHR_R,FOE,0\nHP,500\nPOW,10,10\nNAME,Strong\nATK_MULTI,100\nATK_DELAY,300\n"
    "ATK_ANIM,HIT\nSEQ,1,0\n";
const char kObjects[] =
    "#RULE_ETC\n:KRV_A1\nTYPE:ABS,DEVOTE\nGRA:DOT\nX600,Y300,P1,W4,E\n"
    ":HIT\nTYPE:ABS,DEVOTE\nGRA:DOT\nX200,Y300,P1,W4,E\n"
    ":BATTLE_WIN\nTYPE:ABS,DEVOTE\nGRA:DOT\nX500,Y380,P1,W6,E\n"
    ":BATTLE_LOSE\nTYPE:ABS,DEVOTE\nGRA:DOT\nX500,Y380,P1,W6,E\n";

// Builds a whole game folder, runs the engine on it inside the test process and returns the state
// dump. The script copies V100 to V1 after @MAP, which shows that it went on, then sleeps in a
// loop so that it is still running when the frame limit ends the run.
std::string play(TempDir& dir, const std::string& battle, const std::string& events) {
  std::string game = dir.file("game");
  writeFile(game + "/_CONFIG.ZLT", makeConfig(2));
  std::string bytes, error;
  EXPECT_EQ(writeArchive(ARCHIVE_SCRIPT,
                         {entry("_START", compiled("@MAP " + battle + "\n!V1=V100\n@LOOP\n{\n@SLEEP 100\n}\n")),
                          entry("MAPCTRL", compiled(kMapctrl)), entry("_OBJECT", compiled(kObjects))},
                         bytes, error),
            0)
      << error;
  writeFile(game + "/zl_scr.zlt", bytes);
  // These names must match the scripts: KAR and FOE are the CHR_L and CHR_R of both opponents, DOT
  // is the GRA of each object.
  std::vector<ArchiveInput> pictures = {
      entry("BRT_BG2", solid(1024, 768, 0xFF203040u)), entry("KAR", solid(200, 400, 0xFF40C040u)),
      entry("FOE", solid(200, 400, 0xFFC04080u)), entry("DOT", solid(10, 10, 0xFFFF0000u))};
  for (int s = 0; s < 4; ++s) pictures.push_back(entry("BT_ATBT_" + std::to_string(s), solid(99, 99, 0xFF808080u)));
  EXPECT_EQ(writeArchive(ARCHIVE_GRAPHICS, pictures, bytes, error), 0) << error;
  writeFile(game + "/zl_gra.zlt", bytes);
  writeFile(dir.file("events.txt"), events);
  EngineOptions o;
  o.headless = true;
  o.frames = 400;
  o.gameDir = game;
  o.inputScript = dir.file("events.txt");
  o.dumpState = dir.file("state.json");
  EXPECT_EQ(runEngine(o), 0);
  return readFile(dir.file("state.json"));
}

TEST(BattleRun, ScriptedClicksWinAndNoClicksLose) {
  struct Case { const char* battle; std::string events; int result; };
  std::string clicks;
  // Thirteen clicks, at frames 40, 60 and so on to 280, all well before the run ends at frame 400.
  for (int f = 40; f < 300; f += 20) clicks += std::to_string(f) + " click 511 576\n";
  const Case cases[] = {{"weak", clicks, 1}, {"strong", "", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.battle);
    // A new folder for each case, so the second cannot read the first one's state.json.
    TempDir dir;
    isolateProcess(dir);
    std::string state = play(dir, c.battle, c.events);
    EXPECT_EQ(bankValue(state, "V", 100), c.result);
    EXPECT_EQ(bankValue(state, "V", 1), c.result);  // the script went on after the battle
    EXPECT_EQ(field(state, "gameMode"), "1");
  }
}

}  // namespace
