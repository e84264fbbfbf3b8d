// The manpu machine frame by frame: definitions read into a slot, the program run by
// stepManpus, what each frame shows.
#include <functional>
#include <sstream>

#include "base/setting_vars.h"
#include "core/input.h"
#include "graphics/manpu_compiler.h"
#include "manpu_fixture.h"
#include "platform/automation.h"

namespace {

using Probe = std::function<int(const ManpuSlot&)>;

int shownFrame(const ManpuSlot& m) { return m.state == 0 ? 0 : m.frame; }

// The probe after each of n frames, as "a b c ...".
std::string trace(int n, const Probe& probe, int slot = 0) {
  std::ostringstream out;
  for (int k = 0; k < n; ++k) {
    stepManpus();
    out << (k ? " " : "") << probe(gManpus[slot]);
  }
  return out.str();
}

std::string repeat(const std::string& item, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += (k ? " " : "") + item;
  return s;
}

struct TraceCase {
  const char* what;
  std::vector<std::string> definition;  // after ":A"
  int frames;
  Probe probe;
  std::string want;
};

using ManpuMachine = ManpuFixture;

TEST_F(ManpuMachine, ProgramsFrameByFrame) {
  const std::string sixOnes = repeat("1", 6), sixTwos = repeat("2", 6);
  const std::string round = sixOnes + " " + sixTwos;
  const TraceCase cases[] = {
      {"a counted loop with waits (default wait 2)",
       {"GRA_C:M,2", "[3, P1, W4, P2, W4, ], E"},
       37,
       shownFrame,
       round + " " + round + " " + round + " 0"},
      {"the frame after E is idle and the chain starts after one frame", {"P1,E", "CHAIN:B"}, 5,
       [](const ManpuSlot& m) { return m.frame + 10 * m.state; }, "11 11 10 12 12"},
      {"a table that runs back and forth", {"TABLE0R:1,2,3", "[0,?0>0,]"}, 8,
       [](const ManpuSlot& m) { return m.registers[0]; }, "1 2 3 2 1 2 3 2"},
      {"a table that stops on its last value", {"TABLE1S:4,5,6", "[0,?1>1,]"}, 6,
       [](const ManpuSlot& m) { return m.registers[1]; }, "4 5 6 6 6 6"},
      {"a table read into the frame", {"GRA_C:M,3", "TABLE2:3,1", "[0,P>2,]"}, 4,
       [](const ManpuSlot& m) { return m.frame; }, "3 3 3 1"},
      {"a register copied from another", {"?4=7,?5?4,?5+3,~"}, 1,
       [](const ManpuSlot& m) { return m.registers[5]; }, "10"},
      {"opacity clamps, relative and from a table", {"TABLE3:400", "F200,F+100,~,F-128,F-128,~,F>3,~"}, 3,
       [](const ManpuSlot& m) { return m.opacity; }, "255 0 255"},
      {"turns wrap", {"R250,R+10,RY=3,RY-5,RX+127,RX+127,RX+10,~"}, 1,
       [](const ManpuSlot& m) { return m.turn * 1000000 + m.turnY * 1000 + m.turnX; }, "4254008"},
      {"an endless loop yields once a round", {"[0,X+1,]"}, 4, [](const ManpuSlot& m) { return m.x; }, "1 2 3 4"},
      {"at most 10 instructions a frame", {"X+1,X+1,X+1,X+1,X+1,X+1,X+1,X+1,X+1,X+1,X+1,X+1,~"}, 2,
       [](const ManpuSlot& m) { return m.x; }, "10 12"},
      {"halt keeps the frame shown and runs no more", {"GRA_C:M,2", "P2,H,X9"}, 4,
       [](const ManpuSlot& m) { return m.state * 10 + m.frame + m.x * 100; }, "12 12 22 22"},
      {"W takes the default wait when 0, T sets it", {"T3,P1,W,X1,~"}, 7,
       [](const ManpuSlot& m) { return m.x; }, "0 0 0 0 0 0 1"},
      {"the inner and the outer loop", {"{2,[2,X+1,~,],X+10,},~"}, 6,
       [](const ManpuSlot& m) { return m.x; }, "1 2 13 14 24 0"},
  };
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = {":A"};
    lines.insert(lines.end(), c.definition.begin(), c.definition.end());
    lines.insert(lines.end(), {":B", "P2,W9"});
    setManpuDefinitions(lines);
    startManpu("A", 0, false);
    ASSERT_EQ(slot().state, 1);
    EXPECT_EQ(trace(c.frames, c.probe), c.want);
    clearObjects();
  }
}

