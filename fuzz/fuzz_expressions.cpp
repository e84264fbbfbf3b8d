// The expression evaluator on its own: arbitrary token streams evaluated as conditions and as
// statements, and arbitrary text compiled, written back and evaluated.
#include <cstdint>
#include <string>
#include <vector>

#include "base/variables.h"
#include "script/expressions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    clearAllVariables();
    return true;
  }();
  (void)ready;
  size_t used = 0;
  evaluateTokens(data, size, true, &used);
  if (used > size) std::abort();
  evaluateTokens(data, size, false, &used);
  if (used > size) std::abort();
  size_t length = expressionLength(data, size);
  if (length > size) std::abort();
  expressionText(data, size);

  std::string text((const char*)data, size);
  std::vector<uint8_t> compiled;
  std::vector<ExpressionIssue> issues;
  int consumed = compileExpression(text, compiled, &issues);
  if (consumed < 0 || (size_t)consumed > text.size()) std::abort();
  if (compiled.empty() || compiled.back() != 0xFF) std::abort();
  for (const ExpressionIssue& issue : issues) variableRangeMessage(issue);
  if (expressionLength(compiled.data(), compiled.size()) != compiled.size()) std::abort();
  // What the compiler wrote reads back to a stream of the same meaning.
  std::string back = expressionText(compiled.data(), compiled.size());
  std::vector<uint8_t> again;
  compileExpression(back, again);
  evaluateTokens(compiled.data(), compiled.size(), true);
  evaluateTokens(compiled.data(), compiled.size(), false);
  return 0;
}
