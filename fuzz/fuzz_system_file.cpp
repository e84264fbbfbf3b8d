// The system file (save00.sav) on arbitrary bytes: read as the start-up reads it, then the
// settings it carries used as the sound reset and the volume lookups use them. An odd first byte
// makes the checksum right, so the fuzzer reaches past it.
#include <cstdint>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "scratch.h"
#include "sound/channels.h"
#include "system/save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  const size_t kChecksumAt = 68625;
  if (size > 0 && (data[0] & 1)) {
    if (bytes.size() < kSystemFileSize) bytes.resize(kSystemFileSize, 0);
    uint32_t sum = saveChecksum(bytes.data(), kChecksumAt);
    for (int i = 0; i < 4; ++i) bytes[kChecksumAt + i] = (uint8_t)(sum >> (8 * i));
  }
  platSetGameFolder(fuzzScratchFolder());
  fuzzScratchFile("save/save00.sav", bytes.data(), bytes.size());
  clearAllVariables();
  gConfig = GameConfig();
  loadSystemFile();
  soundReset();
  for (int kind = VOL_MASTER; kind <= VOL_BGCV; ++kind) masterScaled(volumeOf(kind));
  for (int n = 0; n < 100; ++n) settingVar(n);
  platSetGameFolder(".");
  return 0;
}
