/*
 * Turns one script source into compiled bytes in two passes. compileScriptSource brings the text
 * to CP932 and splits it into lines; a first line starting with #RULE sends them to
 * compileDefinition, otherwise a Compiler takes them one by one. It appends records, pools strings
 * and tracks open blocks, leaving zero words where a code offset is not yet known. finish then
 * adds the case tables, lays out the records and patches those words, so nothing may change a
 * record's size after the layout. Errors are collected instead of stopping at the first, and one
 * error is enough to withhold the output.
 */
#include "script_compiler.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "base/field_rules.h"
#include "base/text_case.h"
#include "platform/platform.h"
#include "script/compiled_format.h"
#include "script/expressions.h"
#include "script/interpreter.h"

namespace {

constexpr int kMaxCases = 30;          // the interpreter offers at most 30 choices per block
constexpr size_t kMaxOperandBytes = 254;  // length byte counts the opcode too
constexpr size_t kMaxStrings = 32767;  // string operands are int16 indices
constexpr size_t kMaxLines = 65535;    // line fields and sourceLines are uint16
constexpr int kMaxChain = 16;          // "@IF .. @IF .. @CMD" on one line

// A code position filled in once every record's size is known.
struct Fixup {
  // Two placeholder bytes already stand here; finish overwrites them, low byte first.
  size_t at;     // byte index in the record's operands
  // An index, not a pointer, because records moves its elements as it grows. It is -1 while a
  // block is still open.
  int record;    // target record
  bool after;    // the offset just past the target instead of its own offset
};

// One instruction before layout. Records are only appended, so an index into the list stays a
// valid name for one; blocks, selections, labels and fixups all rely on that.
struct Record {
  uint16_t line = 0;
  uint8_t opcode = 0;
  std::vector<uint8_t> ops;
  std::vector<Fixup> fixups;
  int selection = -1;  // index into selections for SELECT, CLICKMAP, SWITCH, CJMP
};

// Filled in stages: the selection command creates it, openBlock sets hasBlock, caseLine adds
// cases, closeBlock sets close, and finish turns it into the offset table of the command's record.
struct Selection {
  int record = -1;
  int line = 0;
  std::vector<int> cases;  // CASE records directly inside its block
  int close = -1;          // BLOCK_CLOSE record
  bool hasBlock = false;
};

// An entry of the stack that pairs '}' with its '{'. What is left on it at the end of the source
// is reported by finish at the line kept here.
struct OpenBlock {
  int openRecord;
  int kind;
  int loopRecord;  // kind 2: the LOOP record the close jumps back to
  int selection;   // kind 0 with a selection: its index
  int line;
};

struct Compiler {
  std::vector<Record> records;
  std::vector<Selection> selections;
  std::vector<OpenBlock> blocks;
  std::vector<std::string> strings;
  std::unordered_map<std::string, int> pool;  // upper-cased text -> first entry
  // Runs parallel to labelRecords: the shared index is the label number that the LABEL record
  // carries in its byte operand.
  std::vector<std::string> labelNames;
  std::vector<int> labelRecords;
  struct Goto {
    std::string name;
    int line;
  };
  // Checked in finish rather than at once, since a GO may name a label defined further down.
  std::vector<Goto> gotos;
  int pendingSelection = -1;  // a selection command still waiting for its "{"
  // This flag and the next make an exceeded limit one error instead of one for each further label
  // or string.
  bool labelLimitReported = false;
  bool stringLimitReported = false;
  int line = 0;  // zero-based line being compiled
  int chainDepth = 0;  // commands chained after conditions on the current line
  ScriptCompileOutput* out = nullptr;

  // ---- diagnostics ----
  void diag(bool isError, const std::string& message, int atLine) {
    // Lines are counted from zero inside and from one in diagnostics; 0 is left for messages about
    // the whole file, which are pushed directly.
    out->diagnostics.push_back({atLine + 1, isError, message});
    if (isError) ++out->errors;
    else ++out->warnings;
  }
  void error(const std::string& m) { diag(true, m, line); }
  void warning(const std::string& m) { diag(false, m, line); }

  // ---- records and operands ----
  int add(uint8_t opcode) {
    // A selection's block must come next; remarks and blank lines may stand between.
    if (pendingSelection >= 0 && opcode != kOpBlockOpen && opcode != kOpRemark && opcode != kOpBlank) {
      // The command that breaks the rule may itself be a selection: it sets pendingSelection only
      // after its own add, so the one named here is the earlier one.
      const Selection& s = selections[pendingSelection];
      diag(true, std::string(opcodeInfo(records[s.record].opcode)->name) + " is not followed by a '{' block",
           s.line);
      // Cleared so that the same missing block is not reported again by the next record or by
      // finish.
      pendingSelection = -1;
    }
    Record r;
    r.line = (uint16_t)line;
    r.opcode = opcode;
    records.push_back(std::move(r));
    return (int)records.size() - 1;
  }
  // Operands go to the newest record, so a command must write all of its own before anything calls
  // add again. The reference does not outlive that next add.
  std::vector<uint8_t>& ops() { return records.back().ops; }
  // Takes signed and unsigned values alike: -1 is stored as 255. Anything outside -128..255 is a
  // warning and keeps its low eight bits, so 300 becomes 44.
  void byte(int v) {
    if (v < -128 || v > 255) warning("value " + std::to_string(v) + " does not fit in a byte");
    ops().push_back((uint8_t)v);
  }
  // Stored low byte first. As with byte, an oversized value is cut with a warning: 70000 becomes
  // 4464.
  void word(long v) {
    if (v < -32768 || v > 65535) warning("value " + std::to_string(v) + " does not fit in 16 bits");
    ops().push_back((uint8_t)(v & 0xFF));
    ops().push_back((uint8_t)((v >> 8) & 0xFF));
  }
  void rawWord(uint16_t v) {
    ops().push_back((uint8_t)(v & 0xFF));
    ops().push_back((uint8_t)(v >> 8));
  }
  void dword(int32_t v) {
    uint32_t u = (uint32_t)v;
    for (int k = 0; k < 4; ++k) ops().push_back((uint8_t)(u >> (8 * k)));
  }
  // Reserves a zero word and notes where it lies, so the operand size is already final when finish
  // computes the offsets.
  void position(int target, bool after) {
    records.back().fixups.push_back({ops().size(), target, after});
    rawWord(0);
  }
  // A negative value is replaced by 0 after the error, so the record keeps its shape and later
  // lines can still be checked.
  void effect(long v) {
    if (v < 0) {
      error("negative effect value " + std::to_string(v));
      v = 0;
    }
    ops().push_back(effectCode(v));
  }

