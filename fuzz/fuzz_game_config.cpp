// The engine's reading of "_CONFIG.ZLT" on arbitrary bytes: a short file reads as zero-filled,
// as the engine reads it from the game folder, and the defaults it gives are applied.
#include <cstdint>
#include <cstring>
#include <string>

#include "base/config.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t raw[4096] = {};
  std::memcpy(raw, data, size < sizeof raw ? size : sizeof raw);
  gConfig = GameConfig();
  clearAllVariables();
  parseConfiguration(raw);
  applySettingDefaults();
  // And through the file, with the settings store of the scratch folder.
  if (size >= 4096) {
    platSetSettingsRoot(fuzzScratchFolder() + "/settings");
    fuzzScratchFile("game/_CONFIG.ZLT", data, size);
    gConfig = GameConfig();
    if (readConfiguration(fuzzScratchFolder() + "/game") != 0) std::abort();
    platSetGameFolder(".");
  }
  return 0;
}
