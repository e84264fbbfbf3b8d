// composeFrame at 1280 x 720: a background, three sprites and an overlay; the same during a
// crossfade and during a soft rule fade. Pictures are packed into a temporary game folder.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archives.h"
#include "base/engine_state.h"
#include "core/frame_draw.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "picture_encoder.h"
#include "platform/platform.h"

namespace {

// Times composeFrame on one scene that the three benchmarks share. Generated pictures are encoded,
// written into archives and opened as a game; the layers are then set up once, on first use. Scene
// composes them as they stand, while During begins a transition, pins its counter in each
// iteration and cuts it afterwards, because the next benchmark works on the same engine state.
const int W = 1280, H = 720;

ArchiveInput picture(const std::string& name, int w, int h, int alphaMode) {
  std::vector<uint8_t> px((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[((size_t)y * w + x) * 4];
      p[0] = (uint8_t)x, p[1] = (uint8_t)y, p[2] = (uint8_t)(x + y);
      // Sprites: a transparent margin, an opaque body and a soft edge band.
      bool inside = x > 20 && x < w - 20 && y > 20;
      // Mode 0 is opaque throughout. At w = 400 the other modes give alpha 0 up to x = 20, 128 for
      // 21 to 39, 255 for 40 to 360, 128 for 361 to 379 and 0 from 380; rows 0 to 20 are clear,
      // with no margin at the bottom.
      p[3] = alphaMode == 0 ? 255 : !inside ? 0 : (x < 40 || x > w - 40) ? 128 : 255;
      // Mode 2 replaces the colours with a grey ramp: at w = 1280, x = 640 gives 127 and x = 1279
      // gives 254.
      if (alphaMode == 2) p[0] = p[1] = p[2] = (uint8_t)(x * 255 / w);
    }
  std::vector<uint8_t> out;
  encodePicture(px.data(), w, h, &out);
  ArchiveInput a;
  a.name = name;
  a.data.assign(out.begin(), out.end());
  return a;
}

struct Fixture {
  std::string folder;
  Fixture() {
    char pattern[] = "/tmp/zolt_bench_XXXXXX";
    folder = mkdtemp(pattern);
    std::string bytes, error;
    ArchiveInput start;
    start.name = "_START";
    start.data = std::string("x");
    writeArchive(ARCHIVE_SCRIPT, {start}, bytes, error);
    // The temporary stream closes at the end of the statement, so the file is written out before
    // openArchives runs.
    std::ofstream(folder + "/zl_scr.zlt", std::ios::binary) << bytes;
    writeArchive(ARCHIVE_GRAPHICS,
                 {picture("BG", W, H, 0), picture("CHA", 400, 700, 1), picture("RULE", W, H, 2)}, bytes,
                 error);
    std::ofstream(folder + "/zl_gra.zlt", std::ios::binary) << bytes;
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platSetGameFolder(folder);
    platStart();
    platSetGraphicsMode(W, H);
    gEngine.gameMode = 1;
    gEngine.screenWidth = W;
    gEngine.screenHeight = H;
    openArchives();
    resetSpritePositions();
    showBackground("BG", 0);
    for (int k = 0; k < 3; ++k) setSpriteSlot(k, "CHA");
    showSprites(0);
    showOverlay("S0008", 0);
    setScreenMask("RULE");
    // Composing one frame here keeps first-time work out of the timed loops.
    composeFrame();
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void Scene(benchmark::State& state) {
  fixture();
  for (auto _ : state) composeFrame();
}
BENCHMARK(Scene)->Unit(benchmark::kMillisecond);

// A transition held at its midpoint, so every frame does the same work.
void During(benchmark::State& state, int effect) {
  fixture();
  beginTransition(effect);
  for (auto _ : state) {
    gTransition.counter = 128;
    composeFrame();
  }
  cutTransitionShort();
  gEngine.movieState = 0;
}
void DuringCrossfade(benchmark::State& state) { During(state, 2); }
void DuringSoftRuleFade(benchmark::State& state) { During(state, 6); }
BENCHMARK(DuringCrossfade)->Unit(benchmark::kMillisecond);
BENCHMARK(DuringSoftRuleFade)->Unit(benchmark::kMillisecond);

}  // namespace
