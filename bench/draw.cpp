// Full-screen drawing onto a 1280 x 720 back buffer, against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "graphics/blending.h"
#include "platform/platform.h"

namespace {

struct Scene {
  int texture = -1, opaque = -1, rule = -1;
  Scene() {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platSetGraphicsMode(1280, 720);
    platStart();
    std::mt19937 rng(1);
    int pic = platPictureCreate(1280, 720);
    uint8_t* p = platPicturePixels(pic);
    for (int i = 0; i < 1280 * 720 * 4; ++i) p[i] = (uint8_t)rng();  // alpha everywhere in 0..255
    texture = platTextureFromPicture(pic);
    opaque = platTextureFromPicture(pic);
    int rulePic = platPictureCreate8(1280, 720);
    uint8_t* r = platPicturePixels(rulePic);
    for (int i = 0; i < 1280 * 720; ++i) r[i] = (uint8_t)(i % 1280 / 5);
    rule = platTextureRule(rulePic);
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

// A picture with its own alpha everywhere, drawn at full opacity (a sprite or an overlay).
void AlphaBlendedFullScreen(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) platDrawTexture(0, 0, s.texture, true);
}
BENCHMARK(AlphaBlendedFullScreen)->Unit(benchmark::kMillisecond);

// The same at blend parameter 200 (a fading layer).
void AlphaBlendedFading(benchmark::State& state) {
  Scene& s = scene();
  platSetBlendAlpha(200);
  for (auto _ : state) platDrawTexture(0, 0, s.texture, true);
  platSetBlendAlpha(255);
}
BENCHMARK(AlphaBlendedFading)->Unit(benchmark::kMillisecond);

void OpaqueFullScreen(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) platDrawTexture(0, 0, s.opaque, false);
}
BENCHMARK(OpaqueFullScreen)->Unit(benchmark::kMillisecond);

void MemcpyFullScreen(benchmark::State& state) {
  std::vector<uint8_t> a(1280 * 720 * 4, 1), b(1280 * 720 * 4);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(MemcpyFullScreen)->Unit(benchmark::kMillisecond);

void StretchedFullScreen(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) platDrawStretched(-64, -36, 1344, 756, s.texture, true);
}
BENCHMARK(StretchedFullScreen)->Unit(benchmark::kMillisecond);

void RuleFullScreen(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) platDrawThroughRule(0, 0, s.texture, s.rule, 128, 64, true);
}
BENCHMARK(RuleFullScreen)->Unit(benchmark::kMillisecond);

// An opaque picture through the rule: the old screen of a rule fade.
void OpaqueRuleFullScreen(benchmark::State& state) {
  Scene& s = scene();
  for (auto _ : state) platDrawThroughRule(0, 0, s.opaque, s.rule, 128, 64, false);
}
BENCHMARK(OpaqueRuleFullScreen)->Unit(benchmark::kMillisecond);

// The in-memory ">> 8" blend of one 1280 x 720 picture onto another.
void BlendColourFullScreen(benchmark::State& state) {
  scene();
  std::mt19937 rng(2);
  int src = platPictureCreate(1280, 720), dst = platPictureCreate(1280, 720);
  uint8_t* p = platPicturePixels(src);
  for (int i = 0; i < 1280 * 720 * 4; ++i) p[i] = (uint8_t)rng();
  for (auto _ : state) blendColour(dst, src, 0, 0);
  platPictureFree(src);
  platPictureFree(dst);
}
BENCHMARK(BlendColourFullScreen)->Unit(benchmark::kMillisecond);

}  // namespace
