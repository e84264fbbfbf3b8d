// The music stream on arbitrary entries: the bytes are written as a music archive entry at a
// small offset, started and refilled across several loop wraps; nothing may read or write
// outside its buffers or hang, whatever the header's lengths, loop points and format say.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/engine_state.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "sound/music_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/zolt_fuzz_music_" + std::to_string(getpid()) + ".zlt";
  static bool started = [] {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platStart();
    return platSoundStart() == 0;
  }();
  if (!started) return 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite("0123456789abcdef", 1, 16, f);  // the entry starts after 16 bytes
  // Most inputs get the magic for free, so the fuzzer spends its time on the fields behind it.
  if (size > 0 && (data[0] & 1)) std::fwrite("WADY", 1, 4, f);
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  gSound.soundReady = 1;
  gSound.soundEnabled = 1;
  setSettingVar(90, 255);
  setSettingVar(91, 255);
  setSysVar(17, size & 1);
  streamStart(path, 16);
  // Shrink the file under the open stream: reads past its end must hold the level.
  if (size > 64) truncate(path.c_str(), 16 + (off_t)size / 2);
  // The cursor is moved by hand, a quarter at a time, so no time needs mixing.
  for (int i = 0; i < 48; ++i) {
    if (i >= 8 && gMusic.buffer >= 0) platStreamSetCursor(gMusic.buffer, (i % 4) * gMusic.bytesPerSecond + 2);
    streamRefill();
  }
  platSleep(1);
  streamStop();
  return 0;
}
