// game.ini reading on arbitrary text, and dump then build on arbitrary configuration bytes,
// which must give the same 4096 bytes back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes((const char*)data, size);
  std::string out, messages;
  if (buildConfigFromIni(bytes, "fuzz.ini", out, messages) == 0 && out.size() != 4096) std::abort();

  std::string ini = dumpConfigToIni(bytes);
  if (buildConfigFromIni(ini, "dump.ini", out, messages) != 0) std::abort();
  std::string expected = bytes.substr(0, 4096);
  expected.resize(4096, '\0');
  if (out != expected) std::abort();
  return 0;
}
