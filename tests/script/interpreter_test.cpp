// The interpreter over scripts compiled by the kit: control flow, blocks, selections, variables.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "archive/archive_format.h"
#include "archive/archives.h"
#include "base/engine_state.h"
#include "base/options.h"
#include "base/script_slots.h"
#include "base/variables.h"
#include "script/compiled_format.h"
#include "script/expressions.h"
#include "script/interpreter.h"
#include "script/script_loading.h"
#include "sound/channels.h"
#include "support/script_fixture.h"
#include "support/test_support.h"

namespace {

// "V1=5 S801=0 F3=1": each variable must hold its value.
void expectValues(const std::string& checks, const std::string& context) {
  std::istringstream in(checks);
  std::string item;
  while (in >> item) {
    // An item splits at its "=": in "S801=0" the sign is at index 4, so the bank is 'S', the
    // number is the text between them, 801, and the wanted value is 0. The bank must be one
    // character and the number must not be empty, or std::stoi throws.
    size_t eq = item.find('=');
    char bank = item[0];
    int number = std::stoi(item.substr(1, eq - 1));
    int want = std::stoi(item.substr(eq + 1));
    // EXPECT rather than ASSERT, so one wrong variable does not hide the others named in the same
    // string.
    EXPECT_EQ(readValue(referenceOf(bank, number, nullptr)), want) << item << " in " << context;
  }
}

struct FlowCase {
  // Printed with a failure, since one TEST_F runs a whole table and its name alone would not tell
  // which row broke.
  const char* what;
  // Script text with one command or text per line. It has to end in "!V9999=1", because
  // runFlowCases takes a V9999 other than 1 as a script that never got there.
  const char* source;
  // S801 has to be back at 0 once the blocks are left. Where a script writes "!V2=S801+7" instead,
  // it records S801 at that very point: V2=7 means 0 was read there, while a V2 still at 0 would
  // mean the line never ran.
  const char* expect;
};

// The size N is deduced from the table passed by reference, so a new row is picked up without a
// count to maintain.
struct Interpreter : ScriptFixture {
  // Runs each case from a fresh start to its "!V9999=1" and checks the variables it names.
  template <size_t N>
  void runFlowCases(const FlowCase (&cases)[N]) {
    for (const FlowCase& c : cases) {
      // gtest has already called SetUp before the test body and will call TearDown after it, so
      // both run twice in a row at the ends of a table. The fixture must bear that. The fresh
      // start per row is what makes expectations such as V3=0 meaningful.
      SetUp();
      // ASSERT returns from this helper only: the remaining rows are skipped, yet the calling test
      // carries on with its next statement.
      ASSERT_TRUE(loadSource(0, "T", c.source)) << c.what;
      runToEnd();
      // Mode 1 means the script is still the one running. Other tests here see 0 after a fatal
      // error and 2 when the choice screen has taken over, so either of these ends would be caught
      // even if the variables happened to match.
      EXPECT_EQ(gEngine.gameMode, 1) << c.what;
      EXPECT_EQ(gVars.V[9999], 1) << c.what << ": the script did not reach its end";
      expectValues(c.expect, c.what);
      TearDown();
    }
  }
};

// Arithmetic runs strictly left to right: with V2=4, V2+3*2 is (4+3)*2 = 14. Stored values wrap to
// their width: 70000 - 65536 = 4464 in V, and -70000 + 65536 = -4464 in L. Conditions also run
// left to right, each comparison being judged by the operator after it: in V0=1&V0=0|V0=1 the
// false first one decides "false" at the &, the true second one then decides "true" at the |, and
// the false last one is ignored.
const FlowCase kFlowCases[] = {
    {"true IF runs its block, ELSE skips its own",
     "!V1=1\n@IF V1=1\n{\n!V2=1\n}\n@ELSE\n{\n!V3=1\n}\n!V9999=1\n", "V2=1 V3=0 S801=0"},
    {"false IF skips its block, ELSE runs its own",
     "@IF V1=1\n{\n!V2=1\n!V4=1\n}\n@ELSE\n{\n!V3=1\n}\n!V9999=1\n", "V2=0 V4=0 V3=1 S801=0"},
    {"false IF on one record skips it; the ELSE after it skips its body too",
     "@IF V1=1 !V2=1\n@ELSE\n!V3=1\n!V4=1\n!V9999=1\n", "V2=0 V3=0 V4=1"},
    {"true IF on one record runs it and the ELSE body is skipped",
     "@IF V1=0 !V2=1\n@ELSE\n!V3=1\n!V9999=1\n", "V2=1 V3=0"},
    {"LOOP with a condition tests it each time round",
     "@LOOP V1<5\n{\n!V1=V1+1\n}\n!V2=V1\n!V9999=1\n", "V1=5 V2=5 S801=0"},
    {"LOOP without a condition runs until a jump leaves it",
     "@LOOP\n{\n!V1=V1+1\n@IF V1=3 @GO OUT\n}\n:OUT\n!V9999=1\n", "V1=3 S801=0"},
    {"BREAK leaves a loop block",
     "@LOOP\n{\n!V1=V1+1\n@IF V1=4 @BREAK\n}\n!V2=7\n!V9999=1\n", "V1=4 V2=7 S801=0"},
    {"BREAK inside an IF block leaves the loop around it",
     "@LOOP\n{\n!V1=V1+1\n@IF V1=3\n{\n@BREAK\n}\n}\n!V2=S801+7\n!V9999=1\n", "V1=3 V2=7"},
    {"BREAK inside a case leaves the selection block",
     "!V7=1\n@SELECT V7\n{\n<A\n@IF V0=0\n{\n@BREAK\n}\n!V1=1\n<B\n!V1=2\n}\n!V2=S801+7\n!V9999=1\n",
     "V1=0 V2=7"},
    {"SELECT with preset 2 continues inside the second case",
     "!V7=2\n@SELECT V7\n{\n<A\n!V1=1\n<B\n!V1=2\n<C\n!V1=3\n}\n!V2=1\n!V9999=1\n", "V1=2 V2=1 S801=0"},
    {"SWITCH runs its first true case and leaves at the next case line",
     "!V5=2\n@SWITCH\n{\n<(V5=1)\n!V1=1\n<(V5=2)\n!V1=2\n<(V5>0)\n!V1=3\n}\n!V9999=1\n", "V1=2 S801=0"},
    {"SWITCH with no true case continues after its block",
     "@SWITCH\n{\n<(V5=1)\n!V1=1\n<(V5=2)\n!V1=2\n}\n!V3=1\n!V9999=1\n", "V1=0 V3=1 S801=0"},
    {"CJMP runs case selector + 1",
     "!V9=1\n@CJMP V9\n{\n<\n!V1=1\n<\n!V1=2\n}\n!V9999=1\n", "V1=2 S801=0"},
    {"a CJMP selector outside the table skips the block",
     "!V9=5\n@CJMP V9\n{\n<\n!V1=1\n}\n!V2=1\n!V9999=1\n", "V1=0 V2=1 S801=0"},
    {"a case reached by running on leaves through caseEnd",
     "!V7=1\n@SELECT V7\n{\n<A\n!V1=1\n<B\n!V1=2\n}\n!V9999=1\n", "V1=1 S801=0"},
    {"a JMP to a missing script inside a block goes on inside it",
     "@IF V0=0\n{\n@JMP nowhere\n!V1=1\n}\n!V9999=1\n", "V1=1 S801=0"},
    {"GO restores the block depth of the call level",
     "@IF V0=0\n{\n@GO OUT\n}\n:OUT\n!V9999=1\n", "S801=0"},
    {"V1=V2+3*2 has no precedence", "!V2=4\n!V1=V2+3*2\n!V9999=1\n", "V1=14"},
    {"a comparison starts its right side afresh", "!V1=2\n@IF V1*2=4 !V2=1\n!V9999=1\n", "V2=1"},
    {"V1=-5", "!V1=-5\n!V9999=1\n", "V1=-5"},
    {"V and L keep 16 bits, D keeps 32", "!V1=70000\n!L5=-70000\n!D3=70000\n!V9999=1\n", "V1=4464 L5=-4464 D3=70000"},
    {"F set to 7 reads back as 1", "!F1=7\n!V1=F1\n!V9999=1\n", "F1=1 V1=1"},
    {"F is cleared by =0", "!F1=1\n!F1=0\n!V9999=1\n", "F1=0"},
    {"E is not cleared by =0; FLAGSET kind E clears it", "!E5=1\n!E5=0\n!V1=E5\n@FLAGSET E,5,5,0\n!V9999=1\n", "V1=1 E5=0"},
    {"B is not written by an assignment", "!B3=9\n!V9999=1\n", "B3=0"},
    {"F1=1&F2=1|F3=1 with F1 clear and F2 set",
     "!F2=1\n@IF F1=1&F2=1|F3=1 !V1=1\n!F3=1\n@IF F1=1&F2=1|F3=1 !V2=1\n!V9999=1\n", "V1=1 V2=1"},
    {"a later decisive | overrides an earlier &, and the last comparison no longer counts",
     "@IF V0=1&V0=0|V0=1 !V1=1\n!V9999=1\n", "V1=1"},
    {"an earlier decisive & holds when nothing later decides", "@IF V0=1&V0=0 !V1=1\n!V9999=1\n", "V1=0"},
    {"division and remainder by zero give 0", "!V1=7/0\n!V2=7%0\n!V3=7%3\n!V9999=1\n", "V1=0 V2=0 V3=1"},
    {"bracket indexing reads V(base + index)", "!V11=42\n!V1=1\n!V2=V10[V1]\n!V9999=1\n", "V2=42"},
    {"bracket indexing names the target", "!V1=2\n!V10[V1]=9\n!V9999=1\n", "V12=9 V10=0"},
    {"FLAGSET2 writes consecutive variables", "@FLAGSET2 V,100,1,2,3\n@FLAGSET2 F,10,1,1\n!V9999=1\n",
     "V100=1 V101=2 V102=3 F10=1 F11=1"},
    {"OBJ writes the object fields from references and constants",
     "!V20=7\n@OBJ 1,V20,5\n!V9999=1\n", "S209=7 S210=5"},
    {"SET_SPR writes the slot position table", "@SET_SPR X,10,,30\n@SET_SPR A,1,2\n!V9999=1\n",
     "S73=10 S74=0 S75=30 S170=1 S171=2"},
    {"GAMEINIT clears the game variables and keeps E", "!V1=3\n!E2=1\n@GAMEINIT\n!V9999=1\n", "V1=0 E2=1 S7=1"},
};

}  // namespace

