/*
 * Turns the text of conditions and assignments into a byte stream, runs that stream against the
 * variable banks, and writes it back as text. compileExpression emits tokens in source order
 * without checking syntax, so a malformed expression first shows when evaluateTokens runs it. A
 * variable travels as a 16-bit reference whose high byte stays below the first token byte, which
 * lets every reader tell operands from operators by one byte. The readers step over whole tokens,
 * since operand bytes may hold any value. Slot 3 serves as the working area for conditions that
 * arrive as text.
 */
#include "script/expressions.h"

#include <cstring>

#include "base/field_rules.h"
#include "base/script_errors.h"
#include "base/script_slots.h"
#include "base/text_case.h"
#include "base/variables.h"

const uint8_t kAlwaysTrueExpression[6] = {0x00, 0x00, kTokenEqual, 0x00, 0x00, kTokenEnd};

namespace {
// first and last bound what text may name without an issue; base places the bank in the single
// reference numbering. B12 becomes 10000 + 12 = 10012.
struct Bank {
  char letter;
  int first;      // smallest number accepted in text
  int last;       // largest number accepted in text
  uint16_t base;  // reference of number 0
};
// In reference order, so that a reference finds its bank by range.
const Bank kBanks[] = {
    {'V', 0, 9999, 0},      {'B', 0, 29999, 10000}, {'F', 0, 9999, 40000}, {'E', 0, 4999, 50000},
    {'D', 0, 999, 51000},   {'R', 0, 999, 52000},   {'S', 0, 999, 53000},  {'L', 0, 99, 54000},
    {'G', 0, 99, 55000},    {'Q', 1, 1900, kRandomBase},
};
// Storage that really exists for each bank (E and L hold fewer than text accepts or more).
const int kBankStorage[] = {10000, 30000, 10000, 1000, 1000, 1000, 1000, 1000, 100, 1900};

// Matches upper-case letters only, so callers must have upper-cased the text; nullptr for any
// other character.
const Bank* bankOf(char letter) {
  for (const Bank& b : kBanks)
    if (b.letter == letter) return &b;
  return nullptr;
}
}  // namespace

bool isBankLetter(char c) { return bankOf(c) != nullptr; }

// An unaccepted number is still converted, so it can land in a following bank: V10000 gives 10000,
// the reference of B0. Negative numbers count as 0. An unknown letter gives kNoReference and
// *inRange false; inRange may be null.
uint16_t referenceOf(char bank, int number, bool* inRange) {
  const Bank* b = bankOf(bank);
  if (!b) {
    if (inRange) *inRange = false;
    return kNoReference;
  }
  if (inRange) *inRange = number >= b->first && number <= b->last;
  // Never let an out-of-range reference reach the token bytes: 0xEAFF reads as out of range.
  long ref = (long)b->base + (number < 0 ? 0 : number);
  // The high byte 0xEA is the last one below kTokenByteConstant (0xEB). Anything larger would be
  // read back as a constant or an operator.
  if (ref > 0xEAFF) ref = 0xEAFF;
  return (uint16_t)ref;
}

std::string referenceText(uint16_t ref) {
  // Going from the highest base down, the first base not above ref is the owning bank: 51000 stops
  // at D and gives "D0", though E1000 compiles to the same number.
  for (int i = (int)(sizeof kBanks / sizeof kBanks[0]) - 1; i >= 0; --i) {
    const Bank& b = kBanks[i];
    if (ref >= b.base) {
      int n = ref - b.base;
      // E's flag storage is 1000; higher E numbers alias D, R, S, L and are named so.
      if (n < kBankStorage[i] || (b.letter == 'Q' && n < 1901))
        return std::string(1, b.letter) + std::to_string(n);
      break;
    }
  }
  return "#" + std::to_string(ref);
}

// Picks the shortest form that holds v: 200 takes two bytes, 300 becomes EC 2C 01, 40000 needs the
// five-byte form. Constants are stored low byte first, unlike references.
static void appendConstant(std::vector<uint8_t>& out, int32_t v) {
  if (v >= 0 && v <= 255) {
    out.push_back(kTokenByteConstant);
    out.push_back((uint8_t)v);
  } else if (v >= -32768 && v <= 32767) {
    out.push_back(kTokenShortConstant);
    out.push_back((uint8_t)(v & 0xFF));
    out.push_back((uint8_t)((v >> 8) & 0xFF));
  } else {
    uint32_t u = (uint32_t)v;
    out.push_back(kTokenLongConstant);
    for (int k = 0; k < 4; ++k) out.push_back((uint8_t)(u >> (8 * k)));
  }
}

