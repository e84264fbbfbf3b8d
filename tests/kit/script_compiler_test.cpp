// The script compiler end to end: a fixture of every line kind and command, the edge cases of
// the format, the case-folding rule and one test per diagnostic.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "commands.h"
#include "platform/platform.h"
#include "script/compiled_format.h"
#include "script_compiler.h"
#include "script_disasm.h"

namespace {

// Binary mode keeps the bytes as stored, which matters for Shift-JIS text and compiled files. A
// file that cannot be opened gives an empty string, not an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Whether d is the warning about a script that runs past its end (these snippets have no END).
bool isEndWarning(const CompileDiagnostic& d) {
  return !d.isError && d.message.find("past its end") != std::string::npos;
}

// Compiles source; fails the test on any diagnostic (any error when warnings are allowed) but
// the one about the missing END.
CompiledScript compileOk(const std::string& source, ScriptCompileOutput* outp = nullptr, bool allowWarnings = false) {
  // The script handed back is parsed from the output bytes, so the tests look at what a compiled
  // file really holds and not at the compiler's own state. The checks are EXPECT and ADD_FAILURE,
  // so a bad compile is reported and the caller still goes on.
  ScriptCompileOutput out;
  EXPECT_EQ(compileScriptSource(source, out), 0);
  for (const CompileDiagnostic& d : out.diagnostics)
    if (d.isError || (!allowWarnings && !isEndWarning(d))) ADD_FAILURE() << "unexpected: " << formatDiagnostic("t.S", d);
  CompiledScript s;
  std::string error;
  EXPECT_EQ(readCompiledScript(out.bytes, s, error), 0) << error;
  if (outp) *outp = out;
  return s;
}

// Gives the records in the order they stand in the code, so tests can pick them by index. Each
// index below is counted by hand from the source snippet, including the waits that text lines add.
std::vector<ScriptRecord> recordsOf(const CompiledScript& s) {
  std::vector<ScriptRecord> r;
  std::string error;
  EXPECT_EQ(decodeAllRecords(s, r, error), 0) << error;
  return r;
}

const std::string kFixtures = std::string(ZOLT_SOURCE_DIR) + "/tests/fixtures/script/";

}  // namespace

TEST(ScriptCompiler, EveryLineKindAndCommandDisassemblesAsExpected) {
  std::string source = readFile(kFixtures + "every_line.S");
  // A missing fixture reads as an empty string; stopping here tells that apart from a compiler
  // fault.
  ASSERT_FALSE(source.empty());
  ScriptCompileOutput out;
  ASSERT_EQ(compileScriptSource(source, out), 0);
  // Both diagnostics are indexed below, so a wrong count has to end the test.
  ASSERT_EQ(out.diagnostics.size(), 2u);  // the deliberate unknown command, the end without END
  EXPECT_FALSE(out.diagnostics[0].isError);
  // This number and the total of 174 source lines below are tied to the fixture: adding or
  // removing lines there means changing them too.
  EXPECT_EQ(out.diagnostics[0].line, 170);
  EXPECT_TRUE(isEndWarning(out.diagnostics[1]));

  std::string text, error;
  ASSERT_EQ(disassembleScript(out.bytes, text, error), 0) << error;
  // Compares the whole listing, so a change in the disassembler's layout fails here as well as a
  // change in the compiled code.
  EXPECT_EQ(text, readFile(kFixtures + "every_line.disasm"));

  // Every opcode the language can write appears in the fixture.
  CompiledScript s;
  ASSERT_EQ(readCompiledScript(out.bytes, s, error), 0);
  std::vector<bool> seen(kOpcodeCount, false);
  for (const ScriptRecord& r : recordsOf(s)) seen[r.opcode] = true;
  for (int op = 0; op < kOpcodeCount; ++op) {
    const OpcodeInfo* info = opcodeInfo(op);
    // Opcode numbers without an entry in the table are skipped. kOpReserved98 is left out by name,
    // as the fixture is not required to contain it.
    if (info && op != kOpReserved98) {
      EXPECT_TRUE(seen[op]) << info->name;
    }
  }
  EXPECT_EQ(s.sourceLines, 174);
}