// The rows share no state, so they can be reordered or extended freely.
TEST_F(Interpreter, ControlFlowAndVariables) { runFlowCases(kFlowCases); }

namespace {

// ELSE answers only the IF or ELSE block directly before it.
const FlowCase kElseCases[] = {
    {"ELSE after an outer block whose inner IF block was skipped",
     "@IF V1=0\n{\n@IF V2=1\n{\n!V3=1\n}\n}\n@ELSE\n!V4=1\n!V9999=1\n", "V3=0 V4=0 S801=0"},
    {"ELSE after a record that follows a skipped block",
     "@IF V1=1\n{\n!V2=1\n}\n!V5=1\n@ELSE\n!V4=1\n!V9999=1\n", "V2=0 V5=1 V4=0"},
    {"nested IF and ELSE pair at each level",
     "@IF V0=0\n{\n@IF V0=1\n{\n!V1=1\n}\n@ELSE\n{\n!V2=1\n}\n}\n@ELSE\n{\n!V3=1\n}\n!V9999=1\n",
     "V1=0 V2=1 V3=0 S801=0"},
    {"ELSE after ELSE runs when the ELSE block before it was skipped",
     "@IF V0=0\n{\n!V1=1\n}\n@ELSE\n{\n!V2=1\n}\n@ELSE\n{\n!V3=1\n}\n!V9999=1\n", "V1=1 V2=0 V3=1"},
    {"a skipped block long before does not reach a later ELSE",
     "@IF V0=1\n{\n!V1=1\n}\n@ELSE\n{\n!V2=1\n}\n!V5=1\n@IF V0=0\n{\n!V6=1\n}\n@ELSE\n!V4=1\n!V9999=1\n",
     "V2=1 V5=1 V6=1 V4=0"},
};

// IFs in a row read as "and": a false one skips everything the chain guards.
const FlowCase kChainCases[] = {
    {"chain false, false", "@IF V1=1 @IF V2=1 !V4=1\n!V9999=1\n", "V4=0"},
    {"chain false, true", "!V2=1\n@IF V1=1 @IF V2=1 !V4=1\n!V9999=1\n", "V4=0"},
    {"chain true, false", "!V1=1\n@IF V1=1 @IF V2=1 !V4=1\n!V9999=1\n", "V4=0"},
    {"chain true, true", "!V1=1\n!V2=1\n@IF V1=1 @IF V2=1 !V4=1\n!V9999=1\n", "V4=1"},
    {"the example: V1=0 does not set V4", "@IF V1=1 @IF V2=0 !V4=1\n!V9999=1\n", "V4=0"},
    {"three in a row, the first false", "!V2=1\n!V3=1\n@IF V1=1 @IF V2=1 @IF V3=1 !V4=1\n!V9999=1\n", "V4=0"},
    {"three in a row, the middle false", "!V1=1\n!V3=1\n@IF V1=1 @IF V2=1 @IF V3=1 !V4=1\n!V9999=1\n", "V4=0"},
    {"three in a row, all true", "!V1=1\n!V2=1\n!V3=1\n@IF V1=1 @IF V2=1 @IF V3=1 !V4=1\n!V9999=1\n", "V4=1"},
    {"a chain over lines is the same chain", "!V2=1\n@IF V1=1\n@IF V2=1\n!V4=1\n!V5=1\n!V9999=1\n", "V4=0 V5=1"},
    {"a false chain skips a block and its ELSE runs",
     "@IF V1=1 @IF V2=0\n{\n!V4=1\n!V5=1\n}\n@ELSE\n!V6=1\n!V9999=1\n", "V4=0 V5=0 V6=1 S801=0"},
    {"ELSE then IF is an else-if: not tested after a block that ran",
     "!V1=1\n!V3=1\n@IF V1=1\n{\n!V2=1\n}\n@ELSE\n@IF V3=1\n{\n!V4=1\n}\n!V9999=1\n", "V2=1 V4=0 S801=0"},
    {"ELSE then IF is an else-if: tested after a skipped block",
     "!V3=1\n@IF V1=1\n{\n!V2=1\n}\n@ELSE\n@IF V3=1\n{\n!V4=1\n}\n!V9999=1\n", "V2=0 V4=1 S801=0"},
    {"ELSE then a false IF skips its block",
     "@IF V1=1\n{\n!V2=1\n}\n@ELSE\n@IF V3=1\n{\n!V4=1\n}\n!V9999=1\n", "V2=0 V4=0 S801=0"},
    {"a true chain runs its block and its ELSE is skipped",
     "!V1=1\n@IF V1=1 @IF V2=0\n{\n!V4=1\n}\n@ELSE\n!V6=1\n!V9999=1\n", "V4=1 V6=0 S801=0"},
};

// A false IF before a command that starts a block skips the block with it.
const FlowCase kGuardedBlockCases[] = {
    {"false IF before SELECT", "@IF V1=1 @SELECT\n{\n<a\n!V2=1\n<b\n!V2=2\n}\n!V3=1\n!V9999=1\n",
     "V2=0 V3=1 S801=0"},
    {"false IF before SELECT after an earlier selection",
     "!V7=1\n@SELECT V7\n{\n<a\n!V8=1\n}\n@IF V1=1 @SELECT\n{\n<a\n!V2=1\n<b\n!V2=2\n}\n!V3=1\n!V9999=1\n",
     "V8=1 V2=0 V3=1 S801=0"},
    {"false IF before CLICKMAP", "@IF V1=1 @CLICKMAP map\n{\n<a\n!V2=1\n}\n!V3=1\n!V9999=1\n", "V2=0 V3=1 S801=0"},
    {"false IF before SWITCH", "!V5=1\n@IF V1=1 @SWITCH\n{\n<(V5=1)\n!V2=1\n}\n!V3=1\n!V9999=1\n",
     "V2=0 V3=1 S801=0"},
    {"true IF before SWITCH", "!V5=1\n!V1=1\n@IF V1=1 @SWITCH\n{\n<(V5=1)\n!V2=1\n}\n!V3=1\n!V9999=1\n",
     "V2=1 V3=1 S801=0"},
    {"false IF before CJMP", "@IF V1=1 @CJMP V9\n{\n<\n!V2=1\n<\n!V2=2\n}\n!V3=1\n!V9999=1\n", "V2=0 V3=1 S801=0"},
    {"true IF before CJMP", "!V1=1\n@IF V1=1 @CJMP V9\n{\n<\n!V2=1\n<\n!V2=2\n}\n!V3=1\n!V9999=1\n",
     "V2=1 V3=1 S801=0"},
    {"false IF before LOOP", "@IF V1=1 @LOOP V2<3\n{\n!V2=V2+1\n}\n!V3=1\n!V9999=1\n", "V2=0 V3=1 S801=0"},
    {"true IF before LOOP", "!V1=1\n@IF V1=1 @LOOP V2<3\n{\n!V2=V2+1\n}\n!V3=1\n!V9999=1\n", "V2=3 V3=1 S801=0"},
    {"false IF on its own line before SELECT",
     "@IF V1=1\n@SELECT\n{\n<a\n!V2=1\n}\n!V3=1\n!V9999=1\n", "V2=0 V3=1 S801=0"},
    {"false chain before SWITCH", "!V5=1\n!V1=1\n@IF V1=1 @IF V2=1 @SWITCH\n{\n<(V5=1)\n!V2=1\n}\n!V3=1\n!V9999=1\n",
     "V2=0 V3=1 S801=0"},
    {"ELSE after a skipped SWITCH runs", "@IF V1=1 @SWITCH\n{\n<(V0=0)\n!V2=1\n}\n@ELSE\n!V4=1\n!V9999=1\n",
     "V2=0 V4=1 S801=0"},
    {"ELSE after a SWITCH that ran is skipped",
     "!V1=1\n@IF V1=1 @SWITCH\n{\n<(V0=0)\n!V2=1\n}\n@ELSE\n!V4=1\n!V9999=1\n", "V2=1 V4=0 S801=0"},
    {"BREAK inside a SWITCH case", "@SWITCH\n{\n<(V0=0)\n!V1=1\n@BREAK\n!V1=2\n}\n!V2=S801+7\n!V9999=1\n", "V1=1 V2=7"},
    {"BREAK inside a CJMP case", "@CJMP V9\n{\n<\n!V1=1\n@BREAK\n!V1=2\n}\n!V2=S801+7\n!V9999=1\n", "V1=1 V2=7"},
    {"BREAK inside a LOOP behind a true IF",
     "!V1=1\n@IF V1=1 @LOOP\n{\n!V2=V2+1\n@IF V2=2 @BREAK\n}\n!V3=S801+7\n!V9999=1\n", "V2=2 V3=7"},
    {"BREAK inside a SWITCH behind a true IF",
     "!V1=1\n@IF V1=1 @SWITCH\n{\n<(V0=0)\n!V2=1\n@BREAK\n!V2=2\n}\n!V3=S801+7\n!V9999=1\n", "V2=1 V3=7"},
};

// A SELECT with no case to offer and no CANCEL case goes on after its block.
const FlowCase kEmptyChoiceCases[] = {
    {"every case unavailable", "@SELECT\n{\n<a(V0=1)\n!V1=1\n<b(V0=1)\n!V1=2\n}\n!V2=1\n!V9999=1\n",
     "V1=0 V2=1 S801=0"},
    {"no case at all", "@SELECT\n{\n}\n!V2=1\n!V9999=1\n", "V2=1 S801=0"},
    {"after an earlier selection", "!V7=1\n@SELECT V7\n{\n<a\n!V8=1\n}\n@SELECT\n{\n<a(V0=1)\n!V1=1\n}\n!V2=1\n!V9999=1\n",
     "V8=1 V1=0 V2=1 S801=0"},
    {"BREAK in no case is reached", "@SELECT\n{\n<a(V0=1)\n@BREAK\n}\n!V2=S801+1\n!V9999=1\n", "V2=1"},
};

}  // namespace