  // String table index of text, pooled without regard to Latin letter case; -1 for "".
  int intern(const std::string& text) {
    // The empty text takes no table entry. Otherwise the first spelling met is the one stored:
    // "Door" and later "DOOR" share the entry "Door".
    if (text.empty()) return -1;
    std::string key = upperCaseText(text);
    auto it = pool.find(key);
    if (it != pool.end()) return it->second;
    int index = newString(text);
    pool.emplace(std::move(key), index);
    return index;
  }
  int newString(const std::string& text) {
    // The last index given out is 32766, which fits the int16 operand and leaves -1 free to mean
    // no string.
    if (strings.size() >= kMaxStrings) {
      if (!stringLimitReported) error("more than 32767 different strings");
      stringLimitReported = true;
      return -1;
    }
    strings.push_back(text);
    return (int)strings.size() - 1;
  }
  // The double cast writes -1 as 0xFFFF.
  void str(const std::string& text) { rawWord((uint16_t)(int16_t)intern(text)); }

  // Appends the compiled tokens to the newest record and hands back how many characters were read,
  // so the caller can treat the rest as a chained command or as stray text. Tokens are added even
  // when a variable is reported.
  void expression(const std::string& text, size_t* consumed) {
    std::vector<uint8_t> tokens;
    std::vector<ExpressionIssue> issues;
    int used = compileExpression(text, tokens, &issues);
    if (consumed) *consumed = (size_t)used;
    reportIssues(issues);
    ops().insert(ops().end(), tokens.begin(), tokens.end());
  }
  void reportIssues(const std::vector<ExpressionIssue>& issues) {
    for (const ExpressionIssue& is : issues) {
      std::string name = std::string(1, is.bank) + std::to_string(is.number);
      // An alias still names a real variable, so it only warns; a number outside the bank stops
      // the build.
      if (is.alias) warning("variable " + name + " is past the 1000 E flags and names another bank's variable");
      else error("variable " + name + " is out of range" + rangeText(is.bank));
    }
  }
  static std::string rangeText(char bank) {
    switch (bank) {
      case 'V': case 'F': return " (0..9999)";
      case 'B': return " (0..29999)";
      case 'E': return " (0..999; 1000..4999 alias other banks)";
      case 'D': case 'R': case 'S': return " (0..999)";
      case 'L': case 'G': return " (0..99)";
      case 'Q': return " (1..1900)";
      default: return "";
    }
  }

  // A value reference operand: a variable, a bare number n (written as Qn), "-1" or "" for none.
  uint16_t referenceOperand(const std::string& fieldUpper) {
    std::string t = withoutBlanks(fieldUpper);
    if (t.empty() || t == "-1") return kNoReference;
    // Starts at the second character because both forms below test the first one themselves: a
    // bank letter or a digit.
    bool digitsOnly = true;
    for (size_t i = 1; i < t.size(); ++i)
      if (t[i] < '0' || t[i] > '9') digitsOnly = false;
    // At most five digits follow the letter, which keeps atoi within int; "V123456" falls through
    // to the error at the end.
    if (isBankLetter(t[0]) && digitsOnly && t.size() > 1 && t.size() <= 6) {
      int n = std::atoi(t.c_str() + 1);
      bool inRange = true;
      // V12 asks for bank V, number 12. E1000 and up is in range yet lands in another bank, hence
      // the separate alias warning.
      uint16_t ref = referenceOf(t[0], n, &inRange);
      std::vector<ExpressionIssue> issues;
      if (!inRange) issues.push_back({t[0], n, false});
      else if (t[0] == 'E' && n >= 1000) issues.push_back({t[0], n, true});
      reportIssues(issues);
      return ref;
    }
    // One to four digits, 0 to 9999: "250" gives kRandomBase + 250.
    if (t[0] >= '0' && t[0] <= '9' && digitsOnly && t.size() <= 4) return (uint16_t)(kRandomBase + std::atoi(t.c_str()));
    error("not a variable or a number from 0 to 9999: " + t);
    return kNoReference;
  }

  // The guard of the record just added: IF, ELSE or LOOP directly before it, else -1.
  int guardOfLast() const {
    // Looks at the second-last record because the guarded one has been added already. A remark or
    // blank line in between fills that place and so ends the guard.
    if (records.size() < 2) return -1;
    int op = records[records.size() - 2].opcode;
    return op == kOpIf || op == kOpElse || op == kOpLoop ? op : -1;
  }
  // Conditions that guard what the engine now skips with them: said at build time.
  void warnAboutGuard(int opcode) {
    // Also covers conditions chained on one line, since "@IF F1=1 @SELECT" gives the same two
    // neighbouring records as two separate lines.
    int guard = guardOfLast();
    if (guard < 0) return;
    const std::string g = opcodeInfo(guard)->name, cmd = opcodeInfo(opcode)->name;
    if (opcode == kOpIf && guard == kOpElse)
      warning("IF right after ELSE: it is tested only when the ELSE runs, and what it guards is skipped with it");
    else if (opcode == kOpIf)
      warning("IF right after " + g + ": what follows runs only when both conditions hold");
    else if (opcode == kOpLoop || opcode == kOpSelect || opcode == kOpClickMap || opcode == kOpSwitch || opcode == kOpCjmp)
      warning(cmd + " right after " + g + ": when " + g + " skips it, its whole block is skipped with it; an " + g +
              " block around it says so plainly");
  }
  // ELSE answers only the block directly before it.
  void warnAboutElse() {
    // Walks back from the record before the ELSE to the first that is neither remark nor blank. It
    // warns only if something was skipped and that record is a '}'.
    bool between = false;
    for (int k = (int)records.size() - 2; k >= 0; --k) {
      int op = records[k].opcode;
      if (op == kOpRemark || op == kOpBlank) {
        between = true;
        continue;
      }
      if (between && op == kOpBlockClose)
        warning("a remark or empty line stands between '}' and ELSE: ELSE pairs only with the block directly "
                "before it, so its body never runs here");
      return;
    }
  }
  void warnAboutEnd();