static int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One pass over the text with i as the read position. Tokens are appended, so whatever out already
// holds stays in front of them. An issue does not stop the compilation; the reference is written
// all the same.
int compileExpression(const std::string& source, std::vector<uint8_t>& out,
                      std::vector<ExpressionIssue>* issues) {
  std::string text = upperCaseText(withoutComment(source));
  size_t i = 0;
  bool hexNext = false;
  while (i < text.size()) {
    char c = text[i];
    unsigned char u = (unsigned char)c;
    if (c == '@' || c == '!' || c == ')') break;
    // The second byte of such a character can equal an ASCII sign such as "|" or "@", and would
    // otherwise be taken for an operator or the end of the text.
    if (isSjisLeadByte(u)) {  // a double-byte character is skipped whole
      i += 2;
      continue;
    }
    char next = i + 1 < text.size() ? text[i + 1] : '\0';
    // The mark holds for the next character only; if no hex digit follows, it is dropped and that
    // character is read normally.
    if (c == '$') {
      hexNext = true;
      ++i;
      continue;
    }
    // Tested before the bank letters because B, D, E and F are both: "$B5" is the constant 181,
    // while "B5" is a variable.
    if (hexNext) {
      hexNext = false;
      if (hexValue(c) >= 0) {
        uint32_t v = 0;
        while (i < text.size() && hexValue(text[i]) >= 0) v = v * 16 + (uint32_t)hexValue(text[i++]);
        appendConstant(out, (int32_t)v);
        continue;
      }
    }
    if (c >= '0' && c <= '9') {
      uint32_t v = 0;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') v = v * 10 + (uint32_t)(text[i++] - '0');
      appendConstant(out, (int32_t)v);
      continue;
    }
    if (isBankLetter(c)) {
      ++i;
      int number = 0;
      // At most five digits belong to the number, which keeps it well inside an int; a sixth digit
      // starts a constant of its own. A letter without digits means number 0, which Q alone does
      // not accept.
      for (int k = 0; k < 5 && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++k)
        number = number * 10 + (text[i++] - '0');
      bool inRange = true;
      uint16_t ref = referenceOf(c, number, &inRange);
      if (issues && !inRange) issues->push_back({c, number, false});
      if (issues && inRange && c == 'E' && number >= 1000) issues->push_back({c, number, true});
      // High byte first, because the reader decides from the first byte whether a reference or a
      // token follows.
      out.push_back((uint8_t)(ref >> 8));
      out.push_back((uint8_t)(ref & 0xFF));
      continue;
    }
    // Characters the operator takes; 2 for the two-character spellings. "&&" and "&" give the same
    // token, as do "||" and "|".
    int used = 1;
    switch (c) {
      case '+': out.push_back(kTokenPlus); break;
      case '-': out.push_back(kTokenMinus); break;
      case '*': out.push_back(kTokenTimes); break;
      case '/': out.push_back(kTokenDivide); break;
      case '%': out.push_back(kTokenRemainder); break;
      case '[': out.push_back(kTokenOpenBracket); break;
      case ']': out.push_back(kTokenCloseBracket); break;
      case '&':
        out.push_back(kTokenAnd);
        if (next == '&') used = 2;
        break;
      case '|':
        out.push_back(kTokenOr);
        if (next == '|') used = 2;
        break;
      case '<':
        if (next == '=') { out.push_back(kTokenLessEqual); used = 2; }
        else if (next == '>') { out.push_back(kTokenNotEqual); used = 2; }
        else out.push_back(kTokenLess);
        break;
      case '>':
        if (next == '=') { out.push_back(kTokenGreaterEqual); used = 2; }
        else out.push_back(kTokenGreater);
        break;
      // The reversed spellings "=<" and "=>" are accepted as "<=" and ">=".
      case '=':
        if (next == '<') { out.push_back(kTokenLessEqual); used = 2; }
        else if (next == '>') { out.push_back(kTokenGreaterEqual); used = 2; }
        else out.push_back(kTokenEqual);
        break;
      default: break;  // blanks, "(" and anything else are skipped
    }
    i += (size_t)used;
  }
  // Written even for empty text, so that each stream has an end for expressionLength and
  // evaluateTokens to find.
  out.push_back(kTokenEnd);
  // Skipping a double-byte character at the very end can move i one past the text.
  if (i > text.size()) i = text.size();
  // Reading ran to the end of the comment-free text: the comment counts as consumed.
  return (int)(i >= text.size() ? source.size() : i);
}