// An ELSE that has no skipped block directly before it skips its own body. In the first row the
// outer IF ran, so the inner skipped block must not leak out to the outer ELSE and V4 stays 0. In
// the second row the plain record !V5=1 cuts the link, with the same result.
TEST_F(Interpreter, ElsePairsOnlyWithTheBlockDirectlyBeforeIt) { runFlowCases(kElseCases); }

// The two-link rows cover all four truth combinations, since a chain that only obeyed its last IF
// would still pass the others and fail "false, true". V5=1 in the row spread over lines shows that
// the skip ends after the one guarded record.
TEST_F(Interpreter, ConditionsInARowMustAllHold) { runFlowCases(kChainCases); }

// V3=1 shows that play resumes right behind the skipped "}", and S801=0 that no block depth was
// left over. The rows with a true IF are the counterpart: they fail if a guard skips too much.
TEST_F(Interpreter, FalseConditionSkipsASelectionOrLoopWithItsBlock) { runFlowCases(kGuardedBlockCases); }

TEST_F(Interpreter, SelectWithNothingToOfferGoesOnAfterItsBlock) {
  // This call sets up and tears down for itself, so the parts below need their own SetUp.
  runFlowCases(kEmptyChoiceCases);
  // Said on the script message channel.
  SetUp();
  // The option is global and outlives the test, so it is switched off again before the check
  // below; a failing check then cannot leave it on for later tests.
  gOptions.logScriptErrors = true;
  ASSERT_TRUE(loadSource(0, "T", "@SELECT\n{\n<a(V0=1)\n!V1=1\n}\n!V9999=1\n"));
  testing::internal::CaptureStderr();
  runToEnd();
  std::string err = testing::internal::GetCapturedStderr();
  gOptions.logScriptErrors = false;
  EXPECT_NE(err.find("T.S(1): SELECT"), std::string::npos) << err;
  TearDown();

  // With a CANCEL case the player can still leave by cancelling: the choice screen opens.
  SetUp();
  ASSERT_TRUE(loadSource(0, "T", "@SELECT\n{\n<a(V0=1)\n!V1=1\n<cancel\n!V1=3\n}\n!V9999=1\n"));
  runToEnd();
  // V9999 is still 0 because the script stopped at the SELECT and waits for an answer, although
  // nothing is on offer.
  EXPECT_EQ(gVars.V[9999], 0);
  // The choice arrays are indexed by block depth first. The SELECT has opened its block, so its
  // entry is 1 and not 0.
  EXPECT_EQ(gScript.choiceCount[1], 0);
  // Offset 0 holds the SELECT record itself, so a case can never start there and 0 can stand for
  // "no CANCEL case".
  ASSERT_NE(gScript.cancelPos, 0u);
  // The position has to be moved before the next step, because the script resumes from
  // savedPosition once the mode is back at 1.
  gSlots[0].savedPosition = gScript.cancelPos;
  gEngine.gameMode = 1;  // as the choice screen hands the script back after a cancel
  runToEnd();
  // 3 is written only in the cancel case, so this shows where play resumed.
  EXPECT_EQ(gVars.V[1], 3);
  EXPECT_EQ(sysVar(801), 0);
}

