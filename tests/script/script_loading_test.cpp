// Unpacking compiled scripts into the slots: tables, labels, the read-flag base, bad images.
#include <gtest/gtest.h>

#include "base/engine_state.h"
#include "base/script_slots.h"
#include "base/variables.h"
#include "script/interpreter.h"
#include "script/script_loading.h"
#include "script_compiler.h"

namespace {
// Uses EXPECT because ASSERT returns without a value and so needs a void function. After a failed
// compile the test goes on with whatever bytes were produced.
std::string compiled(const std::string& source) {
  ScriptCompileOutput out;
  EXPECT_EQ(compileScriptSource(source, out), 0);
  return out.bytes;
}
// The slots and the line base are globals, so the interpreter is reset on both sides of a test and
// no test sees the scripts of the one before.
struct Slots : ::testing::Test {
  void SetUp() override { resetInterpreter(); }
  void TearDown() override { resetInterpreter(); }
};
}  // namespace

TEST_F(Slots, UnpackKeepsCodeStringsAndLabels) {
  std::string image = compiled("hello\n:Start\n@GO start\n");
  ASSERT_EQ(unpackScript(0, "intro", image, 120), 0);
  EXPECT_EQ(gSlots[0].name, "INTRO");
  EXPECT_EQ(gScriptLineBase, 120);
  EXPECT_EQ(slotString(0, 0), "hello");
  EXPECT_EQ(slotString(0, 99), "") << "an index out of range reads as empty";
  EXPECT_EQ(slotString(7, 0), "");
  EXPECT_GE(findLabel(0, "START"), 0);
  EXPECT_EQ(findLabel(0, "start"), findLabel(0, "START"));
  EXPECT_EQ(findLabel(0, "OTHER"), -1);
  EXPECT_EQ(gSlots[0].code[gSlots[0].codeSize - 1], 0) << "the terminating byte";

  // Only slot 0 publishes its read-flag base.
  ASSERT_EQ(unpackScript(1, "defs", compiled("#RULE_ETC\nA,1\nA,1\n"), 5), 0);
  EXPECT_EQ(gScriptLineBase, 120);
  // A script of definitions alone has no commands, so its code is just the terminating byte.
  EXPECT_EQ(gSlots[1].codeSize, 1u);
  ASSERT_EQ(gSlots[1].strings.size(), 3u) << "definition lines, duplicates kept";
  EXPECT_EQ(slotString(1, 2), "A,1");
}

TEST_F(Slots, BadImagesLeaveTheSlotEmpty) {
  std::string good = compiled("!V1=1\n");
  // A good script goes in first, so the first refused image has contents to clear rather than an
  // already empty slot.
  ASSERT_EQ(unpackScript(0, "A", good, 0), 0);
  std::string truncated = good.substr(0, 20);
  std::string huge = good;
  // The low byte comes first: 0x70 then 0xEA reads as 60016, only 16 bytes too many.
  huge[4] = (char)0x70;  // code size 0xEA70... past the 60000-byte buffer
  huge[5] = (char)0xEA;
  for (const std::string& bad : {std::string(), truncated, huge}) {
    EXPECT_EQ(unpackScript(0, "A", bad, 0), 1);
    EXPECT_EQ(gSlots[0].codeSize, 0u);
    EXPECT_TRUE(gSlots[0].strings.empty());
  }
  EXPECT_EQ(unpackScript(4, "A", good, 0), 1) << "there are four slots";
  resetEngineState();
  gEngine.gameMode = 1;
  EXPECT_EQ(stepScript(), 1) << "an empty slot runs nothing";
  EXPECT_EQ(gEngine.gameMode, 1) << "and is no error";
  resetEngineState();
}

TEST_F(Slots, ALineBaseNearTheTopOfTheRangeSetsNoReadFlag) {
  // A damaged table may give any 32-bit base; the flag number is computed without overflowing.
  for (int base : {0x7FFFFFFF, 0x7FFFFFF0, 524287}) {
    clearAllVariables();
    ASSERT_EQ(unpackScript(0, "A", compiled("hello\nworld\n"), base), 0);
    gSlots[0].currentLine = 100;
    // Looked up without and then with the skip key held, since neither state may set a flag for
    // such a base.
    lookupReadState(0);
    gEngine.skipKeyHeld = 1;
    lookupReadState(0);
    gEngine.skipKeyHeld = 0;
    for (int n : {0, 99, 100, 524287}) EXPECT_FALSE(readFlag(n)) << "base " << base << " flag " << n;
  }
}