TEST(ScriptCompiler, ShiftJisAndUtf8SourcesGiveTheSameFile) {
  std::string utf8 = readFile(kFixtures + "every_line.S");
  std::string sjis = platUtf8ToCp932(utf8);
  // If the conversion changed nothing, both sources would be the same bytes and the comparison
  // below would prove nothing.
  ASSERT_NE(sjis, utf8);
  ScriptCompileOutput a, b, c;
  ASSERT_EQ(compileScriptSource(utf8, a), 0);
  ASSERT_EQ(compileScriptSource(sjis, b), 0);
  // The prefix is the UTF-8 byte order mark. It must be dropped before the first line is read, or
  // it would become part of that line and change the output.
  ASSERT_EQ(compileScriptSource("\xEF\xBB\xBF" + utf8, c), 0);
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_EQ(a.bytes, c.bytes);
}

TEST(ScriptCompiler, RecordsOfBlocksAndSelections) {
  CompiledScript s = compileOk("@SELECT\n{\n<A\n@IF F1=1\n{\n}\n<B\n}\n");
  std::vector<ScriptRecord> r = recordsOf(s);
  // The eight records are SELECT, open, case A, IF, open, close, case B, close.
  ASSERT_EQ(r.size(), 8u);
  // SELECT: ref none, n 2, case A, case B, end = the closing record.
  EXPECT_EQ(r[0].operands[0].value, 0xFFFF);
  EXPECT_EQ(r[0].operands[1].value, 2);
  // Operands of SELECT hold code offsets: each case points at its own case record, so the choice
  // can jump straight there.
  EXPECT_EQ((uint32_t)r[0].operands[2].value, r[2].offset);
  EXPECT_EQ((uint32_t)r[0].operands[3].value, r[6].offset);
  EXPECT_EQ((uint32_t)r[0].operands[4].value, r[7].offset);
  // The selection block and the nested IF block, each open/close pair pointing at the other.
  EXPECT_EQ(r[1].operands[0].value, kBlockSelection);
  // A record takes 3 bytes plus its length, so this is the position just past the closing record.
  // An opening record thus points behind its block, and a closing record points at the first
  // record inside it.
  EXPECT_EQ((uint32_t)r[1].operands[1].value, r[7].offset + 3 + r[7].length);
  EXPECT_EQ((uint32_t)r[7].operands[1].value, r[2].offset);
  EXPECT_EQ(r[4].operands[0].value, kBlockCondition);
  EXPECT_EQ((uint32_t)r[4].operands[1].value, r[6].offset);
  // The IF block is empty: the first record inside it is the closing record, which therefore
  // points at itself.
  EXPECT_EQ((uint32_t)r[5].operands[1].value, r[5].offset);
  // The terminating byte follows the last record.
  EXPECT_EQ(s.code.size(), r[7].offset + 3 + r[7].length + 1u);
  EXPECT_EQ(s.code.back(), 0);
}

TEST(ScriptCompiler, DefinitionScriptHoldsOnlyItsLines) {
  const std::string source =
      "#RULE_ETC\n"
      "a,1\t,2 ;; note\n"
      "a,1,2\n"
      "; not stored\n"
      "\n"
      "#RULE_ETC2\n"
      "Mixed,Case // note\n"
      "#RULE_DIC\n"
      "\n"
      "word\n";
  ScriptCompileOutput out;
  CompiledScript s = compileOk(source, &out);
  EXPECT_TRUE(out.definition);
  // There are no commands, so the code consists of the terminating zero byte alone.
  EXPECT_EQ(s.code, std::vector<uint8_t>{0});  // codeSize 1
  EXPECT_TRUE(s.labelOffsets.empty());
  // Comment lines and blank lines count here even though they are not stored.
  EXPECT_EQ(s.sourceLines, 10);
  // The tab inside a line is dropped and the trailing note is cut, but the blank before the note
  // stays, hence the two different A,1,2 entries. Letters become capitals under RULE_ETC and
  // RULE_DIC but keep their case under RULE_ETC2. The blank line is stored under RULE_DIC and
  // skipped under RULE_ETC.
  const std::vector<std::string> lines = {"#RULE_ETC", "A,1,2 ", "A,1,2", "#RULE_ETC2", "Mixed,Case ",
                                          "#RULE_DIC", "", "WORD"};
  EXPECT_EQ(s.strings, lines);
}