namespace {

// Hand-made code for what the compiler never writes.
struct CodeBuilder {
  // Filled through record() and put16(), or replaced as a whole by a test that supplies raw bytes.
  // It has no strings, so a string index used in hand-made code points at nothing.
  CompiledScript script;
  uint32_t record(int line, int op, std::vector<uint8_t> operands) {
    uint32_t at = (uint32_t)script.code.size();
    script.code.push_back((uint8_t)(line & 0xFF));
    script.code.push_back((uint8_t)(line >> 8));
    // The length counts the opcode but not the three bytes before it, so it has to fit one byte:
    // at most 254 operands.
    script.code.push_back((uint8_t)(operands.size() + 1));
    script.code.push_back((uint8_t)op);
    script.code.insert(script.code.end(), operands.begin(), operands.end());
    return at;
  }
  // Fills in an offset that was not known when its record was written, low byte first. The two
  // bytes at that place must already exist.
  void put16(uint32_t at, uint32_t v) {
    script.code[at] = (uint8_t)v;
    script.code[at + 1] = (uint8_t)(v >> 8);
  }
  bool load(int slot = 0, int lineBase = 0) {
    // The terminating byte is added here and not by record(), so load() belongs after the last
    // record and should be called once per builder.
    script.code.push_back(0);
    return unpackScript(slot, "HAND", writeCompiledScript(script), lineBase) == 0;
  }
};

// The variable reference goes high byte first, the reverse of the line number and the offsets that
// put16 writes. assign(1, 2) therefore begins 0, 1 and carries the 2 as a one-byte constant, which
// is why the value must stay below 256.
std::vector<uint8_t> assign(int v, int value) {  // !Vv=value (value < 256)
  return {(uint8_t)(v >> 8), (uint8_t)v, kTokenEqual, kTokenByteConstant, (uint8_t)value, kTokenEnd};
}

void stepMany(int n) {
  // Stops early once the mode leaves 1, so a caller can ask for more steps than the script has
  // records. The bound keeps a script that never ends from hanging the test.
  for (int k = 0; k < n && gEngine.gameMode == 1; ++k) stepScript();
}

// Steps until a record yields the frame (the choice screen would take over there).
void stepUntilYield() {
  // Gives up silently after 100 steps, so callers have to check the yield or the choice count
  // themselves.
  for (int k = 0; k < 100 && gEngine.gameMode == 1; ++k)
    if (stepScript() == 1) return;
}

}  // namespace

TEST_F(Interpreter, SelectionOffersCasesByConditionAndTakesCancelApart) {
  // The one %s is the name of the last case, so that the same script can be tried with several
  // spellings of CANCEL.
  const char* source =
      "@SELECT\n{\n<yes\n!V1=1\n<maybe(F10=1)\n!V1=2\n<%s\n!V1=3\n}\n!V9999=1\n";
  for (const char* cancel : {"CANCEL", "cancel", "CaNcEl"}) {
    for (int f10 : {0, 1}) {
      SetUp();
      char text[200];
      std::snprintf(text, sizeof text, source, cancel);
      ASSERT_TRUE(loadSource(0, "T", text));
      // Has to come before the first step, because the SELECT judges the conditions of its cases
      // when it runs.
      setFlagF(10, f10 != 0);
      stepUntilYield();
      EXPECT_EQ(gEngine.scriptYield, 1) << "the choice screen takes the frame";
      int d = gScript.blockDepth;
      ASSERT_EQ(d, 1);
      // "yes" has no condition and is offered in both rounds, "maybe" only with F10 set, and
      // CANCEL is not counted: 1 choice with f10 = 0 and 2 with f10 = 1.
      ASSERT_EQ(gScript.choiceCount[d], 1 + f10) << cancel;
      EXPECT_EQ(gScript.choiceText[d][0], "yes");
      if (f10) {
        EXPECT_EQ(gScript.choiceText[d][1], "maybe");
      }
      // caseVisible goes by the order of the cases in the source, including those not offered,
      // whereas choiceText holds only the offered ones. Index 2 is therefore CANCEL in both
      // rounds.
      EXPECT_TRUE(gScript.caseVisible[0]);
      EXPECT_EQ(gScript.caseVisible[1], f10 != 0);
      EXPECT_FALSE(gScript.caseVisible[2]) << "CANCEL is never shown";
      ASSERT_NE(gScript.cancelPos, 0u);
      // The choice screen continues at the cancel case: the block is left through its "}".
      gSlots[0].savedPosition = gScript.cancelPos;
      gEngine.gameMode = 1;  // as the choice screen hands the script back
      runToEnd();
      EXPECT_EQ(gVars.V[1], 3);
      EXPECT_EQ(sysVar(801), 0);
      TearDown();
    }
  }
}

TEST_F(Interpreter, ChosenCaseRunsUntilTheNextCaseLine) {
  ASSERT_TRUE(loadSource(0, "T", "@SELECT\n{\n<a\n!V1=1\n<b\n!V1=2\n!V2=2\n<c\n!V1=3\n}\n!V9999=1\n"));
  stepUntilYield();
  ASSERT_EQ(gScript.choiceCount[1], 3);
  // The first index is the block depth and the second the offered choice, so [1][1] is case b.
  // Play from there sets V1=2 and V2=2 and must leave at "<c"; running on would turn V1 into 3.
  gSlots[0].savedPosition = gScript.choicePos[1][1];
  gEngine.gameMode = 1;  // as the choice screen hands the script back
  runToEnd();
  EXPECT_EQ(gVars.V[1], 2);
  EXPECT_EQ(gVars.V[2], 2);
  EXPECT_EQ(sysVar(801), 0);
}

