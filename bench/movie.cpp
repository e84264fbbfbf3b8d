// Movie and sequence frame speed on one core: a 1280 x 720 Theora frame decoded, converted and
// drawn stretched over a 1280 x 720 back buffer; a 1280 x 720 JPEG frame loaded into a texture.
#include <benchmark/benchmark.h>
#include <jpeglib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../tests/support/ogv_encoder.h"
#include "platform/platform.h"

namespace {

void start() {
  static bool ready = [] {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platStart();
    platSetGraphicsMode(1280, 720);
    return true;
  }();
  (void)ready;
}

// A 1280 x 720 JPEG of a pattern with noise, at quality 85.
std::string jpegFrame() {
  const int w = 1280, h = 720;
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  uint32_t noise = 1;
  for (size_t i = 0; i < rgb.size(); ++i) {
    noise = noise * 1103515245u + 12345u;
    rgb[i] = (uint8_t)(((i / 3) % w + i % 3 * 40) / 6 + (noise >> 28));
  }
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 85, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &rgb[(size_t)c.next_scanline * w * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::string bytes(reinterpret_cast<char*>(out), size);
  free(out);
  jpeg_destroy_compress(&c);
  return bytes;
}

// One frame decoded, converted and drawn: a 30-fps movie asked for every 33 ms.
void TheoraFrameAtItsRate(benchmark::State& state) {
  start();
  OgvSpec spec;
  spec.width = 1280;
  spec.height = 720;
  spec.fpsNumerator = 60;  // one frame per 16-ms present
  spec.pattern = true;
  spec.frames.assign(120, 0);
  int movie = platMovieLoadMemory(encodeOgv(spec));
  if (movie < 0) {
    state.SkipWithError("movie did not load");
    return;
  }
  platMoviePlay(movie);
  for (auto _ : state) {
    state.PauseTiming();
    platPresent();
    if (!platMoviePlaying(movie)) {
      platMovieRewind(movie);
      platMoviePlay(movie);
    }
    state.ResumeTiming();
    platDrawStretched(0, 0, 1280, 720, platMovieTexture(movie), false);
  }
  platMovieFree(movie);
}
BENCHMARK(TheoraFrameAtItsRate)->Unit(benchmark::kMillisecond);

void JpegFrameToTexture(benchmark::State& state) {
  start();
  std::string bytes = jpegFrame();
  for (auto _ : state) {
    int picture = platPictureLoadMemory(bytes.data(), bytes.size());
    int texture = platTextureFromPicture(picture);
    platPictureFree(picture);
    benchmark::DoNotOptimize(texture);
    platTextureFree(texture);
  }
}
BENCHMARK(JpegFrameToTexture)->Unit(benchmark::kMillisecond);

}  // namespace
