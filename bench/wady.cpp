// WADY decoding speed: ten seconds of 44.1 kHz stereo music made in code, encoded once, then
// decoded whole and in one-second blocks through the looping stream decoder.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "sound/wady.h"
#include "wady_encoder.h"

namespace {

// The envelope restarts every half second, giving a run of decaying notes instead of a steady
// tone. Samples are interleaved, two per frame.
std::vector<uint8_t> musicEntry() {
  WavSound s;
  s.channels = 2;
  s.sampleRate = 44100;
  for (size_t i = 0; i < 441000; ++i) {
    double t = i / 44100.0, env = std::exp(-std::fmod(t, 0.5) * 5);
    double v = 0;
    // The four harmonics sum to at most 1 + 1/2 + 1/3 + 1/4, about 2.08, so the scaled value stays
    // below 18751 and fits in 16 bits.
    for (int h = 1; h <= 4; ++h) v += std::sin(2 * M_PI * 220 * h * t) / h;
    s.samples.push_back((int16_t)(v * env * 9000));
    s.samples.push_back((int16_t)(std::sin(2 * M_PI * 330 * t) * env * 9000));
  }
  std::vector<uint8_t> entry;
  encodeWady(s, 0, 0, &entry, nullptr, nullptr);
  return entry;
}

void WadyDecodeWhole(benchmark::State& state) {
  std::vector<uint8_t> entry = musicEntry();
  WadyHeader h;
  readWadyHeader(entry.data(), entry.size(), &h);
  // Each frame takes two data bytes, one per channel: 882000 bytes make 441000 frames.
  const size_t frames = h.dataLength / 2;
  std::vector<int16_t> out(frames * 2);
  for (auto _ : state) {
    // Reset on every pass, so each decode starts from the same state.
    int16_t p[2] = {0, 0};
    wadyDecode(entry.data() + kWadyHeaderSize, out.data(), frames, 2, h.scale, p);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)frames);  // frames per second
  // Each pass decodes ten seconds of audio, so a pass of 20 ms gives a factor of 500.
  state.counters["realtime_factor"] =
      benchmark::Counter((double)state.iterations() * 10.0, benchmark::Counter::kIsRate);
}

void WadyDecodeStreamBlocks(benchmark::State& state) {
  std::vector<uint8_t> entry = musicEntry();
  WadyHeader h;
  readWadyHeader(entry.data(), entry.size(), &h);
  std::vector<int16_t> out(44100 * 2);
  // Kept across iterations: each block continues where the last one stopped, and ten blocks cover
  // the music's length.
  WadyCursor cursor;
  for (auto _ : state) {
    wadyDecodeLooped(h, entry.data() + kWadyHeaderSize, &cursor, out.data(), 44100);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed((int64_t)state.iterations() * 44100);
}

}  // namespace

BENCHMARK(WadyDecodeWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(WadyDecodeStreamBlocks)->Unit(benchmark::kMicrosecond);