TEST_F(Interpreter, CasesPastThirtyAreNotOffered) {
  CodeBuilder b;
  // The operands are two leading bytes, the count 31, then 31 two-byte case offsets and one more
  // for the block end: 3 + 62 + 2 = 67 bytes. The offsets are zero for now, since the records they
  // point to are not written yet.
  std::vector<uint8_t> table = {0xFF, 0xFF, 31};
  table.resize(3 + 2 * 31 + 2);
  uint32_t select = b.record(0, kOpSelect, table);
  std::vector<uint32_t> cases;
  for (int k = 0; k < 31; ++k) cases.push_back(b.record(1 + k, kOpCase, {0xFF, 0xFF, kTokenEnd}));
  uint32_t close = b.record(40, kOpBlockClose, {0, 0, 0});
  // The table starts 7 bytes into the record: 4 bytes up to and including the opcode, then the 3
  // leading operand bytes. Entry k lies 2 * k further on.
  for (int k = 0; k < 31; ++k) b.put16(select + 7 + 2 * k, cases[k]);
  // The block end follows the 31 case entries, 31 * 2 = 62 bytes after the start of the table.
  b.put16(select + 7 + 62, close);
  ASSERT_TRUE(b.load());
  stepScript();
  EXPECT_EQ(gScript.choiceCount[1], 30);
  EXPECT_EQ(gEngine.gameMode, 2) << "the choice screen shows the 30 offered";
}

TEST_F(Interpreter, FatalScriptErrorsStopTheGame) {
  // END with no call to return from.
  ASSERT_TRUE(loadSource(0, "T", "!V1=1\n@END\n!V1=2\n"));
  // More steps than the script has records, so a game that failed to stop would reach !V1=2 and be
  // noticed below.
  stepMany(10);
  EXPECT_EQ(gEngine.gameMode, 0);
  EXPECT_EQ(gVars.V[1], 1);
  EXPECT_EQ(stepScript(), 1) << "a halted game runs nothing";

  // A block closed at depth 0.
  SetUp();
  CodeBuilder b;
  b.record(0, kOpExpr, assign(1, 1));
  // No record opened a block, so this close has nothing to match. The assignments around it show
  // that the record before it ran and the one after it did not.
  b.record(1, kOpBlockClose, {1, 0, 0});
  b.record(2, kOpExpr, assign(1, 2));
  ASSERT_TRUE(b.load());
  stepMany(10);
  EXPECT_EQ(gEngine.gameMode, 0);
  EXPECT_EQ(gVars.V[1], 1);
}

TEST_F(Interpreter, DamagedCodeIsReportedAndStopsWithoutReadingOutside) {
  struct Case {
    const char* what;
    std::vector<uint8_t> code;  // without the terminating byte
  };
  // The bytes follow the layout of CodeBuilder::record(). In the first row the length claims 40
  // bytes where only 3 follow. In the row with the block end, 0xFF, 0x7F is offset 32767 in code
  // of a few bytes. The last row is well formed and simply has no record after its only one.
  const Case cases[] = {
      {"record runs past the code", {0, 0, 40, kOpExpr, 0, 1}},
      {"length 0", {0, 0, 0, kOpNop}},
      {"string index out of range", {0, 0, 3, kOpText, 9, 0}},
      {"block end beyond the code", {0, 0, 4, kOpBlockOpen, 1, 0xFF, 0x7F}},
      {"expression without its end byte", {0, 0, 3, kOpIf, kTokenByteConstant, 1}},
      {"selection table beyond its record", {0, 0, 4, kOpSelect, 0xFF, 0xFF, 3}},
      {"no END: runs off the code", {0, 0, 1, kOpNop}},
  };
  for (const Case& c : cases) {
    SetUp();
    CodeBuilder b;
    b.script.code = c.code;
    // Loading must succeed for every row: unpacking does not look into the records, so the damage
    // comes to light only when they are stepped.
    ASSERT_TRUE(b.load()) << c.what;
    stepMany(20);
    EXPECT_EQ(gEngine.gameMode, 0) << c.what;
    TearDown();
  }
}

TEST_F(Interpreter, SystemVariableTenEndsTheFrameAfterEveryCommand) {
  ASSERT_TRUE(loadSource(0, "T", "!V1=1\n!V2=1\n!S10=1\n!V3=1\n!V4=1\n"));
  EXPECT_EQ(stepScript(), 0);
  EXPECT_EQ(stepScript(), 0);
  // The variable is looked at after the command has run, so the assignment to S10 already ends its
  // own frame.
  EXPECT_EQ(stepScript(), 1) << "S10 is set by this very command";
  EXPECT_EQ(stepScript(), 1);
}

TEST_F(Interpreter, RandomDrawsComeFromTheSeededGenerator) {
  std::string source;
  // Q10 stands for a fresh draw from 0 to 9 at each read, so the 40 lines make 40 separate draws.
  for (int k = 1; k <= 40; ++k) source += "!V" + std::to_string(k) + "=Q10\n";
  source += "!V9999=1\n";
  // Indexed by variable number from 1 to 40; entry 0 is not used.
  int first[41];
  for (int round = 0; round < 2; ++round) {
    SetUp();
    // Seeding again in each round restarts the sequence, so both rounds must see the same 40
    // values. It also makes the check for varied draws repeatable instead of a matter of luck.
    platSeedRandom(1234);
    ASSERT_TRUE(loadSource(0, "T", source));
    runToEnd();
    bool varied = false;
    for (int k = 1; k <= 40; ++k) {
      EXPECT_GE(gVars.V[k], 0);
      EXPECT_LT(gVars.V[k], 10);
      if (gVars.V[k] != gVars.V[1]) varied = true;
      if (round == 0) {
        first[k] = gVars.V[k];
      } else {
        EXPECT_EQ(gVars.V[k], first[k]) << "same seed, same draws";
      }
    }
    EXPECT_TRUE(varied) << "each evaluation draws anew";
    TearDown();
  }
  // The number behind Q is the size of the range, so the reference for 0 asks for a draw from an
  // empty range and has to give 0.
  EXPECT_EQ(readValue(kRandomBase), 0) << "Q0 has nothing to draw from";
}

TEST_F(Interpreter, ReadFlagsFollowTheLineBase) {
  const char* source = "first\nsecond\n!V9999=1\n";
  // A line's flag number is the base plus its line counted from 0, so the two text lines own flags
  // 100 and 101.
  ASSERT_TRUE(loadSource(0, "T", source, 100));
  runToEnd();
  EXPECT_TRUE(readFlag(100));
  EXPECT_TRUE(readFlag(101));
  // S809 tells whether the latest text had been read before it was shown. Showing it sets its
  // flag, and yet S809 stays 0 until the line comes round again.
  EXPECT_EQ(sysVar(809), 0) << "the second line was unread";
  // V9999 still holds 1 from the first pass and the position is behind the last line; both go back
  // to 0 so that the second pass really plays the text.
  gVars.V[9999] = 0;
  gSlots[0].savedPosition = 0;
  runToEnd();
  EXPECT_EQ(sysVar(809), 1) << "read on the second pass";

  SetUp();
  ASSERT_TRUE(loadSource(0, "T", source, -1));
  runToEnd();
  EXPECT_EQ(sysVar(809), 1) << "a script without a line base counts as read";
  // With -1 taken as an ordinary base, the line "second" would land on flag -1 + 1 = 0, so the low
  // flags are checked to be untouched.
  for (int n = 0; n < 4; ++n) EXPECT_FALSE(readFlag(n)) << n;
}

