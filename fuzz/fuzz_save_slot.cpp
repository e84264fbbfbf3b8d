// The slot file reader on arbitrary bytes: the header's strings and backlog, read within their
// 32768 bytes, for thumbnail sizes taken from the input; and the title lines of its label.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/config.h"
#include "system/save_data.h"
#include "system/save_screens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  gConfig.values[127] = data[0] % 17;  // thumbnail sizes, 0 included
  gConfig.values[128] = data[1] % 13;
  const int wrap = data[2] % 40;
  std::string bytes((const char*)data + 3, size - 3);
  SavedGame g;
  parseSlotImage(bytes, g);  // almost always the wrong size: refused
  // The same bytes as a file of the right size.
  bytes.resize(slotFileSize(), '\0');
  if (parseSlotImage(bytes, g) == 0) {
    if (g.V.size() != 20000 || g.B.size() != 30000 || g.F.size() != 1250 || g.L.size() != 4000 ||
        g.S.size() != 4000)
      std::abort();
    size_t total = g.label.size() + g.script.size();
    for (const SavedBacklogEntry& e : g.backlog) total += e.text.size() + e.sprites.size();
    if (total > 32768) std::abort();
  }
  const std::string label = g.label.size() > 20 ? g.label.substr(20) : std::string();
  if (splitSaveTitle(label, wrap).size() > 10) std::abort();
  if (splitSaveTitle(std::string((const char*)data + 3, size - 3), wrap).size() > 10) std::abort();
  return 0;
}
