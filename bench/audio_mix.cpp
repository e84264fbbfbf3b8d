// Mixing twelve looping sounds and a stream: processor time per second of 48 kHz stereo audio.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/platform.h"

static void MixTwelveSoundsAndAStream(benchmark::State& state) {
  PlatformOptions o;
  o.headless = true;
  platConfigure(o);
  platSetGameFolder(std::string(ZOLT_SOURCE_DIR) + "/tests/fixtures/sound");
  platStart();
  platSoundStart();
  for (int i = 0; i < 12; ++i) {
    int s = platSoundLoad(i % 2 ? "tone_mono_48k.ogg" : "tone_stereo_22k.ogg");
    platSoundSetVolume(s, 200);
    platSoundPlay(s, true);
  }
  int st = platStreamCreate(44100, 2, 44100 * 4 * 4);
  std::vector<uint8_t> pcm(44100 * 4 * 4, 7);
  platStreamWrite(st, 0, pcm.data(), (int)pcm.size());
  platSoundPlay(st, true);
  for (auto _ : state) {
    for (int i = 0; i < 63; ++i) platPresent();  // 63 x 16 ms: one second of sound
  }
  state.SetLabel("per second of audio");
  platShutdown();
}
BENCHMARK(MixTwelveSoundsAndAStream)->Unit(benchmark::kMillisecond);
