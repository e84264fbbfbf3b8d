// Mixing sounds through the headless clock: processor time per second of 48 kHz stereo audio.
#include <benchmark/benchmark.h>

#include <cstdint>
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

// What a still page of the demo plays: its music through a 22050 Hz stereo ring and the sea,
// a short 22050 Hz mono loop decoded once (the demo's own waves.ogg).
static void MixTheIdlePage(benchmark::State& state) {
  PlatformOptions o;
  o.headless = true;
  platConfigure(o);
  platSetGameFolder(std::string(ZOLT_SOURCE_DIR) + "/demo/se");
  platStart();
  platSoundStart();
  int sea = platSoundLoad("waves.ogg");
  platSoundSetVolume(sea, 180);
  platSoundPlay(sea, true);
  const int rate = 22050, bytes = rate * 4 * 2;  // two seconds of 16-bit stereo
  int music = platStreamCreate(rate, 2, bytes);
  std::vector<int16_t> pcm((size_t)bytes / 2);
  uint32_t noise = 1;
  for (int16_t& v : pcm) v = (int16_t)((noise = noise * 1664525u + 1013904223u) >> 20);  // not silence
  platStreamWrite(music, 0, pcm.data(), bytes);
  platSoundSetVolume(music, 220);
  platSoundPlay(music, true);
  for (auto _ : state) {
    for (int i = 0; i < 63; ++i) platPresent();  // 63 x 16 ms: one second of sound
  }
  state.SetLabel(sea >= 0 && music >= 0 ? "per second of audio" : "a sound did not load");
  platShutdown();
}
BENCHMARK(MixTheIdlePage)->Unit(benchmark::kMillisecond);
