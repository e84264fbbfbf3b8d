// Expressions of conditions and assignment statements: the compiled token stream, the value
// references of the variable banks, and the text form of both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Token bytes of the stream; bytes below kTokenByteConstant start a two-byte value reference
// written high byte first.
enum ExpressionToken : uint8_t {
  kTokenByteConstant = 0xEB,
  kTokenShortConstant = 0xEC,
  kTokenLongConstant = 0xED,
  kTokenPlus = 0xEE,
  kTokenMinus = 0xEF,
  kTokenTimes = 0xF0,
  kTokenDivide = 0xF1,
  kTokenBitAnd = 0xF2,
  kTokenBitOr = 0xF3,
  kTokenRemainder = 0xF4,
  kTokenEqual = 0xF5,
  kTokenNotEqual = 0xF6,
  kTokenGreater = 0xF7,
  kTokenGreaterEqual = 0xF8,
  kTokenLess = 0xF9,
  kTokenLessEqual = 0xFA,
  kTokenAnd = 0xFB,
  kTokenOr = 0xFC,
  kTokenOpenBracket = 0xFD,
  kTokenCloseBracket = 0xFE,
  kTokenEnd = 0xFF,
};

// The reference written where no reference is given.
constexpr uint16_t kNoReference = 0xFFFF;
// Base of the random draws Qn; a bare number n in a reference operand is written as this + n.
constexpr uint16_t kRandomBase = 55100;
// The always-true condition V0 = V0, written where a condition is optional.
extern const uint8_t kAlwaysTrueExpression[6];

// A variable named in expression text with a number outside its bank's accepted range, or
// (alias) an accepted number that names another bank's storage (E1000..E4999).
struct ExpressionIssue {
  char bank;   // 'V', 'B', 'F', 'E', 'D', 'R', 'S', 'L', 'G' or 'Q'
  int number;
  bool alias = false;
};

// Whether c (upper case) names a variable bank.
bool isBankLetter(char c);
// Reference of variable bank/number; sets *inRange to whether the number is accepted in text.
// An out-of-range number still gives a reference, kept below the token bytes.
uint16_t referenceOf(char bank, int number, bool* inRange);
// Text of a reference: "V12", "F300", "Q5"; "#n" for a value no bank holds.
std::string referenceText(uint16_t ref);
// Compiles expression text, appending the token stream (ending in 0xFF) to out. The text is
// upper-cased, comments dropped; reading stops at the end, "@", "!" or ")". Returns the number
// of characters consumed (the stopping character not included; a dropped comment counts as read).
// Out-of-range and aliasing variable numbers are appended to issues when it is given.
int compileExpression(const std::string& text, std::vector<uint8_t>& out,
                      std::vector<ExpressionIssue>* issues = nullptr);
// The run-time message for an issue: "変数範囲外 " + letter + number (CP932).
std::string variableRangeMessage(const ExpressionIssue& issue);
// Bytes of the token stream at p through its 0xFF; 0 when it does not end within size.
size_t expressionLength(const uint8_t* p, size_t size);
// The stream at p written back as text ("F10=1&V2>3"); stops at 0xFF or size.
std::string expressionText(const uint8_t* p, size_t size);

// Evaluates the token stream at p, reading at most size bytes. A condition compares L and R; a
// statement assigns with "=" (the first reference is the target) and gives false. Left to right,
// no precedence; at most 256 tokens. *used (when given) is the count of bytes up to and past the
// 0xFF, or size when the stream does not end within it.
bool evaluateTokens(const uint8_t* p, size_t size, bool asCondition, size_t* used = nullptr);
// Evaluates the stream at position in slot's code and moves position past its end byte.
bool evaluate(int slot, uint32_t& position, bool asCondition);
// Compiles a condition text into slot 3 and evaluates it.
bool evaluateConditionText(const std::string& text);
