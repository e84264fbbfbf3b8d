// The platform's ZIP reader on arbitrary bytes: listing, reading every entry by name (within the
// limit of the archive's kind), and the game-folder paths that go through it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the kind, and with it the limit.
  static const char* const kNames[] = {"zl_se.zlt", "zl_cv2.zlt", "zl_pg.zlt"};
  const char* name = kNames[size ? data[0] % 3 : 0];
  std::string path = fuzzScratchFile(name, size ? data + 1 : data, size ? size - 1 : 0);
  std::vector<std::string> names;
  std::vector<uint64_t> sizes;
  if (platZipList(path, names, &sizes) != 0) return 0;
  if (names.size() != sizes.size()) std::abort();
  platSetGameFolder(fuzzScratchFolder());
  std::string folder = std::string(name).substr(0, std::string(name).size() - 4);
  for (size_t i = 0; i < names.size() && i < 16; ++i) {
    std::string out;
    if (platZipRead(path, names[i], out) == 0 && out.size() > platZipEntryLimit(path)) std::abort();
    std::string viaFolder;
    if (platResourceNameSafe(names[i])) {
      int status = platReadFile(folder + "\\" + names[i], viaFolder);
      if (status == 0 && viaFolder.size() > platZipEntryLimit(path)) std::abort();
      platFileExists(folder + "\\" + names[i]);
    }
  }
  platSetGameFolder(".");
  return 0;
}