std::string variableRangeMessage(const ExpressionIssue& issue) {
  // "変数範囲外 " in CP932
  return std::string("\x95\xcf\x90\x94\x94\xcd\x88\xcd\x8a\x4f ") + issue.bank + std::to_string(issue.number);
}

// Bytes taken by the token at p (0 when it does not fit within size).
static size_t tokenSize(const uint8_t* p, size_t size) {
  size_t n = 1;
  if (p[0] < kTokenByteConstant || p[0] == kTokenByteConstant) n = 2;
  else if (p[0] == kTokenShortConstant) n = 3;
  else if (p[0] == kTokenLongConstant) n = 5;
  return n <= size ? n : 0;
}

// Walks token by token instead of searching for 0xFF, since an operand may contain that byte: in
// EB FF FF the first FF is the constant 255 and the second the end, so the length is 3.
size_t expressionLength(const uint8_t* p, size_t size) {
  size_t at = 0;
  while (at < size) {
    if (p[at] == kTokenEnd) return at + 1;
    size_t n = tokenSize(p + at, size - at);
    if (n == 0) return 0;
    at += n;
  }
  return 0;
}

std::string expressionText(const uint8_t* p, size_t size) {
  // Indexed by token minus kTokenPlus, so the order must follow ExpressionToken. "{and}" and
  // "{or}" stand for the bitwise tokens, which compileExpression never writes.
  static const char* const kOperators[] = {"+", "-", "*", "/", "{and}", "{or}", "%", "=", "<>", ">",
                                           ">=", "<", "<=", "&", "|", "[", "]"};
  std::string out;
  size_t at = 0;
  while (at < size && p[at] != kTokenEnd) {
    size_t n = tokenSize(p + at, size - at);
    if (n == 0) {
      out += "?";
      break;
    }
    uint8_t t = p[at];
    if (t < kTokenByteConstant) {
      out += referenceText((uint16_t)(t << 8 | p[at + 1]));
    } else if (t == kTokenByteConstant) {
      out += std::to_string(p[at + 1]);
    } else if (t == kTokenShortConstant) {
      out += std::to_string((int16_t)(p[at + 1] | p[at + 2] << 8));
    } else if (t == kTokenLongConstant) {
      uint32_t v = (uint32_t)p[at + 1] | (uint32_t)p[at + 2] << 8 | (uint32_t)p[at + 3] << 16 |
                   (uint32_t)p[at + 4] << 24;
      out += std::to_string((int32_t)v);
    } else {
      out += kOperators[t - kTokenPlus];
    }
    at += n;
  }
  return out;
}

namespace {
// Integer arithmetic that wraps instead of overflowing; division by 0 gives 0.
int32_t applyOperator(int op, int32_t a, int32_t b) {
  // Working in 64 bits keeps each operation defined, including the smallest int32 divided by -1,
  // which wraps back to itself.
  int64_t x = a, y = b;
  switch (op) {
    case 1: return (int32_t)(uint32_t)(x + y);
    case 2: return (int32_t)(uint32_t)(x - y);
    case 3: return (int32_t)(uint32_t)(uint64_t)(x * y);
    case 4: return y == 0 ? 0 : (int32_t)(uint32_t)(x / y);
    case 5: return a & b;
    case 6: return a | b;
    case 7: return y == 0 ? 0 : (int32_t)(x % y);
    default: return b;
  }
}

// Codes 1 to 6 follow the token order from "=" to "<="; 7 is the "=" of a statement. Code 0 means
// no comparison was read, as for the condition "V1" alone, and is reported as a bad expression.
bool compare(int c, int32_t l, int32_t r) {
  switch (c) {
    case 1: case 7: return l == r;
    case 2: return l != r;
    case 3: return l > r;
    case 4: return l >= r;
    case 5: return l < r;
    case 6: return l <= r;
    default:
      reportScriptError(kMsgBadExpression);
      return false;
  }
}

// An open "[": the state to go back to at "]" and the reference it indexes.
struct Bracket {
  // l and r are the sides to restore at "]"; value is the running total inside the bracket.
  int32_t l, r, value;
  // a is the operator waiting outside the bracket, innerA the one to apply to the next operand
  // inside.
  int a, innerA;
  bool lSet;
  int32_t base;       // reference before "[", -1 none
  bool baseIsTarget;  // the reference was the statement's target
};
constexpr int kBracketDepth = 4;
}  // namespace