  // ---- lines ----
  void compileLine(const std::string& text, const std::string& nextLine);
  void compileCommand(const std::string& text);
  void compileCommandRecord(int opcode, int variant, const std::string& rawParams, const std::string& params);
  void compileSecondRecord(const std::string& rest);
  void openBlock();
  void closeBlock();
  void caseLine(const std::string& text);
  void label(const std::string& text);
  int finish(uint16_t sourceLines);
};

bool startsWithDigit(const std::string& t) { return !t.empty() && t[0] >= '0' && t[0] <= '9'; }
bool startsNegativeNumber(const std::string& t) { return t.size() > 1 && t[0] == '-' && t[1] >= '0' && t[1] <= '9'; }
// Lets BRING tell its numeric fields from other words; a '$' needs at least one more character to
// count.
bool isNumberField(const std::string& t) {
  return startsWithDigit(t) || startsNegativeNumber(t) || (t.size() > 1 && t[0] == '$');
}
bool isBlankLine(const std::string& t) {
  for (char c : t)
    if (!isBlankChar(c)) return false;
  return true;
}
// A decimal number at the start of t (leading blanks skipped, "-" allowed); 0 when none.
int decimalOf(const std::string& t) {
  std::string s = trimBlanks(t);
  // A '$' field yields 0 here instead of being handed to numberOf.
  if (s.empty() || s[0] == '$') return 0;
  return numberOf(s);
}

// The first byte alone picks the kind of line, so a leading blank turns "@BG" into a message. The
// marks are ASCII and no Shift-JIS lead byte is, so a Japanese message cannot be taken for a
// command.
void Compiler::compileLine(const std::string& text, const std::string& nextLine) {
  if (text.empty() || isBlankLine(text)) {
    // Blank lines get a record of their own, and it matters: it separates a condition from the
    // block below it, and a '}' from its ELSE.
    add(kOpBlank);
    return;
  }
  std::string rest = text.substr(1);
  switch (text[0]) {
    case ':':
      label(rest);
      return;
    case '#':
      // A '#' remark keeps its upper-cased text in the string table, while ';' and '/' remarks
      // store kNoReference in the same operand.
      add(kOpRemark);
      str(upperCaseText(text));
      return;
    case ';':
    case '/':
      add(kOpRemark);
      rawWord(kNoReference);
      return;
    case '\\':
    case '=':
    case '{':
    case '}': {
      // These marks stand alone on their line; a comment may follow, other text is dropped with a
      // warning.
      std::string after = trimBlanks(withoutComment(rest));
      if (!after.empty()) warning(std::string("text after '") + text[0] + "' is ignored");
      if (text[0] == '\\') add(kOpWaitClick);
      else if (text[0] == '=') add(kOpWaitPage);
      else if (text[0] == '{') openBlock();
      else closeBlock();
      return;
    }
    case '!': {
      add(kOpExpr);
      size_t used = 0;
      expression(rest, &used);
      if (!trimBlanks(rest.substr(used)).empty()) warning("text after the expression is ignored: " + rest.substr(used));
      return;
    }
    case '<':
      caseLine(rest);
      return;
    case '>': {
      static const char* const kFullWidthSlots[] = {"\x81\x90\x82\x4f", "\x81\x90\x82\x50", "\x81\x90\x82\x51",
                                                    "\x81\x90\x82\x52"};  // ＄０..＄３
      for (int k = 0; k < 4; ++k) {
        // The match is exact: "$4", or "$1" with a trailing blank, becomes an ordinary speaker
        // name below. A bare '>' stores string index -1.
        if (rest == "$" + std::to_string(k) || rest == kFullWidthSlots[k]) {
          add(kOpSpeakerSlot);
          byte(k);
          return;
        }
      }
      add(kOpSpeaker);
      str(rest);
      return;
    }
    case '@':
    case '*':
      compileCommand(text);
      return;
    default:
      break;
  }
  // A message line, then its wait: none when the next line waits by itself.
  add(kOpText);
  str(text);
  // Only the very next line counts. If it is '\' or '=', it adds its own wait, and a second one
  // here would ask the player to click twice; the NOP keeps a message at two records either way.
  bool nextWaits = !nextLine.empty() && (nextLine[0] == '\\' || nextLine[0] == '=');
  add(nextWaits ? kOpNop : kOpWaitClick);
}

// The name loses its comment and blanks and is upper-cased, as a GO operand is, so that finish can
// compare the two directly: ": room 1" defines ROOM1.
void Compiler::label(const std::string& rest) {
  std::string name = upperCaseText(withoutBlanks(withoutComment(rest)));
  if (name.empty()) {
    error("label without a name");
    return;
  }
  for (size_t k = 0; k < labelNames.size(); ++k) {
    if (labelNames[k] == name) {
      // The first definition stands, and the second gets neither a record nor a number.
      error("label " + name + " defined twice (first on line " +
            std::to_string(records[labelRecords[k]].line + 1) + ")");
      return;
    }
  }
  if (labelNames.size() >= kScriptLabelLimit) {
    if (!labelLimitReported) error("more than 256 labels");
    labelLimitReported = true;
    return;
  }
  int r = add(kOpLabel);
  // The limit of 256 labels keeps the number within 0..255, so it fits this byte.
  byte((int)labelNames.size());
  labelNames.push_back(name);
  labelRecords.push_back(r);
}

// The kind depends on what comes before the brace. A waiting selection wins, even across remarks
// and blank lines; a LOOP counts only when it is the record directly before; everything else, a
// plain block included, is a condition block.
void Compiler::openBlock() {
  int kind = kBlockCondition, loopRecord = -1, selection = -1;
  if (pendingSelection >= 0) {
    kind = kBlockSelection;
    selection = pendingSelection;
    selections[selection].hasBlock = true;
    pendingSelection = -1;
  } else if (!records.empty()) {
    // Read before the add below, after which the last record would be the BLOCK_OPEN itself.
    uint8_t last = records.back().opcode;
    if (last == kOpLoop) {
      kind = kBlockLoop;
      loopRecord = (int)records.size() - 1;
    } else if (last != kOpIf && last != kOpElse) {
      // A plain block; IF, ELSE or LOOP further up would skip the record in between instead.
      for (int k = (int)records.size() - 1; k >= 0; --k) {
        // This scan only produces a warning. With a blank line after LOOP the block stays a
        // condition block, so its '}' does not jump back.
        uint8_t op = records[k].opcode;
        if (op == kOpRemark || op == kOpBlank) continue;
        if (op == kOpIf || op == kOpElse || op == kOpLoop)
          warning(std::string("a remark or empty line stands between ") + opcodeInfo(op)->name +
                  " and '{': the condition applies to that line, not to the block");
        break;
      }
    }
  }
  int r = add(kOpBlockOpen);
  byte(kind);
  // Must stay the last fixup of this record, because closeBlock reaches it through fixups.back().
  position(-1, true);  // patched when the block closes
  blocks.push_back({r, kind, loopRecord, selection, line});
  // Tested for equality, so blocks nested deeper inside this one do not repeat the warning.
  if ((int)blocks.size() == kBlockDepthLimit)
    warning("blocks nest " + std::to_string(kBlockDepthLimit) + " deep here; the engine follows " +
            std::to_string(kBlockDepthLimit - 1) + " and stops the game at this block");
}

void Compiler::closeBlock() {
  if (blocks.empty()) {
    error("'}' without a matching '{'");
    add(kOpNop);
    return;
  }
  // Copied out before the pop, which destroys the stack entry.
  OpenBlock b = blocks.back();
  blocks.pop_back();
  int r = add(kOpBlockClose);
  byte(b.kind);
  // A loop's '}' points at the LOOP record itself, so its condition is tested again; other kinds
  // point just past their '{'.
  if (b.kind == kBlockLoop) position(b.loopRecord, false);
  else position(b.openRecord, true);
  // The '{' now leads past its '}'. Say it lies at 10 and the body is a single WAIT_CLICK: the '{'
  // takes 4 + 3 bytes, the body starts at 17, the '}' at 21 and the next record at 28. The '{'
  // then holds 28 and the '}' holds 17.
  records[b.openRecord].fixups.back().record = r;
  if (b.selection >= 0) selections[b.selection].close = r;
}

// Splits the choice text from an optional condition, writes both into a CASE record and enters
// that record in the selection of the innermost block.
void Compiler::caseLine(const std::string& rest) {
  // The condition is in the last parentheses, when the line ends with them.
  std::string text = rest, condition;
  bool hasCondition = false;
  std::string trimmed = rest;
  while (!trimmed.empty() && isBlankChar(trimmed.back())) trimmed.pop_back();
  // Comparing single bytes works on Shift-JIS text here, because the second byte of a character is
  // 0x40 or above and so is never a parenthesis.
  if (!trimmed.empty() && trimmed.back() == ')') {
    size_t open = trimmed.rfind('(');
    if (open != std::string::npos) {
      hasCondition = true;
      text = rest.substr(0, open);
      // "Go home (F1=1)" has 14 characters with '(' at 8, so 14 - 8 - 2 = 4 characters remain:
      // F1=1. The text keeps the blank before the parenthesis.
      condition = trimmed.substr(open + 1, trimmed.size() - open - 2);
    }
  }
  OpenBlock* b = blocks.empty() ? nullptr : &blocks.back();
  // Only the innermost block is looked at, so a case inside a plain block within the selection is
  // an error too.
  if (!b || b->selection < 0) error("case line outside a selection block");
  int r = add(kOpCase);
  str(text);
  if (hasCondition) {
    size_t used = 0;
    expression(condition, &used);
    if (!trimBlanks(condition.substr(used)).empty())
      warning("text after the case condition is ignored: " + condition.substr(used));
  } else {
    // A case without a condition gets one that holds at all times, so the operand layout is the
    // same for both forms.
    ops().insert(ops().end(), kAlwaysTrueExpression, kAlwaysTrueExpression + sizeof kAlwaysTrueExpression);
  }
  if (b && b->selection >= 0) {
    Selection& s = selections[b->selection];
    // Excess cases are reported one by one and left out of the table.
    if ((int)s.cases.size() >= kMaxCases) error("more than 30 cases in one selection");
    else s.cases.push_back(r);
  }
}

// Splits the line into keyword and parameters. Two versions of the parameters go on: one with the
// comment removed, and one cut only at ";;" for WEB.
void Compiler::compileCommand(const std::string& text) {
  std::string rawRest = text.substr(1);
  std::string body = withoutComment(rawRest);
  size_t i = 0;
  while (i < body.size() && isBlankChar(body[i])) ++i;
  size_t k = i;
  while (k < body.size() && !isBlankChar(body[k])) ++k;  // the keyword ends at the first blank
  std::string keyword = upperCaseText(body.substr(i, k - i));
  int variant = 0;
  int opcode = opcodeForKeyword(keyword, &variant);
  if (opcode < 0) {
    // Only a warning: the script still builds, with the source text kept in the record's string.
    warning("unknown command " + (keyword.empty() ? std::string("(none)") : keyword) +
            " (compiled as SYNTAX_ERROR)");
    add(kOpSyntaxError);
    rawWord((uint16_t)(int16_t)newString(rawRest));  // never pooled
    return;
  }
  while (k < body.size() && isBlankChar(body[k])) ++k;
  std::string params = body.substr(k);
  // WEB keeps "//" (addresses have it); only ";;" starts its comment.
  std::string rawParams = rawRest.substr(k);  // body is a prefix of rawRest
  size_t cut = rawParams.find(";;");
  if (cut != std::string::npos) rawParams.resize(cut);
  compileCommandRecord(opcode, variant, rawParams, params);
}

// The record written after a condition on the same line ("@IF F1=1 @JMP B", "@IF F1=1 !V2=3").
void Compiler::compileSecondRecord(const std::string& rest) {
  // compileCommand can lead back here, so a line of conditions is handled by recursion. chainDepth
  // bounds it and is reset for each source line; running out of text ends the chain without
  // counting.
  size_t i = 0;
  while (i < rest.size() && isBlankChar(rest[i])) ++i;
  if (i == rest.size()) return;
  if (++chainDepth > kMaxChain) {
    error("more than 16 conditions chained on one line");
    return;
  }
  if (rest[i] == '@') {
    compileCommand(rest.substr(i));
  } else if (rest[i] == '!') {
    add(kOpExpr);
    size_t used = 0;
    std::string e = rest.substr(i + 1);
    expression(e, &used);
    if (!trimBlanks(e.substr(used)).empty()) warning("text after the expression is ignored: " + e.substr(used));
  } else {
    warning("text after the condition is ignored: " + rest.substr(i));
  }
}

// Adds the record, then writes its operands. The order and width of the byte, word and str calls
// are the record's layout and often differ from the order of the fields in the source, so changing
// either changes the compiled format.
void Compiler::compileCommandRecord(int opcode, int variant, const std::string& rawParams, const std::string& raw) {
  // Fields are read from the upper-cased copy; raw keeps its case for expressions and chained
  // commands.
  const std::string p = upperCaseText(raw);
  auto f = [&](int n) { return fieldText(p, n); };
  auto num = [&](int n) { return fieldNumber(p, n); };
  auto absent = [&](int n) { return trimBlanks(f(n)).empty(); };
  auto fstr = [&](int n) { str(withoutBlanks(f(n))); };
  // A missing effect field means 1, not 0.
  auto effectField = [&](int n) {
    std::string t = trimBlanks(f(n));
    if (t.empty()) effect(1);
    else effect(numberOf(t));
  };
  // For commands whose whole parameter text is a single name: blanks go, while field separators
  // stay part of it.
  const std::string whole = withoutBlanks(p);
  auto countFields = [&](const std::string& t) {
    int n = 0;
    while (fieldTextOrEnd(t, n) != kEndOfList) ++n;
    return n;
  };
  auto noParams = [&]() {
    if (!trimBlanks(p).empty()) warning(std::string(opcodeInfo(opcode)->name) + " takes no parameters; ignored");
  };

  add((uint8_t)opcode);
  // Has to follow the add, since guardOfLast expects the guard in the second-last place.
  warnAboutGuard(opcode);
  if (opcode == kOpElse) warnAboutElse();
  switch (opcode) {
    case kOpBg: case kOpBgKeep: case kOpOvr:
      // The effect is the second field in the source but the first operand in the record.
      effectField(1);
      fstr(0);
      break;
    case kOpSpr: {
      int count = countFields(p);
      if (count > 6) warning("SPR takes at most six fields; the rest are ignored");
      bool haveEffect = false;
      long effectValue = 1;
      std::vector<std::string> names;
      for (int n = 0; n < count && n < 6; ++n) {
        std::string t = trimBlanks(f(n));
        // The first field starting with a digit is the effect, wherever it stands; later ones are
        // names. Fields A01, 5, 7B give effect 5 and the names A01 and 7B. They are collected
        // first because effect and count precede them in the record.
        if (!haveEffect && startsWithDigit(t)) {
          haveEffect = true;
          effectValue = numberOf(t);
        } else if (startsNegativeNumber(t)) {
          error("negative effect value " + t);
        } else {
          names.push_back(withoutBlanks(t));
        }
      }
      effect(effectValue);
      byte((int)names.size());
      for (const std::string& s : names) str(s);
      break;
    }
    case kOpClrs:
      effectField(0);
      break;
    case kOpUpdate: {
      std::string t = trimBlanks(f(0));
      // Unlike effectField, an empty field has no default of 1 here.
      effect(numberOf(t));
      break;
    }
    case kOpCv: case kOpSe: case kOpCall: case kOpTitle: case kOpMask: case kOpMap: case kOpGraEntry:
    case kOpMulti: case kOpBgcv: case kOpCall2: case kOpSelTree:
      str(whole);
      break;
    case kOpGo:
      str(whole);
      // The name is stored as a string as well; this entry is only for the check in finish.
      gotos.push_back({whole, line});
      break;
    case kOpSeLoop: case kOpSetName: case kOpManpu:
      fstr(0);
      byte(num(1));
      break;
    case kOpSeOff:
      // A missing number is stored as 255, which keeps it apart from an explicit 0.
      byte(absent(0) ? 255 : num(0));
      break;
    case kOpMusic: case kOpWinOpen: case kOpWinClose: case kOpSleep: case kOpDict:
      word(num(0));
      break;
    case kOpJmp:
      // The variant tells apart keywords that share this opcode.
      byte(variant);
      str(whole);
      break;
    case kOpIf: case kOpLoop: {
      if (opcode == kOpLoop && trimBlanks(raw).empty()) {
        // A bare LOOP repeats without a condition of its own, so it gets the always-true
        // expression.
        ops().insert(ops().end(), kAlwaysTrueExpression, kAlwaysTrueExpression + sizeof kAlwaysTrueExpression);
        break;
      }
      if (trimBlanks(withoutComment(raw)).empty()) warning("IF without a condition is always false");
      size_t used = 0;
      expression(raw, &used);
      // From here the newest record may be the chained command, so nothing more can be written to
      // the IF or LOOP; hence the return.
      compileSecondRecord(raw.substr(used));
      return;
    }
    case kOpSelect: case kOpCjmp: case kOpClickMap: case kOpSwitch: {
      // The operand written here comes first in the record; finish appends the case table behind
      // it once the block is closed.
      if (opcode == kOpSelect) rawWord(referenceOperand(f(0)));
      else if (opcode == kOpCjmp) rawWord(absent(0) ? referenceOf('S', 6, nullptr) : referenceOperand(f(0)));
      else if (opcode == kOpClickMap) fstr(0);
      else noParams();
      Selection s;
      s.record = (int)records.size() - 1;
      s.line = line;
      selections.push_back(s);
      records.back().selection = (int)selections.size() - 1;
      // Set after this command's own add, so only the records that follow are held to the '{'
      // rule.
      pendingSelection = (int)selections.size() - 1;
      break;
    }
    case kOpShake:
      byte(num(0));
      word(num(1));
      word(num(2));
      break;
    case kOpUntil:
      // Any other word, or none, is stored as 0.
      byte(whole == "CV" ? 1 : whole == "SE" ? 2 : whole == "BGZ" ? 3 : 0);
      break;
    case kOpBring: {
      // FAST gives 0, SLOW 2, neither 1, and the word may stand in any field. Numbers count only
      // in the first four fields, so FAST, 3, 4 is stored as speed 0, count 2, values 3 and 4.
      int speed = 1;
      int count = countFields(p);
      std::vector<int> values;
      for (int n = 0; n < count; ++n) {
        std::string t = withoutBlanks(f(n));
        if (t == "FAST") speed = 0;
        else if (t == "SLOW") speed = 2;
        else if (n < 4 && isNumberField(t)) values.push_back(numberOf(t));
      }
      byte(speed);
      byte((int)values.size());
      for (int v : values) byte(v);
      break;
    }
    case kOpSaveCtrl: case kOpDbgMode: case kOpLoad: case kOpViewer: case kOpSpecial: case kOpTwMode:
    case kOpTitleMode:
      byte(num(0));
      break;
    case kOpMaintenance: case kOpMakeMask: case kOpTwSet:
      byte(numberOf(whole));
      break;
    case kOpWatch:
      // ON and OFF are a single byte; only the numbered form is followed by a reference word, so
      // the record's length differs between them.
      if (whole == "ON") byte(255);
      else if (whole == "OFF") byte(254);
      else {
        byte(num(0));
        rawWord(referenceOperand(f(1)));
      }
      break;
    case kOpObjSet:
      byte(num(0));
      fstr(1);
      word(num(2));
      word(num(3));
      byte(num(4));
      break;
    case kOpObjDel: case kOpDelChar:
      // All negative numbers become 255; without the test, -5 would be stored as 251.
      byte(num(0) < 0 ? 255 : num(0));
      break;
    case kOpObjMove:
      byte(variant);
      byte(num(0));
      for (int n = 1; n <= 4; ++n) word(num(n));
      break;
    case kOpAnim: case kOpSaveThmb:
      fstr(0);
      break;
    case kOpWeb:
      // Takes the raw text because upper-casing or cutting at "//" would damage an address.
      str(withoutBlanks(rawParams));
      break;
    case kOpFace: {
      std::string t = trimBlanks(f(1));
      // A negative number goes to effect so that it is reported; a missing or non-numeric field
      // quietly becomes 1.
      if (startsNegativeNumber(t)) effect(numberOf(t));
      else effect(startsWithDigit(t) ? numberOf(t) : 1);
      fstr(0);
      break;
    }
    case kOpObj: {
      // Three references are written at least, with kNoReference for empty fields. The fourth to
      // sixth are added up to the first empty one, so the count is 3 to 6.
      int n = 3;
      while (n < 6 && !absent(n)) ++n;
      byte(n);
      for (int k = 0; k < n; ++k) rawWord(referenceOperand(f(k)));
      break;
    }
    case kOpScroll:
      fstr(0);
      byte(num(1));
      // A missing third field means 1.
      byte(absent(2) ? 1 : decimalOf(f(2)));
      break;
    case kOpRollMode:
      byte(num(0));
      word(num(1));
      word(num(2));
      // A fourth value of 0 is replaced by 40.
      byte(num(3) == 0 ? 40 : num(3));
      break;
    case kOpInSpr: case kOpOutSpr: case kOpMovSpr: case kOpPosSpr:
      byte(num(0));
      word(num(1));
      word(num(2));
      word(num(3));
      break;
    case kOpMfade:
      word(num(0));
      fstr(1);
      break;
    case kOpChar:
      byte(num(0));
      fstr(1);
      word(num(2));
      word(num(3));
      break;
    case kOpChgTw:
      fstr(0);
      // Ten words are written however many fields the line has, so the record has a fixed layout.
      for (int n = 1; n <= 10; ++n) word(num(n));
      break;
    case kOpTransSpr:
      byte(num(0));
      byte(num(1));
      break;
    case kOpZoomSpr:
      byte(num(0));
      word(num(1));
      word(num(2));
      break;
    case kOpLpseFo:
      word(num(0));
      byte(num(1));
      break;
    case kOpBgZoom:
      for (int n = 0; n < 4; ++n) word(num(n));
      break;
    case kOpLpseFi:
      fstr(0);
      word(num(1));
      byte(num(2));
      break;
    case kOpLpseXf:
      fstr(0);
      word(num(1));
      break;
    case kOpReadFlag:
      byte(num(0));
      // These two need 32 bits and so skip the 16-bit range check of word.
      dword(num(1));
      dword(num(2));
      break;
    case kOpSeenFlag:
      byte(num(0));
      fstr(1);
      fstr(2);
      break;
    case kOpSetSpr: {
      std::string t = p;
      size_t i = 0;
      while (i < t.size() && isBlankChar(t[i])) ++i;
      t = t.substr(i);
      // X, Y, A and R are stored as 0 to 3; without a letter the axis is 0, the same as X.
      int axis = 0;
      const char* axes = "XYAR";
      const char* found = t.empty() ? nullptr : std::strchr(axes, t[0]);
      if (found && *found) {
        axis = (int)(found - axes);
        t = t.substr(1);
        // One separator after the letter is skipped, so it does not count as an empty first field.
        if (!t.empty() && isFieldSeparator(t[0])) t = t.substr(1);
      }
      byte(axis);
      // R carries no value list, not even a count.
      if (axis != 3) {
        int count = countFields(t);
        if (count > 5) warning("SET_SPR takes at most five values; the rest are ignored");
        if (count > 5) count = 5;
        byte(count);
        for (int n = 0; n < count; ++n) {
          // An empty field is marked 0x7FFF to differ from 0: the values 10, empty, 30 are stored
          // as count 3, then 10, 0x7FFF, 30.
          if (trimBlanks(fieldText(t, n)).empty()) rawWord(0x7FFF);
          else word(fieldNumber(t, n));
        }
      }
      break;
    }
    case kOpBgAnim: {
      std::string t = trimBlanks(p);
      // A leading '!' is removed before the name is read and stored as 0 in the last byte; without
      // it that byte is 1.
      bool once = !t.empty() && t[0] == '!';
      if (once) t = t.substr(1);
      str(withoutBlanks(fieldText(t, 0)));
      std::string e = trimBlanks(fieldText(t, 1));
      effect(e.empty() ? 1 : numberOf(e));
      byte(once ? 0 : 1);
      break;
    }
    case kOpFlagSet: case kOpFlagSet2: {
      std::string k = trimBlanks(f(0));
      char c = k.empty() ? 0 : k[0];
      byte(c == 'F' ? 1 : c == 'V' ? 2 : c == 'S' ? 3 : 0);
      if (opcode == kOpFlagSet) {
        word(num(1));
        word(num(2));
        word(num(3));
      } else {
        // The first two fields are the bank letter and a number; what follows are the values. A
        // line with fewer than two fields gives a count of 0.
        int count = countFields(p) - 2;
        if (count < 0) count = 0;
        // With 125 values the operands are 1 + 1 + 2 + 250 = 254 bytes, exactly kMaxOperandBytes.
        if (count > 125) {
          error("FLAGSET2 takes at most 125 values");
          count = 125;
        }
        byte(count);
        word(num(1));
        for (int n = 0; n < count; ++n) word(num(2 + n));
      }
      break;
    }
    case kOpSync: {
      int time = num(0);
      word(time);
      std::string k = trimBlanks(f(1));
      const char* kinds = "TBSMFW";
      const char* found = k.empty() ? nullptr : std::strchr(kinds, k[0]);
      // T, B, S, M, F and W become 1 to 6. A time of 0 or an unknown letter gives 0, and then no
      // operand follows.
      int kind = (found && *found && time != 0) ? (int)(found - kinds) + 1 : 0;
      byte(kind);
      // The kind fixes the length: 1 has a name and two words, 2 and 4 a name and one word, 3 and
      // 5 a name, 6 nothing more.
      if (kind >= 1 && kind <= 5) fstr(2);
      if (kind == 1) {
        word(num(3));
        word(num(4));
      } else if (kind == 2 || kind == 4) {
        word(num(3));
      }
      break;
    }
    default:  // commands without operands
      noParams();
      break;
  }
}

// The engine stops a script that runs off its end; a script ends with END, a jump or a GO.
void Compiler::warnAboutEnd() {
  // Trailing blanks, remarks and NOPs do not count as an ending; the last record other than these
  // decides.
  int k = (int)records.size() - 1;
  while (k >= 0 && (records[k].opcode == kOpBlank || records[k].opcode == kOpRemark || records[k].opcode == kOpNop)) --k;
  if (k < 0) {
    out->diagnostics.push_back({0, false, "the script has no commands: it ends at once, without END"});
    ++out->warnings;
    return;
  }
  int op = records[k].opcode;
  bool ends = op == kOpEnd || op == kOpJmp || op == kOpGo;
  // Only the record directly before is a guard here. An END inside an IF block is followed by a
  // '}', which makes the '}' the last record and leads to the first warning instead.
  bool guarded = k > 0 && (records[k - 1].opcode == kOpIf || records[k - 1].opcode == kOpElse ||
                           records[k - 1].opcode == kOpLoop);
  if (!ends)
    diag(false, "the script runs past its end after this line (no END, JMP or GO)", records[k].line);
  else if (guarded)
    diag(false, "the last END, JMP or GO is behind a condition: the script can run past its end", records[k].line);
}

int Compiler::finish(uint16_t sourceLines) {
  line = sourceLines > 0 ? sourceLines - 1 : 0;
  if (pendingSelection >= 0) {
    const Selection& s = selections[pendingSelection];
    diag(true, std::string(opcodeInfo(records[s.record].opcode)->name) + " is not followed by a '{' block", s.line);
  }
  for (const OpenBlock& b : blocks) diag(true, "'{' is never closed", b.line);
  for (const Goto& g : gotos) {
    bool found = false;
    for (const std::string& n : labelNames) found = found || n == g.name;
    if (!found) diag(true, "GO to label " + g.name + ", which this file does not define", g.line);
  }
  // Case tables now that every block is closed.
  for (Selection& s : selections) {
    // Such a selection has been reported as an error already, so no output will need its table.
    if (!s.hasBlock || s.close < 0) continue;
    line = records[s.record].line;
    Record& r = records[s.record];
    std::vector<uint8_t>& o = r.ops;
    // Appends a count, one offset per case and the offset of the '}': two cases add 1 + 3 * 2 = 7
    // bytes. This lengthens the record, so it has to come before the offsets are computed.
    o.push_back((uint8_t)s.cases.size());
    for (int c : s.cases) {
      r.fixups.push_back({o.size(), c, false});
      o.push_back(0);
      o.push_back(0);
    }
    r.fixups.push_back({o.size(), s.close, false});
    o.push_back(0);
    o.push_back(0);
  }
  // The extra last entry holds the end of the code, so "after" works for the final record too.
  std::vector<size_t> offsets(records.size() + 1, 0);
  size_t at = 0;
  for (size_t k = 0; k < records.size(); ++k) {
    offsets[k] = at;
    if (records[k].ops.size() > kMaxOperandBytes)
      diag(true, std::string(opcodeInfo(records[k].opcode)->name) + " record is longer than 255 bytes", records[k].line);
    // kRecordHeaderSize has to match the four bytes written ahead of the operands below, or every
    // later offset is off.
    at += kRecordHeaderSize + records[k].ops.size();
  }
  offsets[records.size()] = at;
  // The + 1 is the zero byte that ends the code. The limit also keeps offsets within the 16 bits
  // they are written in.
  if (at + 1 > kScriptCodeLimit) {
    out->diagnostics.push_back({0, true, "code is " + std::to_string(at + 1) + " bytes, over the limit of 60000"});
    ++out->errors;
  }
  // An unclosed '{' still has the target -1 in its fixup; this return keeps it from being patched.
  if (out->errors > 0) return 1;
  warnAboutEnd();  // only worth reading once the script compiles

  CompiledScript script;
  script.sourceLines = sourceLines;
  script.code.reserve(at + 1);
  for (Record& r : records) {
    for (const Fixup& fx : r.fixups) {
      // offsets[record + 1] is the start of the next record, which is the first byte past the
      // target.
      size_t target = fx.after ? offsets[fx.record + 1] : offsets[fx.record];
      r.ops[fx.at] = (uint8_t)(target & 0xFF);
      r.ops[fx.at + 1] = (uint8_t)(target >> 8);
    }
    script.code.push_back((uint8_t)(r.line & 0xFF));
    script.code.push_back((uint8_t)(r.line >> 8));
    // The length byte counts the opcode as well as the operands.
    script.code.push_back((uint8_t)(r.ops.size() + 1));
    script.code.push_back(r.opcode);
    script.code.insert(script.code.end(), r.ops.begin(), r.ops.end());
  }
  script.code.push_back(0);
  for (int r : labelRecords) script.labelOffsets.push_back((uint16_t)offsets[r]);
  // Leaves the Compiler without its tables, so finish can run only once.
  script.strings = std::move(strings);
  script.labelNames = std::move(labelNames);
  out->bytes = writeCompiledScript(script);
  return 0;
}

// ---- source text ----

std::vector<std::string> splitLines(const std::string& text) {
  // "a\r\nb\n" gives two lines: the '\r' is dropped and a final newline opens no empty line. Empty
  // lines in the middle are kept, so indices match the source's line numbers.
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    size_t end = nl == std::string::npos ? text.size() : nl;
    std::string l = text.substr(at, end - at);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return lines;
}

size_t countChar(const std::string& s, char c) {
  size_t n = 0;
  for (char x : s) n += x == c;
  return n;
}

// The stored line of a definition script, or false when the line is not stored.
bool definitionLine(const std::string& source, bool keepCase, bool keepEmpty, std::string& out) {
  // Tabs go before the comment is cut and the first character tested, so a tab-indented ';' line
  // is dropped as well. out is left alone when the result is false.
  std::string t;
  t.reserve(source.size());
  for (char c : source)
    if (c != '\t') t += c;
  t = withoutComment(t);
  if (!keepCase) upperCaseInPlace(t);
  if (!t.empty() && t[0] == ';') return false;
  if (t.empty() && !keepEmpty) return false;
  out = std::move(t);
  return true;
}

int compileDefinition(const std::vector<std::string>& lines, ScriptCompileOutput& out) {
  static const char* const kHeaders[] = {"#RULE_SPR", "#RULE_SPR2", "#RULE_BG",  "#RULE_BG2",  "#RULE_MAP_OLD",
                                         "#RULE_ETC", "#RULE_ETC2", "#RULE_VIEWER", "#RULE_DIC"};
  // A definition script has no commands: its code is the lone zero byte, and its lines go into the
  // string table, without pooling, so duplicates and order survive.
  out.definition = true;
  CompiledScript script;
  script.sourceLines = (uint16_t)lines.size();
  script.code.push_back(0);
  std::string kind;
  for (size_t k = 0; k < lines.size(); ++k) {
    // The section is updated before its own header line is stored, so that line already follows
    // the new rules: #RULE_ETC2 keeps letter case and #RULE_DIC keeps empty lines. It lasts until
    // the next known header.
    std::string header = upperCaseText(trimBlanks(withoutComment(lines[k])));
    for (const char* h : kHeaders)
      if (header == h) kind = h;
    std::string stored;
    if (!definitionLine(lines[k], kind == "#RULE_ETC2", kind == "#RULE_DIC", stored)) continue;
    if (script.strings.size() >= 65535) {
      out.diagnostics.push_back({(int)k + 1, true, "more than 65535 definition lines"});
      ++out.errors;
      return 1;
    }
    script.strings.push_back(std::move(stored));
  }
  out.bytes = writeCompiledScript(script);
  return 0;
}

int readDiskFile(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 1;
  out.clear();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  return bad ? 1 : 0;
}

// Written to a temporary file beside the target and renamed over it, so a failed write never
// leaves half a compiled script behind.
int writeDiskFile(const std::string& path, const std::string& data) {
  std::string temp = path + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return 1;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = std::fflush(f) == 0 && ok;
  // Left of the && so that the file is closed even when the write or flush failed.
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

// Starts from an empty result, so out can be reused between scripts. A failure leaves bytes empty
// and the reasons in the diagnostics.
int compileScriptSource(const std::string& source, ScriptCompileOutput& out) {
  out = ScriptCompileOutput();
  std::string text = source;
  bool utf8 = false;
  // A byte order mark settles the encoding. Without one, the text counts as UTF-8 only if it is
  // valid and has multi-byte characters; pure ASCII needs no conversion.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text.erase(0, 3);
    utf8 = true;
  } else {
    bool multi = false;
    utf8 = platIsValidUtf8(text, &multi) && multi;
  }
  std::vector<std::string> lines = splitLines(utf8 ? platUtf8ToCp932(text) : text);
  if (utf8) {
    // Line breaks survive the conversion, so the lines still pair up with the source's.
    std::vector<std::string> original = splitLines(text);
    for (size_t k = 0; k < lines.size() && k < original.size(); ++k) {
      // Comparing counts ignores the author's own question marks: a line with one that comes back
      // with two has lost a character.
      if (countChar(lines[k], '?') > countChar(original[k], '?')) {
        out.diagnostics.push_back({(int)k + 1, false, "characters that Shift-JIS cannot hold became '?'"});
        ++out.warnings;
      }
    }
  }
  // Checked before the line count and line numbers are narrowed to uint16.
  if (lines.size() > kMaxLines) {
    out.diagnostics.push_back({0, true, "more than 65535 lines"});
    ++out.errors;
    return 1;
  }
  if (!lines.empty() && lines[0].size() >= 5 && upperCaseText(lines[0].substr(0, 5)) == "#RULE")
    return compileDefinition(lines, out);

  Compiler c;
  c.out = &out;
  static const std::string kNone;
  for (size_t k = 0; k < lines.size(); ++k) {
    c.line = (int)k;
    c.chainDepth = 0;
    // The following line is passed along because a message picks its wait by it; the last line
    // sees an empty one.
    c.compileLine(lines[k], k + 1 < lines.size() ? lines[k + 1] : kNone);
  }
  int status = c.finish((uint16_t)lines.size());
  if (status != 0) out.bytes.clear();
  // In line order, as an author reads them; whole-file diagnostics last.
  std::stable_sort(out.diagnostics.begin(), out.diagnostics.end(), [](const CompileDiagnostic& a, const CompileDiagnostic& b) {
    return (unsigned)(a.line - 1) < (unsigned)(b.line - 1);
  });
  return status;
}

std::string formatDiagnostic(const std::string& file, const CompileDiagnostic& d) {
  std::string s = file + ":";
  if (d.line > 0) s += std::to_string(d.line) + ":";
  s += d.isError ? " error: " : " warning: ";
  // Messages can quote script text, which is CP932 by then; the file name is used as given.
  s += platCp932ToUtf8(d.message);
  return s;
}

std::string compiledPathFor(const std::string& sourcePath) {
  if (sourcePath.empty()) return "CMP";
  // Swaps the last character, expecting a one-letter extension: "intro.S" becomes "intro.CMP".
  return sourcePath.substr(0, sourcePath.size() - 1) + "CMP";
}

// Returns 0 on success, even with warnings, 1 when the script has errors, and 2 for wrong usage or
// a file that cannot be read or written.
int runCompileCommand(int argc, const char* const* argv) {
  if (argc < 1 || argc > 2) {
    std::fputs("usage: zoltkit compile IN.S [OUT]\n", stderr);
    return 2;
  }
  std::string in = argv[0];
  std::string outPath = argc > 1 ? argv[1] : compiledPathFor(in);
  std::string source;
  if (readDiskFile(in, source) != 0) {
    std::fprintf(stderr, "zoltkit compile: cannot read %s\n", in.c_str());
    return 2;
  }
  ScriptCompileOutput out;
  int status = compileScriptSource(source, out);
  // Printed before the status is tested, so warnings also appear for a script that compiles.
  for (const CompileDiagnostic& d : out.diagnostics) std::fprintf(stderr, "%s\n", formatDiagnostic(in, d).c_str());
  if (status != 0) return 1;
  if (writeDiskFile(outPath, out.bytes) != 0) {
    std::fprintf(stderr, "zoltkit compile: cannot write %s\n", outPath.c_str());
    return 2;
  }
  return 0;
}
