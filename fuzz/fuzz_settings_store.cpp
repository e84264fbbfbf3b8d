// The settings store's INI file on arbitrary bytes: every value read as a number and as text,
// then one written back (which rewrites the file from what was read).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = [] {
    char tmpl[] = "/tmp/zolt-fuzz-settings-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (!made) std::abort();
    platSetSettingsRoot(made);
    return std::string(made);
  }();
  const std::string key = "Software\\fuzz", section = "section";
  ::mkdir((root + "/fuzz").c_str(), 0755);
  const std::string file = root + "/fuzz/section.ini";
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  for (const char* name : {"FONT_ADJ", "FONT_NAME", "NAME1", "CFG_SCR", "", "=", "LATEST_SAVE"}) {
    platSettingsGetInt(key, section, name, 7);
    platSettingsGetText(key, section, name, "x");
  }
  platSettingsSetInt(key, section, "LATEST_SAVE", (int)size);
  if (platSettingsGetInt(key, section, "LATEST_SAVE", -1) != (int)size) std::abort();
  return 0;
}