TEST(ScriptCompiler, StringsDifferingOnlyInCaseAreStoredOnce) {
  // Warnings are allowed because BAD is an unknown command, which is reported and compiled to a
  // record all the same.
  CompiledScript s = compileOk("Hello\nHELLO\n@SE door\n@SE DOOR\n@BAD x\n@BAD x\n", nullptr, true);
  std::vector<ScriptRecord> r = recordsOf(s);
  EXPECT_EQ(s.strings[0], "Hello");  // the first form is kept
  EXPECT_EQ(r[0].operands[0].value, 0);
  // Record 1 is the wait after the first text line, so the second text line is record 2.
  EXPECT_EQ(r[2].operands[0].value, 0);
  EXPECT_EQ(r[4].operands[0].value, r[5].operands[0].value);
  // SYNTAX_ERROR strings are always new entries.
  EXPECT_NE(r[6].operands[0].value, r[7].operands[0].value);
  EXPECT_EQ(s.strings[(size_t)r[6].operands[0].value], "BAD x");
}

TEST(ScriptCompiler, CaseFoldingKeepsDoubleByteCharacters) {
  // ナナ and オオ differ only in the second bytes (69 against 49): a byte-wise fold would merge them.
  const std::string nana = "\x83\x69\x83\x69", oo = "\x83\x49\x83\x49";
  // The literals are split before the digits because a hex escape would otherwise swallow them.
  // The first character of both names has 5C as its second byte, the code of a backslash, which
  // must not be taken for one either.
  const std::string sonata = "\x83\x5c\x83\x69\x83\x5e" "01", soota = "\x83\x5c\x83\x49\x83\x5e" "01";
  const std::string label = "\x83\x89\x83\x78\x83\x8b" "a";  // ラベルa
  // The label is defined with a small a and used with a capital A. Compiling without an error
  // shows that labels are folded before they are matched.
  const std::string source = ">" + nana + "\n>" + oo + "\n@CV " + sonata + "\n@CV " + soota + "\n:" + label +
                             "\n@GO " + "\x83\x89\x83\x78\x83\x8b" "A" + "\n";
  CompiledScript s = compileOk(source);
  std::vector<ScriptRecord> r = recordsOf(s);
  EXPECT_EQ(s.strings[(size_t)r[0].operands[0].value], nana);
  EXPECT_EQ(s.strings[(size_t)r[1].operands[0].value], oo);
  EXPECT_EQ(s.strings[(size_t)r[2].operands[0].value], sonata);
  EXPECT_EQ(s.strings[(size_t)r[3].operands[0].value], soota);
  ASSERT_EQ(s.labelNames.size(), 1u);
  EXPECT_EQ(s.labelNames[0], "\x83\x89\x83\x78\x83\x8b" "A");  // the Latin letter folds, the katakana stay
  // A label makes no record of its own; it takes the offset of the record that follows, here the
  // GO.
  EXPECT_EQ(s.labelOffsets[0], r[4].offset);
}