TEST_F(ManpuMachine, WaitsCountTheSkippedFrames) {
  setManpuDefinitions({":A", "GRA_C:M,2", "P1,W6,P2,~"});
  startManpu("A", 0, false);
  step();  // P1, wait 2
  gEngine.framesBehind = 2;
  stepManpus();  // three passes: wait 2 -> 1 -> 0 and W6, then 5
  EXPECT_EQ(slot().frame, 1);
  EXPECT_EQ(slot().wait, 5);
  stepManpus();  // 4, 3, 2
  stepManpus();  // 1, 0 and P2
  EXPECT_EQ(slot().frame, 2);
  gEngine.framesBehind = 0;
}

TEST_F(ManpuMachine, FrameNamesOfEachPictureLine) {
  struct Case {
    std::string line;
    size_t count;
    std::string first, last;
  } cases[] = {
      {"GRA_C:M,9", 9, "M1", "M9"},
      {"GRA_C:M,12", 12, "M01", "M12"},
      {"GRA_C:m,100", 100, "M001", "M100"},
      {"GRA_C:M,300", 255, "M001", "M255"},  // frames past 255 are cut
      {"GRA_C:M,-4", 0, "", ""},
      {"GRA:M2,N1,,M3", 2, "M2", "N1"},     // an empty field ends the list
      {"GRA_S:SHEET,3,2", 6, "SHEET", "SHEET"},
      {"GRA_S:SHEET,0,2", 0, "", ""},        // no columns: the line is left out
      {"GRA_S:SHEET,3,0", 0, "", ""},
      {"GRA_S:SHEET,100,100", 255, "SHEET", "SHEET"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    setManpuDefinitions({":A", c.line, "~"});
    startManpu("A", 0, false);
    ASSERT_EQ(slot().frames.size(), c.count);
    if (c.count) {
      EXPECT_EQ(slot().frames.front().name, c.first);
      EXPECT_EQ(slot().frames.back().name, c.last);
    }
    clearObjects();
  }
  // Decoded at once: the pictures that exist have their textures, the others stay empty.
  setManpuDefinitions({":A", "GRA_C:M,4", "~"});
  startManpu("A", 0, false);
  for (int k = 0; k < 3; ++k) EXPECT_GE(slot().frames[k].texture, 0) << k;
  EXPECT_EQ(slot().frames[3].texture, -1);
  clearObjects();
  // The cells of a sheet, row by row.
  setManpuDefinitions({":A", "GRA_S:SHEET,3,2", "~"});
  startManpu("A", 0, false);
  for (int k = 0; k < 6; ++k) {
    const ManpuFrame& f = slot().frames[k];
    ASSERT_GE(f.picture, 0);
    EXPECT_EQ(f.width, 10);
    EXPECT_EQ(f.height, 10);
    EXPECT_EQ(platPicturePixels(f.picture)[0], 10 * (k + 1)) << k;
  }
}

TEST_F(ManpuMachine, StartRulesAndTheDataModelDefaults) {
  setManpuDefinitions({":A", "GRA_C:M,2", "X5,P1,W9", ":B", "P2", ":$A", "X9,~"});
  startManpu("nope", 0, false);  // no definition: nothing changes
  EXPECT_EQ(slot().state, 0);
  startManpu("a", 0, false);
  EXPECT_EQ(slot().name, "A");
  EXPECT_EQ(slot().layer, 1);
  EXPECT_EQ(slot().opacity, 255);
  EXPECT_EQ(slot().zoom, 1000);
  EXPECT_EQ(slot().distance, 1000);
  EXPECT_EQ(slot().defaultWait, 2);
  for (const ManpuSubPicture& s : slot().subs) {
    EXPECT_EQ(s.opacity, 255);
    EXPECT_EQ(s.zoom, 1000);
  }
  step();
  EXPECT_EQ(slot().x, 5);
  startManpu("A", 0, false);  // the name the slot holds: nothing changes
  EXPECT_EQ(slot().pc, 5);
  startManpu("NOPE", 0, false);
  EXPECT_EQ(slot().name, "A");
  startManpu("A", 5, false);  // slots beyond 0..4 are left alone
  startManpu("A", -1, false);
  startManpu("", 0, false);
  EXPECT_EQ(slot().state, 0);
  EXPECT_TRUE(slot().frames.empty());
  EXPECT_EQ(slot().name, "");
  // An idle slot starts the same name again.
  startManpu("A", 0, false);
  EXPECT_EQ(slot().state, 1);
  clearObjects();
  // ":$" + name while skipping, in the read-skip state or with G62.
  for (int how = 0; how < 4; ++how) {
    gEngine.skipMode = how == 1;
    gEngine.skipRequest = how == 2;
    setSettingVar(kSetShortEffects, how == 3);
    startManpu("A", 0, false);
    step();
    EXPECT_EQ(slot().x, how == 0 ? 5 : 9) << how;
    clearObjects();
  }
  gEngine.skipMode = gEngine.skipRequest = 0;
  setSettingVar(kSetShortEffects, 0);
  // Without a "$" definition skipping takes the plain one.
  gEngine.skipMode = 1;
  startManpu("B", 0, false);
  EXPECT_EQ(slot().name, "B");
  gEngine.skipMode = 0;
}

TEST_F(ManpuMachine, DevoteHoldsTheScriptAndCatchUpRunsToTheHalt) {
  setManpuDefinitions({":A", "TYPE:DEVOTE", "GRA_C:M,2", "P1,W30,P2,X+5,H,X+100"});
  startManpu("A", 0, false);
  EXPECT_EQ(gEngine.objectScriptState, 1);
  EXPECT_EQ(gEngine.scriptYield, 1);
  // The interpreter does nothing while it is held.
  EXPECT_EQ(stepScript(), 1);
  step(10);
  EXPECT_EQ(gEngine.objectScriptState, 1);
  clearObjects();
  EXPECT_EQ(gEngine.objectScriptState, 0);  // stopping the slot lets the script go

  gEngine.scriptYield = 0;
  startManpu("A", 0, true);
  EXPECT_EQ(gEngine.objectScriptState, 0);
  EXPECT_EQ(slot().state, 2);
  EXPECT_EQ(slot().frame, 2);
  EXPECT_EQ(slot().x, 5);
  // Catch-up while nothing holds the script runs nothing.
  clearObjects();
  setManpuDefinitions({":A", "P1,X5,H"});
  startManpu("A", 0, true);
  EXPECT_EQ(slot().x, 0);
  clearObjects();
  // A program that never lets go stops at 1000 instructions.
  setManpuDefinitions({":A", "TYPE:DEVOTE", "[0,X+1,]"});
  startManpu("A", 0, true);
  EXPECT_EQ(gEngine.objectScriptState, 1);
  EXPECT_GT(slot().x, 300);
  EXPECT_LT(slot().x, 1000);
}

TEST_F(ManpuMachine, ClickHoldsUntilAClickFastForwardsIt) {
  setManpuDefinitions({":A", "TYPE:CLICK", "GRA_C:M,2", "P1,W200,P2,H"});
  startManpu("A", 0, false);
  EXPECT_EQ(gEngine.objectScriptState, 2);
  step(20);
  EXPECT_EQ(gEngine.objectScriptState, 2);
  EXPECT_EQ(slot().frame, 1);
  gEngine.mouseX = 100;
  gEngine.mouseY = 100;
  EXPECT_TRUE(onPress(1));  // the click goes to the manpu
  EXPECT_EQ(gEngine.objectScriptState, 0);
  EXPECT_EQ(slot().state, 2);
  EXPECT_EQ(slot().frame, 2);
  // DEVOTE is not fast-forwarded by a click.
  clearObjects();
  setManpuDefinitions({":A", "TYPE:DEVOTE", "P1,W200,H"});
  startManpu("A", 0, false);
  onPress(1);
  EXPECT_EQ(gEngine.objectScriptState, 1);
  // Nor does the fast-forward run away on a program that never lets go.
  clearObjects();
  setManpuDefinitions({":A", "TYPE:CLICK", "[0,X+1,]"});
  startManpu("A", 0, false);
  fastForwardManpus();
  EXPECT_EQ(gEngine.objectScriptState, 2);
  EXPECT_EQ(slot().x, 1000);
}

TEST_F(ManpuMachine, ChainStartsWhenTheProgramEnds) {
  setManpuDefinitions({":A", "GRA_C:M,2", "TYPE:DEVOTE", "P1,E", "CHAIN:B", ":B", "GRA_C:N,3", "P3,W5,E"});
  startManpu("A", 2, false);
  step(2);
  EXPECT_EQ(slot(2).name, "A");
  step();  // E: A stops, lets the script go, B starts and waits one frame
  EXPECT_EQ(gEngine.objectScriptState, 0);
  EXPECT_EQ(slot(2).name, "B");
  EXPECT_EQ(slot(2).frames.size(), 3u);
  EXPECT_EQ(slot(2).frame, 0);
  step();
  EXPECT_EQ(slot(2).frame, 3);
  step(8);
  EXPECT_EQ(slot(2).state, 0);
  EXPECT_EQ(slot(2).name, "");
}

TEST_F(ManpuMachine, ContKeepsTheFramesAndTheSaveNamesSayWhose) {
  setManpuDefinitions({":A", "TYPE:ABS", "GRA_C:M,3", "X4,P2", ":B", "TYPE:CONT", "GRA_C:N,2", "X+3,~"});
  startManpu("A", 1, false);
  step();
  startManpu("B", 1, false);
  EXPECT_EQ(slot(1).frames.size(), 3u);
  EXPECT_EQ(slot(1).frames[0].name, "M1");
  step();
  EXPECT_EQ(slot(1).frame, 2);  // the registers run on
  EXPECT_EQ(slot(1).x, 7);
  std::string last, frames;
  manpuSaveNames(1, &last, &frames);
  EXPECT_EQ(last, "B");
  EXPECT_EQ(frames, "A");
  // A loaded game brings them back in that order: A's frames, B's program.
  std::string lastStarted[5] = {"", last, "", "", ""}, framesOf[5] = {"", frames, "", "", ""};
  restoreManpus(lastStarted, framesOf);
  EXPECT_EQ(slot(1).lastStarted, "B");
  EXPECT_EQ(slot(1).name, "A");
  EXPECT_EQ(slot(1).frames.size(), 3u);
  EXPECT_EQ(slot(1).frames[1].name, "M2");
}

TEST_F(ManpuMachine, OnDemandLoadingHoldsOneDecodedFrame) {
  setManpuDefinitions({":A", "TYPE:OFF_MEM", "GRA_C:M,3", "P1,P2,P3,H"});
  int textures = platTextureCount();
  startManpu("A", 0, false);
  for (const ManpuFrame& f : slot().frames) EXPECT_EQ(f.picture, -1);
  for (int k = 1; k <= 3; ++k) {
    step(2);
    int decoded = 0;
    for (const ManpuFrame& f : slot().frames) decoded += f.picture >= 0;
    EXPECT_EQ(decoded, 1) << k;
    EXPECT_EQ(slot().loadedFrame, k);
    EXPECT_GE(slot().frames[k - 1].texture, 0);
    EXPECT_EQ(platTextureCount(), textures + 1);
  }
  clearObjects();
  EXPECT_EQ(platTextureCount(), textures);
}

TEST_F(ManpuMachine, AnUnknownLetterIsReportedAndEndsTheProgram) {
  gOptions.logScriptErrors = true;
  setManpuDefinitions({":A", "GRA_C:M,2", "P1,Z3,P2", "X5"});
  testing::internal::CaptureStderr();
  startManpu("A", 0, false);
  std::string err = testing::internal::GetCapturedStderr();
  gOptions.logScriptErrors = false;
  EXPECT_NE(err.find("漫符エラー:P1,Z3,P2"), std::string::npos) << err;
  // P1, then the end; nothing of the line after.
  ASSERT_EQ(slot().codeLength, 4);
  EXPECT_EQ(slot().code[2], kMpEnd);
  EXPECT_EQ(trace(3, shownFrame), "1 1 0");
  EXPECT_EQ(slot().x, 0);
}

}  // namespace

