// Building level 2 of the selection tree with 50 scene nodes at 1280 x 720 (labels drawn into
// the background, pictures loaded, warm picture cache), and drawing the tree per frame.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "archive/archives.h"
#include "base/data_folder.h"
#include "base/engine_state.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "extras/selection_tree.h"
#include "graphics/image_cache.h"
#include "platform/platform.h"
#include "text/glyph_atlas.h"

namespace {

// Writes plain coloured PNG files into a scratch game folder, describes a tree of one chapter, one
// group and 50 scenes in these lines, and opens it once. After that one benchmark rebuilds the
// level and the other moves the mouse and draws. The lines, the pictures and the opened tree are
// shared by both and set up once per process.
std::vector<std::string> gLines;

void solid(const std::string& folder, const std::string& name, int w, int h, uint32_t c) {
  int p = platPictureCreate(w, h);
  platPictureFill(p, c);
  // The zl_pg folder must exist by now, so setUp creates it before its first call of solid.
  platPictureSavePng(p, folder + "/zl_pg/" + name + ".png");
  platPictureFree(p);
}

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  char folder[] = "/tmp/zolt_bench_seltree_XXXXXX";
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
  // Points picture folder 0 at the place where solid writes, after openArchives and before the
  // tree asks for a picture.
  gArchives.pictureFolders[0] = "zl_pg\\";
  FontSettings f;
  f.name = kFontGothic;
  f.size = 16;
  setGlyphFont(f);
  for (int code = 32; code < 127; ++code) renderGlyph(code, 0);
  setSysVar(kSysColumnWidth, 16);
  for (const char* level : {"CP01", "CH", "GROUP"}) {
    solid(folder, level, 1280, 720, 0xFF203040);
    solid(folder, std::string(level) + "_ONM", 120, 60, 0x80FFFF00);
    solid(folder, std::string(level) + "_MASK", 120, 60, 0xFF505050);
  }
  for (const char* n : {"ST_EXIT", "ST_EXIT_ONM", "PG_L", "PG_L_ONM", "PG_R", "PG_R_ONM"}) solid(folder, n, 40, 40, 0xFFC02020);
  for (int j = 1; j <= 10; ++j) {
    solid(folder, "PG_P" + std::to_string(j), 32, 32, 0xFF2020C0);
    solid(folder, "PG_P" + std::to_string(j) + "_ONM", 32, 32, 0xFFC0C020);
  }
  gLines = {"EXIT:1200,660,1260,700", "PAGE:20,670,70,670,130,670,170,670", "DESC3:4,4,0,4,24,14,4,44,0"};
  // The literal is split after the marker because a hex escape takes in every hex digit that
  // follows: joined, the 1 would become part of \x9c.
  gLines.push_back("\x81\x9c" "1,20,20,CHAPTER,CH");
  gLines.push_back("\x81\x9b" "2,20,20,GROUP,GROUP");
  for (int k = 0; k < 50; ++k) {
    std::string pic = "PIC" + std::to_string(k);
    // The shifted part gives each scene its own colour. It peaks at 49 * 5 = 245, which still fits
    // in one byte, so it never spills into the top byte.
    solid(folder, pic, 100, 60, 0xFF000000u | (uint32_t)(k * 5) << 16 | 0x80);
    // Ten columns by five rows: k = 37 gives x = 20 + 7 * 125 = 895 and y = 20 + 3 * 130 = 410.
    // The last scene starts at 1145, 540, and with its picture 64 lower it still fits in 1280 x
    // 720.
    int x = 20 + k % 10 * 125, y = 20 + k / 10 * 130;
    gLines.push_back("\x81\x45" + std::to_string(10 + k) + "," + std::to_string(x) + "," + std::to_string(y) +
                     ",SCENE " + std::to_string(k) + "\\NLINE TWO\\NTHREE,SC" + std::to_string(k) + "," + pic + "," +
                     std::to_string(x) + "," + std::to_string(y + 64));
  }
  for (int n = 0; n < 60; n += 2) setFlagE(n, true);
  // Set before the tree is opened, since neither openSelectionTree nor buildTreeLevel is passed a
  // level.
  gTreeReturn.level = 2;
  // Warms the picture cache.
  openSelectionTree("CONTINUE", gLines);
}

void BM_BuildSceneLevel(benchmark::State& state) {
  setUp();
  for (auto _ : state) buildTreeLevel();
}
BENCHMARK(BM_BuildSceneLevel)->Unit(benchmark::kMillisecond);

void BM_DrawTreeFrame(benchmark::State& state) {
  setUp();
  int k = 0;
  for (auto _ : state) {
    // Visits the 50 scenes in turn, 40 right and 20 below each corner: k = 37 gives 935, 430, and
    // k = 50 is back at the first. The position is set before the hover call, so each frame is
    // drawn with the mouse on another scene.
    gEngine.mouseX = 60 + (k % 10) * 125;
    gEngine.mouseY = 40 + (k / 10 % 5) * 130;
    ++k;
    selectionTreeHover();
    drawSelectionTree();
  }
}
BENCHMARK(BM_DrawTreeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