// L and R collect the two sides, A is the operator for the next operand, C the comparison, and X
// what "&" and "|" have settled. Each operand is applied as soon as it is read: with V1 = 1,
// "V1+2*3=9" makes L 1, 3, then 9, and holds.
bool evaluateTokens(const uint8_t* p, size_t size, bool asCondition, size_t* used) {
  int32_t L = 0, R = 0, O = 0;
  int A = 0, C = 0, X = 0;  // X: 0 none, 1 true, 2 false
  bool lSet = asCondition;  // a statement's L is unset until its target is read
  Bracket brackets[kBracketDepth];
  int level = 0;
  // State before the last reference was accumulated, so "[" can take the reference back.
  Bracket beforeRef{};
  bool lastWasRef = false;
  size_t at = 0;
  bool ended = false;
  for (int tokens = 0; tokens < 256 && at < size; ++tokens) {
    // The first operand of a side is therefore added to 0.
    if (A == 0) A = 1;
    uint8_t t = p[at];
    bool haveOperand = false;
    bool isRef = false;
    if (t < kTokenByteConstant) {
      if (at + 2 > size) break;
      uint32_t ref = (uint32_t)t << 8 | p[at + 1];
      at += 2;
      if (level == 0) beforeRef = Bracket{L, R, 0, A, 0, lSet, (int32_t)ref, false};
      isRef = true;
      // The target of a statement is kept as its reference number, not its value: "V5=3" puts 5 in
      // L, and the write at the end goes to reference 5.
      if (level == 0 && !lSet) {
        L = (int32_t)ref;
        lSet = true;
        beforeRef.baseIsTarget = true;
        lastWasRef = true;
        continue;
      }
      O = readValue(ref);
      haveOperand = true;
    } else if (t == kTokenByteConstant) {
      if (at + 2 > size) break;
      O = p[at + 1];
      at += 2;
      haveOperand = true;
    } else if (t == kTokenShortConstant) {
      if (at + 3 > size) break;
      O = (int16_t)(p[at + 1] | p[at + 2] << 8);
      at += 3;
      haveOperand = true;
    } else if (t == kTokenLongConstant) {
      if (at + 5 > size) break;
      O = (int32_t)((uint32_t)p[at + 1] | (uint32_t)p[at + 2] << 8 | (uint32_t)p[at + 3] << 16 |
                    (uint32_t)p[at + 4] << 24);
      at += 5;
      haveOperand = true;
    } else {
      ++at;
      if (t == kTokenEnd) {
        ended = true;
        break;
      }
      // A second operator in a row replaces the first. That is how a leading minus works: after
      // "=" the pending plus becomes minus, and "-5" is computed as 0 - 5.
      if (t <= kTokenRemainder) {
        int op = t == kTokenRemainder ? 7 : t - kTokenPlus + 1;
        if (level > 0) brackets[level - 1].innerA = op;
        else A = op;
      } else if (t >= kTokenEqual && t <= kTokenLessEqual) {
        // A comparison starts the right side afresh: its first operand is added.
        if (level == 0) {
          // In a statement "=" gets code 7, which leads to the write after the loop instead of a
          // comparison.
          C = t == kTokenEqual ? (asCondition ? 1 : 7) : t - kTokenEqual + 1;
          A = 0;
        }
      } else if (t == kTokenAnd || t == kTokenOr) {
        if (level == 0) {
          // Closes the comparison read so far and clears both sides for the next one. A failed one
          // before "&" settles the result as false, one that holds before "|" as true.
          bool holds = compare(C, L, R);
          if (t == kTokenAnd && !holds) X = 2;
          if (t == kTokenOr && holds) X = 1;
          L = R = O = 0;
          C = 0;
          A = 0;
        }
      } else if (t == kTokenOpenBracket) {
        if (level < kBracketDepth) {
          // Only an outermost bracket right after a reference indexes it; others are sub-values.
          Bracket b = lastWasRef && level == 0 ? beforeRef : Bracket{L, R, 0, A, 0, lSet, -1, false};
          // Starting from 0 with a pending plus lets the first operand in the bracket, or a
          // leading minus, work as it does outside.
          b.value = 0;
          b.innerA = 1;
          brackets[level++] = b;
        }
      } else if (t == kTokenCloseBracket) {
        if (level > 0) {
          Bracket b = brackets[--level];
          int32_t index = b.value;
          if (level > 0) {
            // An inner bracket's value feeds the bracket around it.
            Bracket& outer = brackets[level - 1];
            // In "V0[[1+2]*3]" the inner 3 is added to the outer total 0, then multiplied by 3, so
            // the reference read is V9.
            outer.value = applyOperator(outer.innerA, outer.value, index);
          } else {
            // Brings back the state saved at "[". For an indexed reference that is the state
            // before its own value was added, so "V10[2]" contributes V12 alone; for a plain
            // group, "2*[3+4]" gets back L = 2 and the pending "*", giving 14.
            L = b.l;
            R = b.r;
            A = b.a;
            lSet = b.lSet;
            if (b.base >= 0 && b.baseIsTarget) {
              // An indexed target moves the reference number itself: "V5[2]=1" assigns V7.
              L = (int32_t)((int64_t)b.base + index);
              lSet = true;
            } else {
              int64_t ref = (int64_t)b.base + index;
              // A reference pushed outside 16 bits reads as out of range.
              O = b.base < 0 ? index : readValue(ref >= 0 && ref < 0xFFFF ? (uint32_t)ref : 0x10000u);
              haveOperand = true;
            }
          }
        }
      }
    }
    // Any other token in between clears this, so "[" indexes only the reference directly before
    // it.
    lastWasRef = isRef;
    if (!haveOperand) continue;
    if (level > 0) {
      Bracket& b = brackets[level - 1];
      b.value = applyOperator(b.innerA ? b.innerA : 1, b.value, O);
      continue;
    }
    if (C != 0) R = applyOperator(A, R, O);
    else {
      L = applyOperator(A, lSet ? L : 0, O);
      lSet = true;
    }
  }
  if (used) {
    // A stop at the token limit leaves at in mid-stream, so the real end is looked up; otherwise
    // the caller would go on reading inside the expression.
    if (ended) *used = at;
    else {
      size_t n = expressionLength(p, size);
      *used = n ? n : size;
    }
  }
  // With no target read, as in "=5", nothing is written. A negative target number is replaced by
  // 0x10000, which lies beyond the 16-bit references.
  if (C == 7) {
    if (lSet && L >= 0) writeVariable((uint32_t)L, R);
    else if (lSet) writeVariable(0x10000u, R);
    return false;
  }
  // The last comparison decides only if no "&" or "|" has settled the result: in "V1=1&V2=2" it is
  // consulted only when V1 is 1.
  if (X != 0) return X == 1;
  return compare(C, L, R);
}

