// Compiling expression text to tokens and writing tokens back as text.
#include <gtest/gtest.h>

#include <vector>

#include "script/expressions.h"

namespace {
// Checks the bytes an expression compiles to, how much of the source it takes, which variable
// numbers are reported and how tokens turn back into text. compiled wraps compileExpression and
// hands over the consumed length and the issues only when asked. In the token stream a variable is
// two bytes, high byte first, with a first byte below 0xEB; operators and number markers start at
// 0xEB, and 0xFF ends the stream. The tests on ranges and lengths rest on that split.
std::vector<uint8_t> compiled(const std::string& text, int* used = nullptr,
                              std::vector<ExpressionIssue>* issues = nullptr) {
  std::vector<uint8_t> out;
  int n = compileExpression(text, out, issues);
  if (used) *used = n;
  return out;
}
}  // namespace

TEST(Expressions, TokensOfTypicalTexts) {
  struct Case { const char* text; std::vector<uint8_t> tokens; };
  // Numbers take the shortest form that fits: 0xEB with one byte, 0xEC with two, 0xED with four,
  // low byte first. So 300 = 0x012C becomes EC 2C 01. A value byte may itself be 0xFF, as in $ff,
  // so the end can't be found by searching for the first 0xFF.
  const Case cases[] = {
      {"V1=V2+3*2", {0x00, 0x01, 0xF5, 0x00, 0x02, 0xEE, 0xEB, 3, 0xF0, 0xEB, 2, 0xFF}},
      {"V1=-5", {0x00, 0x01, 0xF5, 0xEF, 0xEB, 5, 0xFF}},
      {"f10=1", {0x9C, 0x4A, 0xF5, 0xEB, 1, 0xFF}},           // F10 = 40010, lower case accepted
      {"F1=1&&F2=1||F3=1", {0x9C, 0x41, 0xF5, 0xEB, 1, 0xFB, 0x9C, 0x42, 0xF5, 0xEB, 1, 0xFC,
                            0x9C, 0x43, 0xF5, 0xEB, 1, 0xFF}},
      {"V1<=2", {0, 1, 0xFA, 0xEB, 2, 0xFF}},
      {"V1=<2", {0, 1, 0xFA, 0xEB, 2, 0xFF}},
      {"V1>=2", {0, 1, 0xF8, 0xEB, 2, 0xFF}},
      {"V1=>2", {0, 1, 0xF8, 0xEB, 2, 0xFF}},
      {"V1<>2", {0, 1, 0xF6, 0xEB, 2, 0xFF}},
      {"V1==2", {0, 1, 0xF5, 0xF5, 0xEB, 2, 0xFF}},           // a second "=" is a token of its own
      {"V1<2", {0, 1, 0xF9, 0xEB, 2, 0xFF}},
      {"V1>2", {0, 1, 0xF7, 0xEB, 2, 0xFF}},
      {"V1=V2%3/4-1", {0, 1, 0xF5, 0, 2, 0xF4, 0xEB, 3, 0xF1, 0xEB, 4, 0xEF, 0xEB, 1, 0xFF}},
      {"V[V1]", {0, 0, 0xFD, 0, 1, 0xFE, 0xFF}},
      {"(V1 = 300)", {0, 1, 0xF5, 0xEC, 0x2C, 0x01, 0xFF}},  // "(" skipped, ")" stops
      {"V1=$1F", {0, 1, 0xF5, 0xEB, 0x1F, 0xFF}},
      {"V1=$ff", {0, 1, 0xF5, 0xEB, 0xFF, 0xFF}},
      {"S1=100000", {0xCF, 0x09, 0xF5, 0xED, 0xA0, 0x86, 0x01, 0x00, 0xFF}},
      {"G99=Q1900", {0xD7, 0x3B, 0xF5, 0xDE, 0xA8, 0xFF}},
      {"V1=1 ;; V2=2", {0, 1, 0xF5, 0xEB, 1, 0xFF}},
      {"", {0xFF}},
      {"\x83\x69V1", {0, 1, 0xFF}},                          // a double-byte character is skipped whole
  };
  for (const Case& c : cases) EXPECT_EQ(compiled(c.text), c.tokens) << c.text;
}