TEST_F(Interpreter, UnreadTextStopsSkippingByTheG65Rule) {
  struct Case { int g65; bool read; int skipAfter; };
  // With G65 at 0 or 1, unread text ends skipping and read text lets it go on; with 2 it goes on
  // either way. The difference between 0 and 1 is not visible here but in the last part of the
  // test.
  const Case cases[] = {
      {0, false, 0}, {0, true, 1}, {1, false, 0}, {1, true, 1}, {2, false, 1}, {2, true, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(loadSource(0, "T", "a line\n", 0));
    setSettingVar(65, c.g65);
    // Set before the step, because the message itself marks its line as read.
    setReadFlag(0, c.read);
    gEngine.skipMode = 1;
    setSysVar(8, 1);  // S8 mirrors skip mode
    gEngine.skipRequest = 1;
    stepScript();
    EXPECT_EQ(gEngine.skipMode, c.skipAfter) << "G65 " << c.g65 << " read " << c.read;
    EXPECT_EQ(sysVar(8), c.skipAfter) << "S8 follows skip mode: G65 " << c.g65 << " read " << c.read;
    TearDown();
  }
  // G65 = 1 resumes skipping from the skip request when read text follows.
  SetUp();
  ASSERT_TRUE(loadSource(0, "T", "a line\n", 0));
  setSettingVar(65, 1);
  setReadFlag(0, true);
  // Skip mode is off at this point and only the request stands, so a skip mode of 1 after the step
  // must have come from the request.
  gEngine.skipRequest = 1;
  stepScript();
  EXPECT_EQ(gEngine.skipMode, 1);
  EXPECT_EQ(sysVar(8), 1);
}

TEST_F(Interpreter, SyncEventsStaySortedAndFireWhenDue) {
  ASSERT_TRUE(loadSource(0, "T", "@SYNC 300,W\n@SYNC 100,W\n@SYNC 200,S,multi\n@SYNC 100,W\n!V9999=1\n"));
  // Starting the voice time at the present moment keeps the events in the future while the script
  // fills the list.
  gScript.voiceStart = platClock();
  runToEnd();
  ASSERT_EQ(gScript.syncCount, 4);
  // The script gives 300, 100, 200, 100, so the list cannot pass by keeping the order of arrival.
  const int times[] = {100, 100, 200, 300};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(gScript.sync[k].time, times[k]);
  // Index 2 is the S event at 200, the third in time and in the script. Its name was written in
  // lower case and is kept in capitals.
  EXPECT_EQ(gScript.sync[2].name, "MULTI");
  // Moving the start back by 150 stands in for waiting: the two events at 100 are due, those at
  // 200 and 300 are not.
  gScript.voiceStart = platClock() - 150;
  runSyncEvents();
  EXPECT_EQ(gScript.syncFired, 2);
  EXPECT_EQ(gScript.waitMarks, 2);
  gScript.voiceStart = platClock() - 1000;
  runSyncEvents();
  EXPECT_EQ(gScript.syncFired, 4);
  // All four have fired but only the three W events leave a mark; the S event at 200 adds none.
  EXPECT_EQ(gScript.waitMarks, 3);
  clearSyncEvents();
  EXPECT_EQ(gScript.syncCount, 0);
  EXPECT_EQ(gScript.waitMarks, 0);

  // A full list takes no more events.
  for (int k = 0; k < 20; ++k) {
    // Going back to offset 0 runs the first SYNC line again each time. The 20 rounds have to
    // exceed kSyncListSize for the limit to be tested.
    gSlots[0].savedPosition = 0;
    stepScript();
  }
  EXPECT_EQ(gScript.syncCount, kSyncListSize);
}

TEST_F(Interpreter, AVoiceThatStartsOrStopsEmptiesTheSyncList) {
  // A CV between SYNC lines keeps only the events given after it (the voice itself is missing).
  ASSERT_TRUE(loadSource(0, "T", "@SYNC 100,W\n@SYNC 200,W\n@CV NONE\n@SYNC 300,W\n!V9999=1\n"));
  runToEnd();
  // The CV drops the events at 100 and 200 even though it finds no voice to play, so only the one
  // at 300 remains.
  ASSERT_EQ(gScript.syncCount, 1);
  EXPECT_EQ(gScript.sync[0].time, 300);
  // A voice stopped before the event is due takes it away unfired.
  stopVoice();
  // The remaining event at 300 would be long overdue by now, so marks staying at 0 shows that it
  // was removed and not merely late.
  gScript.voiceStart = platClock() - 1000;
  runSyncEvents();
  EXPECT_EQ(gScript.waitMarks, 0);
  EXPECT_EQ(gScript.syncCount, 0);
}

TEST_F(Interpreter, PositionsLabelsAndConditionTexts) {
  ASSERT_TRUE(loadSource(0, "T", "!V1=1\n:HERE\n!V2=1\n\n!V3=1\n"));
  // Returns 0 when the label is found and 1 when it is not, and the case of the letters does not
  // matter.
  EXPECT_EQ(gotoLabel("here"), 0);
  stepScript();  // the LABEL record
  stepScript();
  EXPECT_EQ(gVars.V[1], 0);
  EXPECT_EQ(gVars.V[2], 1);
  EXPECT_EQ(gotoLabel("NOWHERE"), 1);

  seekLine(3);
  EXPECT_EQ(gSlots[0].savedPosition, 0u + 4 + 6 + 4 + 1 + 4 + 6) << "the BLANK record of line 3";
  seekLine(99);
  stepScript();
  EXPECT_EQ(gEngine.gameMode, 0) << "a line beyond the script leaves nothing to run";

  gVars.V[5] = 3;
  EXPECT_TRUE(evaluateConditionText("v5=3"));
  EXPECT_FALSE(evaluateConditionText("V5>3"));
  // V5 holds 3 here, but a bare value does not count as true; a condition needs a comparison.
  EXPECT_FALSE(evaluateConditionText("V5")) << "no comparison";
}

TEST_F(Interpreter, MissingScriptIsReportedAndPlayGoesOn) {
  for (bool logging : {false, true}) {
    SetUp();
    gOptions.logScriptErrors = logging;
    ASSERT_TRUE(loadSource(0, "intro", "!V1=1\n@JMP nowhere\n@CALL nowhere:L\n!V2=1\n!V9999=1\n"));
    testing::internal::CaptureStderr();
    runToEnd();
    std::string err = testing::internal::GetCapturedStderr();
    gOptions.logScriptErrors = false;
    EXPECT_EQ(gEngine.gameMode, 1);
    EXPECT_EQ(gVars.V[2], 1);
    // The CALL has to undo its level when the script cannot be loaded, or a later END would return
    // to a place that was never left.
    EXPECT_EQ(gScript.callDepth, 0) << "the failed call is taken back";
    EXPECT_EQ(sysVar(800), 0);
    if (logging) {
      EXPECT_EQ(err,
                "INTRO.S(2): スクリプトNOWHEREがない\n"
                "INTRO.S(2): スクリプト(NOWHERE)がない\n"
                "INTRO.S(3): スクリプトNOWHEREがない\n"
                "INTRO.S(3): スクリプト(NOWHERE)がない\n");
    } else {
      EXPECT_EQ(err, "") << "the channel keeps nothing";
    }
    TearDown();
  }
}

TEST_F(Interpreter, RunTimeMessagesUseTheEnginesWords) {
  struct Case {
    std::vector<uint8_t> expr;  // an EXPR record's tokens
    const char* message;
  };
  // A reference is written high byte first: 0xEA, 0x60 is 60000 and is read, while 0xD7, 0xA0 is
  // 55200 and is the target. Reading and writing out of range thus give the same message.
  const Case cases[] = {
      {{0, 0, kTokenEqual, 0xEA, 0x60, kTokenEnd}, "変数範囲外エラー"},             // V0 = reference 60000
      {{0xD7, 0xA0, kTokenEqual, kTokenByteConstant, 1, kTokenEnd}, "変数範囲外エラー"},  // writes 55200
      {{0, 1, kTokenEnd}, "式がおかしい"},                                              // no comparison
  };
  for (const Case& c : cases) {
    SetUp();
    gOptions.logScriptErrors = true;
    CodeBuilder b;
    b.record(4, kOpExpr, c.expr);
    // The END has no call to return from and so complains in the second step. That message also
    // proves that the error before it did not stop the game.
    b.record(5, kOpEnd, {});
    ASSERT_TRUE(b.load());
    testing::internal::CaptureStderr();
    stepScript();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string("HAND.S(5): ") + c.message + "\n");
    // Captured anew for each step, so the exact comparison also proves that a step writes a single
    // message.
    testing::internal::CaptureStderr();
    stepScript();
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "HAND.S(6): ネストエラーでリターンできない\n");
    gOptions.logScriptErrors = false;
    TearDown();
  }
  // A condition without a comparison.
  gOptions.logScriptErrors = true;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(evaluateConditionText("V1"));
  std::string err = testing::internal::GetCapturedStderr();
  gOptions.logScriptErrors = false;
  // Only the wording is looked for, because the text was not run from a script line and the prefix
  // is not what matters here.
  EXPECT_NE(err.find("式がおかしい"), std::string::npos) << err;
}

