// Opening a gallery viewer with a 50-slot page at 1280 x 720, with a cold and a warm picture
// cache, and drawing it per frame.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "archive/archives.h"
#include "base/data_folder.h"
#include "base/engine_state.h"
#include "extras/viewer.h"
#include "extras/viewer_screen.h"
#include "graphics/image_cache.h"
#include "platform/platform.h"
#include "text/system_font.h"

namespace {

// Filled once by setUp, then passed to every openViewer call below, so the three benchmarks open
// the same page.
std::vector<std::string> gLines;

// Goes through a real PNG file, so that a cold open has something to load. The folder's zl_pg
// directory must exist first, and the picture is freed once saved.
void solid(const std::string& folder, const std::string& name, int w, int h, uint32_t c) {
  int p = platPictureCreate(w, h);
  platPictureFill(p, c);
  platPictureSavePng(p, folder + "/zl_pg/" + name + ".png");
  platPictureFree(p);
}

// The static flag makes repeated calls return at once, so the benchmarks share one folder, one
// platform start and one set of lists. The platform has to be started before solid can create
// pictures.
void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  char folder[] = "/tmp/zolt_bench_viewer_XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  PlatformOptions o;
  o.headless = true;
  platConfigure(o);
  platSetGraphicsMode(1280, 720);
  platStart();
  gEngine.screenWidth = 1280;
  gEngine.screenHeight = 720;
  platSetGameFolder(folder);
  resetDataFolder();
  ::mkdir((std::string(folder) + "/zl_pg").c_str(), 0755);
  openArchives();
  gArchives.pictureExists[0] = true;
  gArchives.pictureFolders[0] = "zl_pg\\";
  buildSystemFont();
  solid(folder, "BASE", 1280, 720, 0xFF203040);
  solid(folder, "HI", 1280, 720, 0xFFE0C000);
  solid(folder, "PLATE", 120, 90, 0xFF505050);
  gLines = {":VIEW_1", "{", "TYPE:0", "GRA:BASE,HI", "SET:1", "THM_SIZE:120,90", "PLATE:PLATE",
            "SABUN_TYPE:2", "SABUN_POS:116,74", "CAPTION:20,680,0,0"};
  // Ten columns 125 apart and five rows 100 apart: slot 1 is at 20,20, slot 11 at 20,120 and slot
  // 50 at 1145,420. A 120 x 90 thumbnail therefore fits without overlap.
  for (int k = 1; k <= 50; ++k)
    gLines.push_back(std::to_string(k) + ":" + std::to_string(20 + (k - 1) % 10 * 125) + "," +
                     std::to_string(20 + (k - 1) / 10 * 100));
  gLines.push_back("}");
  gLines.push_back("{");
  for (int k = 1; k <= 50; ++k) {
    std::string t = "THM" + std::to_string(k);
    // Red grows with the slot number and stays within its byte: slot 50 gives 250, hence
    // 0xFFFA0080.
    solid(folder, t, 120, 90, 0xFF000000u | (uint32_t)(k * 5) << 16 | 0x80);
    gLines.push_back(std::to_string(k) + ":" + t + ",CG" + std::to_string(k) + "A,CG" + std::to_string(k) + "B");
  }
  gLines.push_back("}");
  buildViewerLists(gLines);
  // Reports the A picture of the 25 odd slots, so the page mixes reported and unreported slots.
  for (int k = 1; k <= 50; k += 2) reportPictureSeen("CG" + std::to_string(k) + "A");
}

void BM_OpenGalleryCold(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    // Closing and emptying the cache stay outside the measured time, which covers openViewer
    // alone.
    state.PauseTiming();
    closeViewer();
    clearPictureCache();
    state.ResumeTiming();
    openViewer(1, gLines, "");
  }
  closeViewer();
}
BENCHMARK(BM_OpenGalleryCold)->Unit(benchmark::kMillisecond);

void BM_OpenGalleryWarm(benchmark::State& state) {
  setUp();
  // This untimed open loads the pictures beforehand; unlike the cold case, the loop never calls
  // clearPictureCache.
  openViewer(1, gLines, "");
  for (auto _ : state) {
    state.PauseTiming();
    closeViewer();
    state.ResumeTiming();
    openViewer(1, gLines, "");
  }
  closeViewer();
}
BENCHMARK(BM_OpenGalleryWarm)->Unit(benchmark::kMillisecond);

void BM_DrawGalleryFrame(benchmark::State& state) {
  setUp();
  openViewer(1, gLines, "");
  int k = 0;
  for (auto _ : state) {
    // Moves the pointer to another slot each frame and wraps after 50. With k = 13 it is at
    // 455,160, inside slot 14, which starts at 395,120.
    gEngine.mouseX = 80 + (k % 10) * 125;
    gEngine.mouseY = 60 + (k / 10 % 5) * 100;
    ++k;
    viewerFrame();
    drawViewer();
  }
  closeViewer();
}
BENCHMARK(BM_DrawGalleryFrame)->Unit(benchmark::kMillisecond);

}  // namespace