namespace {

TEST_F(ManpuFixture, PositionsZoomAndDistance) {
  setManpuDefinitions({":A", "X-5,X+2,Y=-7,M,M+500,D300,~"});
  startManpu("A", 0, false);
  stepManpus();
  EXPECT_EQ(gManpus[0].x, -3);
  EXPECT_EQ(gManpus[0].y, -7);
  EXPECT_EQ(gManpus[0].zoom, 1500);
  EXPECT_EQ(gManpus[0].distance, 300);
}

}  // namespace

namespace {

// Definitions are game data: what does not fit is cut or left out, never read or written
// outside its array.
TEST_F(ManpuFixture, BadInputIsCutOrLeftOut) {
  gOptions.logScriptErrors = true;
  // Code past 1000 bytes: compiling stops before the line that no longer fits, and says so.
  std::string line;
  for (int k = 0; k < 200; ++k) line += "X+1,";  // 600 bytes a line
  setManpuDefinitions({":A", line, line, "Y5"});
  testing::internal::CaptureStderr();
  startManpu("A", 0, false);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("漫符エラー:X+1,"), std::string::npos);
  EXPECT_LE(gManpus[0].codeLength, kManpuCodeLimit);
  EXPECT_EQ(gManpus[0].code[gManpus[0].codeLength - 1], kMpEnd);
  for (int k = 0; k < 200; ++k) stepManpus();
  EXPECT_EQ(gManpus[0].state, 0);
  clearObjects();
  gOptions.logScriptErrors = false;