TEST_F(Interpreter, CommandsYieldWaitAndSetTheirVariables) {
  struct Case {
    const char* source;
    bool skip;       // skip mode on before the step
    int result;      // of the one step
    const char* expect;  // engine fields (w waitState, t waitTimer, y scriptYield, r scriptRepeat,
                         // m movieState, k skipMode) and variables
  };
  // Some rows work in pairs: S3=1 makes SLEEP wait even in skip mode, and TITLEMODE sets S1 only
  // for the value 0. FLAGSET includes both ends of its range, so 5,7 writes V5 to V7 and leaves
  // V8. The ten values of CHG_TW go to S184 to S189, then S194 and S195, then S182 and S183.
  const Case cases[] = {
      {"\\\n", false, 1, "w=1"},
      {"=\n", false, 1, "w=2"},
      {"@CLICK\n", false, 1, "w=2"},
      {"@SLEEP 100\n", false, 1, "t=100"},
      {"@SLEEP 100\n", true, 1, "t=0"},
      {"!S3=1\n@SLEEP 100\n", true, 1, "t=100"},
      {"@BG bg01,0\n", false, 0, "y=0"},
      {"@BG bg01,5\n", false, 1, "y=1"},
      {"@VSYNC\n", false, 1, "y=1"},
      {"@OBJ_SET 1,star,10,20,0\n", false, 0, "r=1"},
      {"# remark\n", false, 0, "r=1"},
      {"a message\n", true, 0, "r=0 k=0"},         // unread text ends skipping first (G65 0)
      {"!G65=2\na message\n", true, 0, "r=1 k=1"},  // text in skip mode costs no time
      {"@SHAKE 1,10,20\n", false, 0, "m=1"},
      {"@UNTIL CV\n", true, 0, "w=0"},
      {"@UNTIL CV\n", false, 1, "w=0"},
      {"@MFADE 100,rule\n", true, 0, ""},
      {"@MFADE 100,rule\n", false, 1, ""},
      {"@STOP\n", true, 1, "k=0 S8=0"},
      {"@TW_SET 3\n", false, 0, "S14=3"},
      {"@CHG_TW tw,1,2,3,4,5,6,7,8,9,10\n", false, 0, "S184=1 S189=6 S194=7 S195=8 S182=9 S183=10"},
      {"@BRING FAST,1,2\n", false, 0, "S52=2"},  // zooms 125 % and 150 %: see the scene tests
      {"@TITLEMODE 0\n", false, 0, "S1=1 S0=0"},
      {"@TITLEMODE 3\n", false, 0, "S1=0 S0=3"},
      {"@SAVECTRL 2\n", false, 0, "S0=2"},
      {"@GAMECLR\n", false, 1, "E999=1"},
      {"@FLAGSET V,5,7,3\n", false, 0, "V5=3 V7=3 V8=0"},
      {"!S5=4\n@FLAGSET S,5,6,0\n", false, 0, "S5=4 S6=0"},  // value 0 leaves S alone
      {"!S5=4\n@FLAGSET S,5,6,2\n", false, 0, "S5=2 S6=2"},
  };
  for (const Case& c : cases) {
    SetUp();
    ASSERT_TRUE(loadSource(0, "T", c.source)) << c.source;
    // Run the preparing records (an assignment before the command) without checking them.
    std::string src = c.source;
    int before = 0;
    // One line feed ends each command, so the count less one is the number of preparing records.
    // "!S3=1\n@SLEEP 100\n" has two, so one step prepares and the next is checked.
    for (size_t at = 0; (at = src.find('\n', at)) != std::string::npos; ++at) ++before;
    for (int k = 0; k < before - 1; ++k) stepScript();
    // Set after the preparing steps, so that skip mode affects only the command under test.
    gEngine.skipMode = c.skip ? 1 : 0;
    EXPECT_EQ(stepScript(), c.result) << c.source;
    EXPECT_EQ(gEngine.gameMode, 1) << c.source;
    std::istringstream in(c.expect);
    std::string item;
    while (in >> item) {
      char f = item[0];
      int want = std::stoi(item.substr(item.find('=') + 1));
      // Small letters pick an engine field, and capitals are variable banks as in expectValues.
      // The number is parsed only in the last branch, which matters: "w=1" has no digits before
      // its "=", and std::stoi throws on an empty string.
      int got = f == 'w' ? gEngine.waitState : f == 't' ? gEngine.waitTimer : f == 'y' ? gEngine.scriptYield
              : f == 'r' ? gEngine.scriptRepeat : f == 'm' ? gEngine.movieState : f == 'k' ? gEngine.skipMode
              : readValue(referenceOf(f, std::stoi(item.substr(1, item.find('=') - 1)), nullptr));
      EXPECT_EQ(got, want) << item << " after " << c.source;
    }
    // rfind with position 0 can match only at the start, so it is a plain prefix test.
    if (std::string(c.source).rfind("@SAVECTRL", 0) == 0) {
      EXPECT_TRUE(gameStarted());
    }
    TearDown();
  }
}

