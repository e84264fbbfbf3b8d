// The readers of "_sys_mes" and "_system" on arbitrary lines (a zero byte divides the two files).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "system/system_definitions.h"

namespace {

// Splits at newlines. The loop also runs when start equals the size, so "a\n" gives "a" and "",
// and an empty text gives one empty line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initialiser runs on the first call only, so all inputs share one headless platform.
  static bool ready = [] {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platStart();
    return true;
  }();
  (void)ready;
  if (size > 65536) return 0;
  std::string text((const char*)data, size);
  size_t split = text.find('\0');
  // Without a zero byte split is npos: messages takes the whole text and definitions stays empty.
  std::string messages = text.substr(0, split), definitions = split == std::string::npos ? "" : text.substr(split + 1);
  // Reset before loading and again at the end, so no input sees another's definitions.
  resetSystemDefinitions();
  loadSystemMessages(linesOf(messages));
  loadSystemDefinitions(linesOf(definitions));
  for (int k = 0; k < kSystemMessageCount; ++k) systemMessage(k);
  resetSystemDefinitions();
  return 0;
}
