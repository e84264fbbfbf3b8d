// Picture codec speed and size: encoding and decoding an 800x600 photograph-like background and
// a 400x600 sprite with soft alpha edges (both made in code, see tests/fixtures), with the size
// of the same pixels as PNG for comparison.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/fixtures/synthetic_pictures.h"
#include "archive/picture_format.h"
#include "picture_encoder.h"
#include "platform/platform.h"

namespace {

struct Subject {
  int width, height;
  std::vector<uint8_t> pixels;
};

Subject subject(int kind) {
  if (kind == 0) return {800, 600, synthetic::photograph(800, 600)};
  return {400, 600, synthetic::sprite(400, 600)};
}

double pngSize(const Subject& s) {
  char dir[] = "/tmp/zolt-bench-XXXXXX";
  if (!mkdtemp(dir)) return 0;
  std::string path = std::string(dir) + "/p.png";
  int picture = platPictureCreate(s.width, s.height);
  std::copy(s.pixels.begin(), s.pixels.end(), platPicturePixels(picture));
  platPictureSavePng(picture, path);
  platPictureFree(picture);
  double size = (double)std::filesystem::file_size(path);
  std::filesystem::remove_all(dir);
  return size;
}

void setCounters(benchmark::State& state, const Subject& s, size_t encoded) {
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.pixels.size());
  state.counters["encoded_bytes"] = (double)encoded;
  state.counters["png_bytes"] = pngSize(s);
  state.counters["ratio_to_raw"] = (double)encoded / (double)s.pixels.size();
  state.counters["ratio_to_png"] = (double)encoded / state.counters["png_bytes"];
}

void PictureEncode(benchmark::State& state) {
  Subject s = subject((int)state.range(0));
  std::vector<uint8_t> entry;
  for (auto _ : state) {
    encodePicture(s.pixels.data(), s.width, s.height, &entry);
    benchmark::DoNotOptimize(entry.data());
  }
  setCounters(state, s, entry.size());
}

void PictureDecode(benchmark::State& state) {
  Subject s = subject((int)state.range(0));
  std::vector<uint8_t> entry, raw;
  encodePicture(s.pixels.data(), s.width, s.height, &entry);
  for (auto _ : state) {
    decodePictureBytes(entry.data(), entry.size(), nullptr, &raw);
    benchmark::DoNotOptimize(raw.data());
  }
  setCounters(state, s, entry.size());
}

// For comparison: the platform's PNG loader on the same pixels.
void PngDecode(benchmark::State& state) {
  Subject s = subject((int)state.range(0));
  char dir[] = "/tmp/zolt-bench-XXXXXX";
  if (!mkdtemp(dir)) return;
  std::string path = std::string(dir) + "/p.png";
  int picture = platPictureCreate(s.width, s.height);
  std::copy(s.pixels.begin(), s.pixels.end(), platPicturePixels(picture));
  platPictureSavePng(picture, path);
  platPictureFree(picture);
  std::vector<uint8_t> png(std::filesystem::file_size(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  size_t got = f ? std::fread(png.data(), 1, png.size(), f) : 0;
  if (f) std::fclose(f);
  std::filesystem::remove_all(dir);
  if (got != png.size()) return;
  for (auto _ : state) platPictureFree(platPictureLoadMemory(png.data(), png.size()));
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)s.pixels.size());
}

}  // namespace

// Argument 0: photograph-like 800x600; 1: sprite 400x600.
// The encoder packs its four variants on threads, so it is timed by the wall clock.
BENCHMARK(PictureEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PictureDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PngDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