TEST(Expressions, StopsAtCommandExpressionOrParenthesis) {
  struct Case { const char* text; int used; };
  // The count includes blanks before the stop but not the stopping character: "F10=1 " is 6 bytes
  // ahead of "@". A trailing // note is consumed with the expression, so all 12 bytes count.
  const Case cases[] = {
      {"F10=1 @JMP B", 6}, {"F1=1 !V2=3", 5}, {"F1=1)", 4}, {"F1=1", 4}, {"F1=1 // note", 12},
      {"\x81\x40@", 2},  // the full-width blank 81 40 holds "@" as its second byte: not a stop
  };
  for (const Case& c : cases) {
    int used = -1;
    compiled(c.text, &used);
    EXPECT_EQ(used, c.used) << c.text;
  }
}

TEST(Expressions, VariableNumbersOutsideTheirRange) {
  struct Case { const char* text; size_t issues; char bank; int number; bool alias; };
  // The issue keeps the number as written. Alias is true where the number runs on into other
  // banks: E0 is 50000, so E1000 is 51000, the same reference as D0. E4999 is the last such
  // number, just below G0 at 55000.
  const Case cases[] = {
      {"V9999=1", 0, 0, 0, false},  {"V10000=1", 1, 'V', 10000, false}, {"B29999", 0, 0, 0, false},
      {"B30000", 1, 'B', 30000, false}, {"E999", 0, 0, 0, false},        {"E1000", 1, 'E', 1000, true},
      {"E4999", 1, 'E', 4999, true}, {"E5000", 1, 'E', 5000, false},    {"L100", 1, 'L', 100, false},
      {"G100", 1, 'G', 100, false}, {"Q0", 1, 'Q', 0, false},           {"Q1901", 1, 'Q', 1901, false},
      {"D1000", 1, 'D', 1000, false},
  };
  for (const Case& c : cases) {
    std::vector<ExpressionIssue> issues;
    std::vector<uint8_t> tokens = compiled(c.text, nullptr, &issues);
    // This has to be fatal on a mismatch, because issues[0] is read next.
    ASSERT_EQ(issues.size(), c.issues) << c.text;
    if (c.issues) {
      EXPECT_EQ(issues[0].bank, c.bank) << c.text;
      EXPECT_EQ(issues[0].number, c.number) << c.text;
      EXPECT_EQ(issues[0].alias, c.alias) << c.text;
    }
    // Whatever the number, the reference never becomes a token byte.
    EXPECT_LT(tokens[0], 0xEB) << c.text;
  }
  // The reference is held at 0xEAFF, the highest value whose first byte still can't be taken for a
  // token.
  std::vector<uint8_t> t = compiled("S7160");  // 53000 + 7160 would be 0xEB00
  EXPECT_EQ(t, (std::vector<uint8_t>{0xEA, 0xFF, 0xFF}));
  EXPECT_EQ(variableRangeMessage({'V', 12000, false}), "\x95\xcf\x90\x94\x94\xcd\x88\xcd\x8a\x4f V12000");
}

TEST(Expressions, TextFormRoundTrip) {
  // These texts must already be in the form the writer produces, without blanks or alternative
  // spellings, as the result is compared character by character.
  const char* texts[] = {"V1=V2+3*2", "F10=1&F11=0|V3<>31", "S800>=-300", "L5<100000", "V0[V1]", "G3=Q10"};
  for (const char* t : texts) {
    std::vector<uint8_t> tokens = compiled(t);
    EXPECT_EQ(expressionText(tokens.data(), tokens.size()), t);
    // The length includes the end byte, and 0 means that none was found. Dropping the last byte
    // must give 0, not a shorter length.
    EXPECT_EQ(expressionLength(tokens.data(), tokens.size()), tokens.size()) << t;
    EXPECT_EQ(expressionLength(tokens.data(), tokens.size() - 1), 0u) << t;  // no end byte in reach
  }
  // The 6 bytes are two references of two bytes each, the "=" and the end byte.
  EXPECT_EQ(expressionText(kAlwaysTrueExpression, 6), "V0=V0");
  EXPECT_EQ(referenceText(kNoReference), "#65535");
  EXPECT_EQ(referenceText(51000), "D0");  // E1000 reads as D0: that is the alias
}