TEST(ScriptCompiler, LineRules) {
  // The implicit wait is NOP before a "\" or "=" line, WAIT_CLICK otherwise.
  std::vector<ScriptRecord> r = recordsOf(compileOk("one\n\\\ntwo\n=\nthree\n"));
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[1].opcode, kOpNop);
  // Record lines count from 0, while diagnostics count from 1. The wait carries the line of its
  // text, so the third text, on the fifth line, gives 4 below.
  EXPECT_EQ(r[1].line, 0);
  EXPECT_EQ(r[4].opcode, kOpNop);
  EXPECT_EQ(r[7].opcode, kOpWaitClick);
  EXPECT_EQ(r[7].line, 4);
  // Keywords match without regard to case; blanks separate the parameters.
  r = recordsOf(compileOk("@bg  a , 5\n*Clrs\n"));
  EXPECT_EQ(r[0].opcode, kOpBg);
  // The effect is written last in the source but stored as the first operand.
  EXPECT_EQ(r[0].operands[0].value, 5);
  EXPECT_EQ(r[1].opcode, kOpClrs);
  // A case line keeps its text as written; the condition is in the last parentheses.
  CompiledScript s = compileOk("@SELECT\n{\n<Go (left) now(F2=1)\n<(a) b\n}\n");
  r = recordsOf(s);
  // Only parentheses that close the line are a condition, so "(left)" in the middle stays in the
  // text, and "(a) b" has no condition at all.
  EXPECT_EQ(s.strings[(size_t)r[2].operands[0].value], "Go (left) now");
  EXPECT_EQ(r[2].operands[1].expr, (std::vector<uint8_t>{0x9C, 0x42, 0xF5, 0xEB, 1, 0xFF}));
  EXPECT_EQ(s.strings[(size_t)r[3].operands[0].value], "(a) b");
  EXPECT_EQ(r[3].operands[1].expr.size(), 6u);  // the always-true condition
  // SPR: the first field starting with a digit is the effect; "-" keeps, empty clears.
  s = compileOk("@SPR a,-,,2,3\n");
  r = recordsOf(s);
  // The effect, the count of names and four names. Once 2 has been taken as the effect, the later
  // 3 is an ordinary name, although it starts with a digit.
  ASSERT_EQ(r[0].operands.size(), 6u);
  EXPECT_EQ(r[0].operands[0].value, 2);
  EXPECT_EQ(r[0].operands[1].value, 4);
  EXPECT_EQ(s.strings[(size_t)r[0].operands[3].value], "-");
  // An empty field is stored as -1 and not as a string index, which keeps it apart from "-", a
  // real string.
  EXPECT_EQ(r[0].operands[4].value, -1);
  EXPECT_EQ(s.strings[(size_t)r[0].operands[5].value], "3");
}

