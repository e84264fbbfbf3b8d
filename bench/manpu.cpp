// Five manpu at 1280 x 720, each with ten turned and zoomed sub-pictures (48 x 48) and a main
// frame (128 x 128) turned in depth, all moving every frame: stepManpus and both layers drawn.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archives.h"
#include "base/engine_state.h"
#include "graphics/objects.h"
#include "picture_encoder.h"
#include "platform/platform.h"

namespace {

// Makes the pictures in memory, packs them with a one-byte script into archives in a temporary
// folder, and starts every manpu slot on them. The Fixture is built on first use and shared by
// both benchmarks, so the motion carries on from one to the other instead of restarting. StepOnly
// times the movement alone, and comparing it with StepAndDraw shows what drawing adds.
const int W = 1280, H = 720;

ArchiveInput picture(const std::string& name, int w, int h) {
  std::vector<uint8_t> px((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[((size_t)y * w + x) * 4];
      int dx = x - w / 2, dy = y - h / 2;
      p[0] = (uint8_t)(x * 5), p[1] = (uint8_t)(y * 3), p[2] = (uint8_t)(x + y);
      // A round mark with a soft rim, transparent outside.
      int r2 = dx * dx + dy * dy, R = w / 2;
      // Squared distances avoid a root. At 48 wide R is 24, so the limits are 576 and 400: a pixel
      // 22 from the centre has 484 and gets alpha 128, one at 20 has 400 and stays opaque.
      p[3] = r2 > R * R ? 0 : r2 > (R - 4) * (R - 4) ? 128 : 255;
    }
  std::vector<uint8_t> out;
  encodePicture(px.data(), w, h, &out);
  ArchiveInput a;
  a.name = name;
  a.data.assign(out.begin(), out.end());
  return a;
}

std::vector<std::string> definitions() {
  std::vector<std::string> d;
  for (int s = 0; s < kManpuSlotCount; ++s) {
    // These names and the SUB and MAIN below must match the ones Fixture passes to startManpu and
    // packs into the graphics archive.
    d.push_back(":M" + std::to_string(s));
    d.push_back("TYPE:ABS");
    d.push_back("GRA:SUB,MAIN");
    d.push_back("TABLE0R:-120,-80,-40,0,40,80,120");
    d.push_back("TABLE1R:-60,-30,0,30,60");
    d.push_back("TABLE2:0,16,32,48,64,80,96,112,128,144,160,176,192,208,224,240");
    // Slots stand 240 apart: slot 0 at 160, slot 2 at 640, the middle of the 1280 width.
    d.push_back("X" + std::to_string(160 + 240 * s) + ",Y360,P2");
    d.push_back("[0");
    for (int k = 0; k < 10; ++k) d.push_back("#" + std::to_string(k) + ",1,>0,>1,200,1500,>2");
    d.push_back("R+3,RY+5,RX+2,~,]");
  }
  return d;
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
    std::ofstream(folder + "/zl_scr.zlt", std::ios::binary) << bytes;
    writeArchive(ARCHIVE_GRAPHICS, {picture("SUB", 48, 48), picture("MAIN", 128, 128)}, bytes, error);
    std::ofstream(folder + "/zl_gra.zlt", std::ios::binary) << bytes;
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    // Both archive files are already written here, and openArchives below comes after the folder
    // is set, so it finds them.
    platSetGameFolder(folder);
    platStart();
    platSetGraphicsMode(W, H);
    gEngine.gameMode = 1;
    gEngine.screenWidth = W;
    gEngine.screenHeight = H;
    openArchives();
    setManpuDefinitions(definitions());
    for (int s = 0; s < kManpuSlotCount; ++s) startManpu("M" + std::to_string(s), s, false);
    // One step outside the timing, so the first measured one is not the first after the start.
    stepManpus();
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void StepAndDraw(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    stepManpus();
    drawManpus(0, 0, 0);
    drawManpus(1, 0, 0);
  }
}
BENCHMARK(StepAndDraw)->Unit(benchmark::kMillisecond);

void StepOnly(benchmark::State& state) {
  fixture();
  for (auto _ : state) stepManpus();
}
BENCHMARK(StepOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