  // Table values past 200, a table or register digit above 9, a sub-picture above 9, a sound
  // past the list.
  std::string values;
  for (int k = 0; k < 250; ++k) values += std::to_string(k) + ",";
  setManpuDefinitions({":A", "TABLE0R:" + values, "TABLEX:1,2", "TABLE:1", "SE:SND1",
                       "?0>12,?0?10,?A5,P>12,X?99,S5,S0,S2", "#12,1,2,3", "#,1,2", "#3,1,>12,?3,99999,-40000",
                       "?9=4", "#9,2,?9,,,,", "~"});
  startManpu("A", 0, false);
  const ManpuSlot& m = gManpus[0];
  EXPECT_EQ(m.tables[0].length, kManpuTableLimit);
  EXPECT_EQ(m.tables[0].values[199], 199);
  stepManpus();
  for (int r = 0; r < 9; ++r) EXPECT_EQ(m.registers[r], 0) << r;
  EXPECT_EQ(m.frame, 0);
  EXPECT_EQ(m.x, 0);
  EXPECT_EQ(m.subs[3].frame, 1);
  EXPECT_EQ(m.subs[3].x, 0);        // ">12" leaves the value unchanged
  EXPECT_EQ(m.subs[3].y, 0);        // register 3
  EXPECT_EQ(m.subs[3].opacity, 0);  // beyond 30000 reads 0
  EXPECT_EQ(m.subs[3].zoom, 0);
  EXPECT_EQ(m.subs[9].frame, 2);
  EXPECT_EQ(m.subs[9].x, 4);
  EXPECT_EQ(m.subs[9].opacity, 255);  // empty: unchanged
  clearObjects();