TEST(ScriptCompiler, Diagnostics) {
  struct Case {
    const char* source;
    int line;
    bool isError;
    const char* message;  // part of the message
  };
  const Case cases[] = {
      {"ok\n@FOO 1\n", 2, false, "unknown command FOO"},
      {"{\n", 1, true, "never closed"},
      {"a\n}\n", 2, true, "without a matching"},
      {"<yes\n", 1, true, "case line outside a selection block"},
      {"@SELECT\n{\n@IF F1=1\n{\n<x\n}\n}\n", 5, true, "case line outside a selection block"},
      {":A\n:a\n", 2, true, "label A defined twice"},
      {"@GO NOWHERE\n", 1, true, "GO to label NOWHERE"},
      {"!V10000=1\n", 1, true, "variable V10000 is out of range"},
      {"@IF Q0=1 @GO X\n:X\n", 1, true, "variable Q0 is out of range"},
      {"\n!E1200=1\n", 2, false, "E1200 is past the 1000 E flags"},
      {"@SELECT V30000\n{\n}\n", 1, true, "variable V30000 is out of range"},
      {"@BG a,-1\n", 1, true, "negative effect value"},
      {"@SPR a,-3\n", 1, true, "negative effect value"},
      {"@SELECT\nhello\n", 1, true, "SELECT is not followed by a '{' block"},
      {"!V1=(V2)+1\n", 1, false, "text after the expression is ignored"},
      {"@IF\n@GO X\n:X\n", 1, false, "IF without a condition"},
      {"@IF F1=1\n; note\n{\n}\n", 3, false, "stands between IF and '{'"},
      {"!V1=1\n", 1, false, "runs past its end after this line"},
      {"@END\n\n:L\n", 3, false, "runs past its end after this line"},
      {"a line\n\n", 1, false, "runs past its end after this line"},
      {"!V1=1\n@IF V1=1 @END\n", 2, false, "behind a condition"},
      {"@IF V1=1 @IF V2=1 !V3=1\n@END\n", 1, false, "IF right after IF"},
      {"@IF V1=1\n@SELECT\n{\n<a\n}\n@END\n", 2, false, "SELECT right after IF"},
      {"@IF V1=1 @LOOP V2<3\n{\n}\n@END\n", 1, false, "LOOP right after IF"},
      {"@IF V1=1\n{\n}\n@ELSE\n@IF V2=1\n{\n}\n@END\n", 5, false, "IF right after ELSE: it is tested only when"},
      {"@IF V1=1\n{\n}\n@ELSE\n@SWITCH\n{\n}\n@END\n", 5, false, "SWITCH right after ELSE"},
      {"@IF V1=1\n{\n}\n\n@ELSE\n!V1=1\n@END\n", 5, false, "between '}' and ELSE"},
      {"{\n{\n{\n{\n{\n{\n{\n{\n{\n{\n}\n}\n}\n}\n}\n}\n}\n}\n}\n}\n@END\n", 10, false, "blocks nest 10 deep"},
      {"@SELECT\n{\n" "<a\n<b\n<c\n<d\n<e\n<f\n<g\n<h\n<i\n<j\n<k\n<l\n<m\n<n\n<o\n<p\n<q\n<r\n<s\n<t\n"
       "<u\n<v\n<w\n<x\n<y\n<z\n<0\n<1\n<2\n<3\n<4\n}\n", 33, true, "more than 30 cases"},
  };
  for (const Case& c : cases) {
    ScriptCompileOutput out;
    int status = compileScriptSource(c.source, out);
    EXPECT_EQ(status, c.isError ? 1 : 0) << c.source;
    // An error leaves no output bytes, while a warning alone still gives a complete file.
    EXPECT_EQ(out.bytes.empty(), c.isError) << c.source;
    // Looks for the expected diagnostic among all of them, because many snippets have no END and
    // so also get the end warning.
    bool found = false;
    const std::string prefix = "t.S:" + std::to_string(c.line) + (c.isError ? ": error: " : ": warning: ");
    for (const CompileDiagnostic& d : out.diagnostics) {
      std::string shown = formatDiagnostic("t.S", d);
      if (shown.rfind(prefix, 0) == 0 && shown.find(c.message) != std::string::npos) found = true;
    }
    EXPECT_TRUE(found) << c.source;
    if (!found)
      for (const CompileDiagnostic& d : out.diagnostics) ADD_FAILURE() << formatDiagnostic("t.S", d);
  }
}

TEST(ScriptCompiler, ControlFlowThatReadsPlainlyHasNoWarning) {
  // These are the near misses of the warnings above: a SELECT inside the braces of an IF, an IF
  // after ELSE with another line between, and nine levels of blocks where ten are reported. JMP
  // and RETURN end a script as well as END does.
  const char* sources[] = {
      "@IF V1=1\n{\n@SELECT\n{\n<a\n!V2=1\n}\n}\n@ELSE\n!V2=1\n@IF V1=1 @JMP x\n@END\n",
      "@IF V1=1\n{\n}\n@ELSE\n{\n}\n@GO L\n:L\n@JMP x\n",
      "{\n{\n{\n{\n{\n{\n{\n{\n{\n}\n}\n}\n}\n}\n}\n}\n}\n}\n@RETURN\n",  // 9 deep
      "#RULE_ETC\nA,1\n",  // a definition script has no code to end
  };
  for (const char* source : sources) {
    ScriptCompileOutput out;
    EXPECT_EQ(compileScriptSource(source, out), 0) << source;
    for (const CompileDiagnostic& d : out.diagnostics) ADD_FAILURE() << source << ": " << formatDiagnostic("t.S", d);
  }
  ScriptCompileOutput out;
  EXPECT_EQ(compileScriptSource("", out), 0);
  ASSERT_EQ(out.diagnostics.size(), 1u);
  // This warning belongs to no line, so it is shown without a line number.
  EXPECT_EQ(formatDiagnostic("e.S", out.diagnostics[0]), "e.S: warning: the script has no commands: it ends at once, without END");
}

