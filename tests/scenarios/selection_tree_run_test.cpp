// The selection tree played by the whole engine, headless, from its start script: SELTREE opens
// the tree, clicks walk down to a scene, the scene plays as a recollection (S1 = 2) and comes back
// with SELTREE CONTINUE to the same level, and right clicks walk back up and close the tree into
// script mode. Runs cut at growing frame counts give the state dump at each point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "base/options.h"
#include "core/main_loop.h"
#include "platform/platform.h"
#include "script_compiler.h"
#include "support/archive_entries.h"
#include "support/test_support.h"

namespace {

// Builds a small game in a temporary folder, plays one fixed list of clicks against it and
// compares the dumped state with a table of expected values. compiled turns script text into
// archive bytes, play writes the config, both archives and the event list before running the
// engine, and treeOf cuts the tree's object out of the dump. Each row starts a new game with the
// same input, so the frame count is all that differs between runs.
std::string compiled(const std::string& source) {
  ScriptCompileOutput out;
  EXPECT_EQ(compileScriptSource(source, out), 0);
  return out.bytes;
}

// The chapter, group and first scene lines all carry 40,40, so the same click at 100,60 picks one
// entry on each level. _START sets E1, E2 and E3, matching the numbers of those three lines; E4
// stays unset for the LOCKED one.
const char kTree[] =
    "#RULE_ETC\nEXIT:560,420,620,470\nPAGE:20,430,70,430,130,430,170,430\nDESC1:8,6,0\nDESC2:8,6,0\n"
    "DESC3:8,6,0\n"
    "●1,40,40,ONE,CH1\n○2,40,40,GROUP,GR1\n・3,40,40,SCENE,SCENE_A,PIC,380,40\n・4,40,120,LOCKED,SCENE_A,PIC,380,180\n";

// The tree part of the state dump.
std::string treeOf(const std::string& json) {
  size_t at = json.find("\"selectionTree\": ");
  if (at == std::string::npos) return "";
  // 17 is the length of the search text, quotes, colon and blank included, which leaves at on the
  // opening brace.
  at += 17;
  // Cutting at the first closing brace works only while the tree's object holds no nested object.
  return json.substr(at, json.find('}', at) + 1 - at);
}

std::string play(TempDir& dir, int frames) {
  std::string game = dir.file("game");
  writeFile(game + "/_CONFIG.ZLT", makeConfig(0));
  std::string bytes, error;
  // V1 counts how often _START gets past SELTREE, so it stays 0 until the tree closes. SCENE_A
  // counts its plays in V3 and copies S1 to V5. The V3=99 after SELTREE CONTINUE would show up in
  // the dump if the scene ever ran on past that command.
  EXPECT_EQ(writeArchive(ARCHIVE_SCRIPT,
                         {entry("_START", compiled("!E1=1\n!E2=1\n!E3=1\n@SELTREE\n!V1=V1+1\n@LOOP\n{\n@SLEEP 100\n}\n")),
                          entry("SCENE_A", compiled("!V3=V3+1\n!V5=S1\n@SLEEP 1000\n@SELTREE CONTINUE\n!V3=99\n@END\n")),
                          entry("SELTREE", compiled(kTree))},
                         bytes, error),
            0)
      << error;
  writeFile(game + "/zl_scr.zlt", bytes);
  std::vector<ArchiveInput> pictures;
  // Every level, the top one included, gets a full-screen picture plus _ONM and _MASK pictures of
  // 240 by 60.
  for (const char* level : {"CP01", "CH1", "GR1"}) {
    pictures.push_back(entry(level, solid(640, 480, 0xFF203040u)));
    pictures.push_back(entry(std::string(level) + "_ONM", solid(240, 60, 0x80FFFF00u)));
    pictures.push_back(entry(std::string(level) + "_MASK", solid(240, 60, 0xFF505050u)));
  }
  pictures.push_back(entry("PIC", solid(200, 120, 0xFF00A000u)));
  pictures.push_back(entry("ST_EXIT", solid(60, 50, 0xFFC02020u)));
  EXPECT_EQ(writeArchive(ARCHIVE_GRAPHICS, pictures, bytes, error), 0) << error;
  writeFile(game + "/zl_gra.zlt", bytes);
  // Three clicks go from level 0 to 1, to 2 and into the scene; three right clicks go back from 2
  // to 1, to 0 and out. The gap between frames 120 and 300 must hold the scene's 1000 ms sleep,
  // about 63 frames at 16 ms, and the return to the tree.
  writeFile(dir.file("events.txt"),
            "60 click 100 60\n90 click 100 60\n120 click 100 60\n"
            "300 rclick 300 300\n330 rclick 300 300\n360 rclick 300 300\n");
  EngineOptions o;
  o.headless = true;
  o.frames = frames;
  o.gameDir = game;
  o.inputScript = dir.file("events.txt");
  o.dumpState = dir.file("state.json");
  EXPECT_EQ(runEngine(o), 0);
  return readFile(dir.file("state.json"));
}

}  // namespace

TEST(SelectionTreeRun, AScenePlaysAndComesBackAndTheTreeClosesIntoScriptMode) {
  // Each frame count falls between two events, clear of the change before it: 110 comes after the
  // second click, 315 after the first right click. A scene in play keeps level 2 with open at 0,
  // which is how the tree can come back at the same level.
  struct Point { int frames; const char* gameMode; const char* script; int s1, v1, v3; const char* tree; } points[] = {
      {50, "9", "_START", 0, 0, 0, "{\"open\": 1, \"level\": 0, \"chapter\": 0, \"group\": 0, \"page\": 0}"},
      {110, "9", "_START", 0, 0, 0, "{\"open\": 1, \"level\": 2, \"chapter\": 0, \"group\": 0, \"page\": 0}"},
      {210, "1", "SCENE_A", 2, 0, 1, "{\"open\": 0, \"level\": 2, \"chapter\": 0, \"group\": 0, \"page\": 0}"},
      {280, "9", "_START", 0, 0, 1, "{\"open\": 1, \"level\": 2, \"chapter\": 0, \"group\": 0, \"page\": 0}"},
      {315, "9", "_START", 0, 0, 1, "{\"open\": 1, \"level\": 1, \"chapter\": 0, \"group\": 0, \"page\": 0}"},
      {400, "1", "_START", 0, 1, 1, "{\"open\": 0, \"level\": 0, \"chapter\": 0, \"group\": 0, \"page\": 0}"},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.frames);
    // A new folder for each row keeps files written by one run from reaching the next.
    TempDir dir;
    isolateProcess(dir);
    std::string state = play(dir, p.frames);
    EXPECT_EQ(field(state, "gameMode"), p.gameMode);
    EXPECT_EQ(field(state, "script"), std::string("\"") + p.script + "\"");
    EXPECT_EQ(bankValue(state, "S", 1), p.s1);
    EXPECT_EQ(bankValue(state, "V", 1), p.v1);
    EXPECT_EQ(bankValue(state, "V", 3), p.v3);
    EXPECT_EQ(treeOf(state), p.tree);
    // V5 was stored by the scene itself, so it proves that S1 was already 2 when the script read
    // it, not just at the dump.
    if (p.s1 == 2) {
      EXPECT_EQ(bankValue(state, "V", 5), 2) << "S1 inside the scene";
    }
  }
}
