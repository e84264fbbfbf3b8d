// The Ogg Vorbis loader and the mixer on damaged sounds: the input is loaded as it is, and also
// used as patches on a real Ogg file (so the fuzzer reaches the Vorbis packets, not only the
// page headers); whatever loads is played looped and mixed for a while.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"

namespace {

std::string fixture() {
  std::string here = __FILE__;
  std::string root = here.substr(0, here.rfind('/')) + "/..";
  std::ifstream f(root + "/tests/fixtures/sound/tone_stereo_22k.ogg", std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void playSome(const std::string& bytes) {
  int s = platSoundLoadMemory(bytes);
  if (s < 0) return;
  platSoundSetLoopStartMs(s, 100);
  platSoundPlay(s, true);
  for (int i = 0; i < 8; ++i) platPresent();
  platSoundRelease(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string original = fixture();
  static bool started = [] {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platStart();
    return platSoundStart() == 0;
  }();
  if (!started) return 0;
  playSome(std::string(reinterpret_cast<const char*>(data), size));
  if (original.empty() || size < 2) return 0;
  // Patches: three bytes each (position high, position low, value); the first byte cuts the file.
  std::string damaged = original.substr(0, original.size() * (1 + data[0]) / 256);
  for (size_t i = 1; i + 2 < size && !damaged.empty(); i += 3)
    damaged[((size_t)data[i] << 8 | data[i + 1]) % damaged.size()] = (char)data[i + 2];
  playSome(damaged);
  return 0;
}