TEST(ScriptCompiler, LimitsOfLabelsAndCode) {
  std::string labels;
  for (int k = 0; k < 257; ++k) labels += ":L" + std::to_string(k) + "\n";
  ScriptCompileOutput out;
  EXPECT_EQ(compileScriptSource(labels, out), 1);
  ASSERT_FALSE(out.diagnostics.empty());
  EXPECT_EQ(out.diagnostics[0].line, 257);
  EXPECT_NE(out.diagnostics[0].message.find("more than 256 labels"), std::string::npos);
  // Cuts off the last label and leaves exactly 256, the largest number accepted.
  labels.erase(labels.rfind(":L256"));
  EXPECT_EQ(compileScriptSource(labels, out), 0);

  // Each "@SLEEP 1" is 6 bytes: 10000 of them plus the end byte are over 60000.
  std::string code;
  for (int k = 0; k < 10000; ++k) code += "@SLEEP 1\n";
  EXPECT_EQ(compileScriptSource(code, out), 1);
  // The output object has been used before, so a count of 1 also shows that each compile clears
  // the earlier diagnostics.
  ASSERT_EQ(out.diagnostics.size(), 1u);
  EXPECT_NE(out.diagnostics[0].message.find("over the limit of 60000"), std::string::npos);
  EXPECT_EQ(formatDiagnostic("big.S", out.diagnostics[0]), "big.S: error: code is 60001 bytes, over the limit of 60000");
  // One source line is 9 characters with its newline. Without it the code is 9999 x 6 + 1 = 59995
  // bytes.
  code.resize(code.size() - 9);
  EXPECT_EQ(compileScriptSource(code, out), 0);
  CompiledScript s;
  std::string error;
  ASSERT_EQ(readCompiledScript(out.bytes, s, error), 0);
  EXPECT_EQ(s.code.size(), 59995u);
}

TEST(ScriptCompiler, CommandLineWritesNothingOnError) {
  char dir[] = "/tmp/zolt_compile_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string good = std::string(dir) + "/good.S", bad = std::string(dir) + "/bad.S";
  std::ofstream(good) << "\xE3\x81\x82\n";  // あ in UTF-8
  std::ofstream(bad) << "ok\n@GO MISSING\n";
  std::string out = std::string(dir) + "/out.cmp";
  {
    const char* argv[] = {"zoltkit", "compile", bad.c_str(), out.c_str()};
    testing::internal::CaptureStderr();
    EXPECT_EQ(kitMain(4, argv), 1);
    std::string err = testing::internal::GetCapturedStderr();
    // The whole of stderr is compared, so an additional message would fail the test too.
    EXPECT_EQ(err, bad + ":2: error: GO to label MISSING, which this file does not define\n");
    // access fails when the file does not exist: an error must not leave even an empty output
    // file.
    EXPECT_NE(access(out.c_str(), F_OK), 0);
  }
  {
    const char* argv[] = {"zoltkit", "compile", good.c_str()};
    // The script has no END, so this also shows that a warning does not change the exit status.
    EXPECT_EQ(kitMain(3, argv), 0);
    std::string bytes = readFile(std::string(dir) + "/good.CMP");  // the default name
    CompiledScript s;
    std::string error;
    ASSERT_EQ(readCompiledScript(bytes, s, error), 0) << error;
    // Strings are stored in Shift-JIS whatever the source encoding was; the disassembler turns
    // them back into UTF-8 for its listing, as checked below.
    EXPECT_EQ(s.strings, std::vector<std::string>{"\x82\xa0"});  // あ in Shift-JIS
    std::string path = std::string(dir) + "/good.CMP";
    const char* dis[] = {"zoltkit", "disasm", path.c_str()};
    testing::internal::CaptureStdout();
    EXPECT_EQ(kitMain(3, dis), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(" s0\"\xE3\x81\x82\""), std::string::npos);
  }
  std::string cleanup = std::string("rm -rf ") + dir;
  EXPECT_EQ(std::system(cleanup.c_str()), 0);
}
