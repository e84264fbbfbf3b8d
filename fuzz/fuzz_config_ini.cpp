// game.ini reading on arbitrary text, and dump then build on arbitrary configuration bytes,
// which must give the same 4096 bytes back. The first byte picks one of the two, so each input
// pays for one: the round trip of 4096 dense bytes is some 3000 lines of INI.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes((const char*)data + 1, size - 1);
  std::string out, messages;
  if (data[0] & 1) {
    if (buildConfigFromIni(bytes, "fuzz.ini", out, messages) == 0 && out.size() != 4096) std::abort();
    return 0;
  }
  std::string ini = dumpConfigToIni(bytes);
  if (buildConfigFromIni(ini, "dump.ini", out, messages) != 0) std::abort();
  std::string expected = bytes.substr(0, 4096);
  expected.resize(4096, '\0');
  if (out != expected) std::abort();
  return 0;
}
