// The sprite and background set definitions on arbitrary lines: expanded as both kinds, and the
// set names collected from the lists.
#include <cstdint>
#include <string>
#include <vector>

#include "base/set_definitions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text((const char*)data, size);
  // A zero byte divides the sprite definitions from the background ones.
  size_t split = text.find('\0');
  std::vector<std::string> parts[2];
  for (int kind = 0; kind < 2; ++kind) {
    std::string part = kind == 0 ? text.substr(0, split) : split == std::string::npos ? text : text.substr(split + 1);
    size_t start = 0;
    while (start <= part.size()) {
      size_t end = part.find('\n', start);
      if (end == std::string::npos) end = part.size();
      parts[kind].push_back(part.substr(start, end - start));
      start = end + 1;
    }
  }
  resetSetDefinitions();
  expandSetDefinitions(parts[0], 0);
  expandSetDefinitions(parts[1], 1);
  collectSetNames(gSets.spriteSets, 0);
  collectSetNames(gSets.backgroundSets, 1);
  if (gSets.prefixes.size() != gSets.prefixBodies.size()) std::abort();
  resetSetDefinitions();
  return 0;
}
