// The staff roll at 1280 x 720: a full ring of lines (line height 30: 34 slots) over two
// crossfading backgrounds; rollFrame and drawRoll each frame.
#include <benchmark/benchmark.h>

#include "base/config.h"
#include "base/config_fields.h"
#include "game/staff_roll.h"
#include "game_pictures.h"
#include "text/glyph_atlas.h"

namespace {

struct Fixture {
  std::string folder;
  Fixture() {
    folder = openBenchGame({benchPicture("RA", 1280, 720, 0), benchPicture("RB", 1280, 720, 0)}, 1280, 720);
    gConfig.values[kCfgColumnWidth] = 24;
    FontSettings f;
    f.name = kFontGothic;
    f.size = 20;
    setGlyphFont(f);
    startRoll(640, 1000000, 30);
    setRollBackground("RA");
    setRollBackground("RB");
    for (size_t k = 0; k < gRoll.slots.size(); ++k) {
      addRollLine("Programming and scenario " + std::to_string(k));
      gRoll.slots[gRoll.ring].y = 140 + (int)k * 15;
      gRoll.slots[gRoll.ring].opacity = 200;
    }
    gRoll.bgOpacity[gRoll.newer] = 128;
    gRoll.bgOpacity[1 - gRoll.newer] = 128;
    pauseRoll(0);  // the lines stay on the screen for every repetition
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

void RollFrameAndDraw(benchmark::State& state) {
  static Fixture f;
  for (auto _ : state) {
    gRoll.bgOpacity[gRoll.newer] = 128;
    gRoll.bgOpacity[1 - gRoll.newer] = 128;
    rollFrame();
    drawRoll();
  }
}
BENCHMARK(RollFrameAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