// A bad slot or a position at or past the code's end gives false and leaves position unchanged. A
// stream without an end byte moves position to the end of the code.
bool evaluate(int slot, uint32_t& position, bool asCondition) {
  if (slot < 0 || slot >= kScriptSlotCount || position >= gSlots[slot].codeSize) return false;
  const ScriptSlot& s = gSlots[slot];
  size_t used = 0;
  bool result = evaluateTokens(s.code + position, s.codeSize - position, asCondition, &used);
  position += (uint32_t)used;
  return result;
}

bool evaluateConditionText(const std::string& text) {
  std::vector<uint8_t> tokens;
  std::vector<ExpressionIssue> issues;
  compileExpression(text, tokens, &issues);
  // Alias issues stay silent here because the number is accepted; an out-of-range one is reported,
  // yet the condition is still evaluated.
  for (const ExpressionIssue& issue : issues)
    if (!issue.alias) reportScriptError(variableRangeMessage(issue));
  // Replaces whatever code slot 3 held. codeSize has to be set before the call below, since
  // evaluate checks the position against it.
  ScriptSlot& s = gSlots[3];
  if (tokens.size() > kScriptCodeLimit) return false;
  std::memcpy(s.code, tokens.data(), tokens.size());
  s.codeSize = (uint32_t)tokens.size();
  uint32_t at = 0;
  return evaluate(3, at, true);
}