  // A code that stops inside an instruction (never compiled so) ends the program.
  setManpuDefinitions({":A", "~"});
  startManpu("A", 0, false);
  gManpus[0].code[0] = kMpX;
  gManpus[0].codeLength = 2;
  stepManpus();
  EXPECT_EQ(gManpus[0].state, 0);
  startManpu("A", 0, false);
  gManpus[0].code[0] = 200;  // no such instruction
  stepManpus();
  EXPECT_EQ(gManpus[0].state, 0);
}

void step3() {
  for (int k = 0; k < 3; ++k) stepManpus();
}

TEST_F(ManpuFixture, JitterRunsUntilStoppedOrTheEnd) {
  setManpuDefinitions({":A", "Q1,W3,Q0,W3,Q1,W3,E", ":B", "Q1,~"});
  startManpu("A", 0, false);
  stepManpus();
  EXPECT_EQ(gShake.kind, 4);
  EXPECT_EQ(gShake.amplitude, 5);
  for (int k = 0; k < 20; ++k) shakeStep();  // no decay, no end
  EXPECT_EQ(gShake.kind, 4);
  EXPECT_EQ(gEngine.movieState, 0);
  step3();
  EXPECT_EQ(gShake.kind, 0);
  step3();
  EXPECT_EQ(gShake.kind, 4);
  step3();  // E stops it
  EXPECT_EQ(gShake.kind, 0);
  // Stopping the slot that started it stops it; a SHAKE that holds the script is left alone.
  startManpu("B", 1, false);
  stepManpus();
  EXPECT_EQ(gShake.kind, 4);
  stopManpu(1);
  EXPECT_EQ(gShake.kind, 0);
  startShake(0, 5, 100);
  gEngine.movieState = 1;
  setManpuDefinitions({":A", "Q0,E"});
  startManpu("A", 0, false);
  stepManpus();
  EXPECT_EQ(gShake.kind, 1);
  gShake = ShakeState();
  gEngine.movieState = 0;
}

}  // namespace

namespace {

// Only the slot that holds the script lets it go: a plain manpu that halts or ends elsewhere
// leaves the script held.
TEST_F(ManpuFixture, AnotherSlotsHaltOrEndLeavesTheScriptHeld) {
  setManpuDefinitions({":HOLD", "TYPE:DEVOTE", "P1,W50,H", ":HALT", "P1,H", ":END", "P1,E"});
  startManpu("HOLD", 0, false);
  startManpu("HALT", 1, false);
  startManpu("END", 2, false);
  for (int k = 0; k < 5; ++k) stepManpus();
  EXPECT_EQ(gManpus[1].state, 2);
  EXPECT_EQ(gManpus[2].state, 0);
  EXPECT_EQ(gEngine.objectScriptState, 1);
  for (int k = 0; k < 60; ++k) stepManpus();
  EXPECT_EQ(gEngine.objectScriptState, 0);
}

}  // namespace