namespace {

// Scripts in a script archive of a game folder of their own, started by a jump as the game does.
struct InterpreterWithArchive : Interpreter {
  // A member, so each test has its own folder, and the folder object lives until after TearDown
  // has closed the archives.
  TempDir game;
  void SetUp() override {
    Interpreter::SetUp();
    platSetGameFolder(game.path);
  }
  void TearDown() override {
    // Closed first, while the game folder still points at the place where they were opened.
    closeArchives();
    platSetGameFolder(".");
    Interpreter::TearDown();
  }
  // Each entry: name, source (or raw bytes when raw), line base.
  struct Script {
    const char* name;
    std::string source;
    int lineBase;
    bool raw = false;
  };
  // Compiles the sources, packs them into one script archive in the game folder and opens it, so
  // that jumps and calls find them by name. Its ASSERTs leave only this function, so a failure
  // here shows up again in the caller at its first jump.
  void writeScripts(const std::vector<Script>& scripts) {
    std::vector<ArchiveInput> inputs;
    for (const Script& s : scripts) {
      ArchiveInput in;
      in.name = s.name;
      in.lineBase = s.lineBase;
      if (s.raw) {
        // Goes in without compiling, so that a script can hold bytes the compiler would never
        // produce.
        in.data = s.source;
      } else {
        ScriptCompileOutput out;
        ASSERT_EQ(compileScriptSource(s.source, out), 0) << s.name;
        in.data = out.bytes;
      }
      inputs.push_back(in);
    }
    std::string bytes, error;
    ASSERT_EQ(writeArchive(ARCHIVE_SCRIPT, inputs, bytes, error), 0) << error;
    writeFile(game.file("zl_scr.zlt"), bytes);
    // Has to follow writeFile, since the archive must be in place when it is opened.
    ASSERT_EQ(openArchives(), 0);
  }
};

}  // namespace

TEST_F(InterpreterWithArchive, SubScriptLinesSetTheirOwnReadFlags) {
  writeScripts({{"MAIN", "main line\n@CALL2 SUB\nsecond main line\n!V9999=1\n", 100},
                {"SUB", "!V1=1\nsub line\n@END\n", 10},
                {"MAIN2", "@CALL2 NOFLAGS\n!V9999=1\n", 200},
                {"NOFLAGS", "sub line\n@END\n", -1}});
  ASSERT_EQ(jumpToScript("MAIN"), 0);
  runToEnd();
  EXPECT_EQ(gVars.V[1], 1) << "the sub-script ran";
  EXPECT_TRUE(readFlag(100)) << "main line 0";
  EXPECT_TRUE(readFlag(102)) << "main line 2";
  EXPECT_TRUE(readFlag(11)) << "the sub-script's line 1 by its own base";
  EXPECT_FALSE(readFlag(101)) << "the main script's line 1 is the CALL2, never shown";
  EXPECT_FALSE(readFlag(10));

  // A sub-script whose base is -1 keeps no flags and counts as read.
  gVars.V[9999] = 0;
  ASSERT_EQ(jumpToScript("MAIN2"), 0);
  runToEnd();
  EXPECT_EQ(sysVar(809), 1) << "the sub-script's line counts as read";
  EXPECT_FALSE(readFlag(200));
  EXPECT_FALSE(readFlag(0)) << "no flag from a base of -1";
}

TEST_F(InterpreterWithArchive, JumpOrCallIntoADamagedScriptReportsOnceAndGoesOn) {
  writeScripts({{"MAIN", "!V1=1\n@JMP BROKEN\n!V2=1\n@CALL BROKEN\n!V3=1\n!V9999=1\n", 0},
                {"BROKEN", std::string("not a compiled script"), 0, true}});
  ASSERT_EQ(jumpToScript("MAIN"), 0);
  gOptions.logScriptErrors = true;
  testing::internal::CaptureStderr();
  runToEnd();
  std::string err = testing::internal::GetCapturedStderr();
  gOptions.logScriptErrors = false;
  EXPECT_EQ(gEngine.gameMode, 1);
  EXPECT_EQ(gVars.V[2], 1) << "play goes on after the JMP";
  EXPECT_EQ(gVars.V[3], 1) << "and after the CALL";
  EXPECT_EQ(gScript.callDepth, 0) << "the failed call is taken back";
  // A failed load must leave the running script in its slot, since both commands go on with the
  // line after them.
  EXPECT_EQ(currentScriptName(), "MAIN");
  // One message per command, each naming the script.
  ASSERT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  size_t second = err.find('\n') + 1;
  EXPECT_EQ(err.rfind("MAIN.S(2): ", 0), 0u) << err;
  EXPECT_NE(err.find("BROKEN"), std::string::npos) << err;
  EXPECT_EQ(err.compare(second, 11, "MAIN.S(4): "), 0) << err;
  EXPECT_NE(err.find("BROKEN", second), std::string::npos) << err;
}

TEST_F(Interpreter, AScriptThatSimplyEndsIsSaidToEndWithoutEnd) {
  gOptions.logScriptErrors = true;
  ASSERT_TRUE(loadSource(0, "T", "!V1=1\n!V2=1\n"));
  testing::internal::CaptureStderr();
  // Two steps run the assignments and the third meets the end. The other two must add nothing, as
  // the output is compared as a whole.
  for (int k = 0; k < 5; ++k) stepScript();
  std::string err = testing::internal::GetCapturedStderr();
  gOptions.logScriptErrors = false;
  EXPECT_EQ(gVars.V[2], 1);
  // There is no record at the end to take a line from, so the message names the last line that
  // ran.
  EXPECT_EQ(err, "T.S(2): the script ends without END\n");
  EXPECT_EQ(gEngine.gameMode, 0) << "nothing is left to run";
}

// A false condition before a message line skips the line and the click wait written with it; a
// wait on a line of its own stays.
TEST_F(Interpreter, FalseConditionBeforeAMessageSkipsItsWaitToo) {
  struct Case {
    const char* source;
    // How often the script stops for a click. In the second row the message is shown and brings
    // its own wait; in the third only the separate wait line is left.
    int waits;
  } cases[] = {
      {"@IF V1=1\nhello\n!V2=1\n!V9999=1\n", 0},
      {"!V1=1\n@IF V1=1\nhello\n!V2=1\n!V9999=1\n", 1},
      {"@IF V1=1\nhello\n\\\n!V2=1\n!V9999=1\n", 1},  // the next line's own wait is not guarded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    SetUp();
    ASSERT_TRUE(loadSource(0, "T", c.source));
    int waits = 0;
    for (int k = 0; k < 1000 && gVars.V[9999] == 0 && gEngine.gameMode == 1; ++k) {
      // 1 and 2 are the two kinds of wait that a click ends. The look comes before the step, so a
      // wait set by one step is counted in the next round.
      if (gEngine.waitState == 1 || gEngine.waitState == 2) {
        ++waits;
        // Plays the part of the click; left standing, the same wait would be counted again in the
        // next round.
        gEngine.waitState = 0;
      }
      stepScript();
    }
    EXPECT_EQ(gVars.V[2], 1);
    EXPECT_EQ(waits, c.waits);
    TearDown();
  }
}
