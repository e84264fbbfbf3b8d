// Saving and loading a slot at 1280 x 720 with a full backlog, and opening the save screen over
// 200 saved slots with thumbnails drawn in them. The file writes go through fsync; the build of
// the slot image is measured apart from it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <string>

#include "archive/archive_format.h"
#include "archive/archives.h"
#include "base/config.h"
#include "base/data_folder.h"
#include "base/engine_state.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "script_compiler.h"
#include "system/backlog.h"
#include "system/panels.h"
#include "system/save_data.h"
#include "system/save_screens.h"
#include "text/glyph_atlas.h"

namespace {

// Prepares a headless engine with a small script archive, fonts, save-screen settings and a long
// backlog, then times building a slot image, saving, loading and opening the save screen. All four
// benchmarks share this one setup and the same slot files, so each one that needs saved slots
// makes sure of them itself. The setup runs once per process, since the library may call a
// benchmark function several times.
void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  char folder[] = "/tmp/zolt_bench_saves_XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  PlatformOptions o;
  o.headless = true;
  platConfigure(o);
  platSetGraphicsMode(1280, 720);
  platStart();
  platSetSettingsRoot(std::string(folder) + "/settings");
  gEngine.screenWidth = 1280;
  gEngine.screenHeight = 720;
  ScriptCompileOutput compiled;
  compileScriptSource("=\nline\n@END\n", compiled);
  ArchiveInput start;
  start.name = "_START";
  start.data = compiled.bytes;
  std::string bytes, error;
  writeArchive(ARCHIVE_SCRIPT, {start}, bytes, error);
  platSetGameFolder(folder);
  // The name is relative, so the game folder has to be set first, and the archive has to exist
  // before openArchives and openScript look for it.
  platWriteFileAtomic("zl_scr.zlt", bytes);
  resetDataFolder();
  openArchives();
  openScript("_start", 0);
  FontSettings f;
  f.name = kFontGothic;
  f.size = 16;
  setGlyphFont(f);
  // Covers the characters of the name set below and of the backlog text, so these glyphs are
  // rendered outside the timing.
  for (const char* c = "0123456789/: abcdefghijklmnopqrstuvwxyz"; *c; ++c) renderGlyph((unsigned char)*c, 0);
  int* v = gConfig.values;
  v[113] = 560, v[114] = 110, v[115] = 40, v[116] = 60, v[117] = 600, v[118] = 120;
  v[127] = 160, v[128] = 90, v[129] = 390, v[130] = 10, v[131] = 1;
  v[164] = 8, v[167] = 50, v[165] = 8, v[168] = 4, v[166] = 8, v[169] = 26, v[176] = 30;
  v[17] = 16;
  setSysVar(kSysPlayMode, 1);
  setNameSlot(9, "a title of some length for the bench");
  // A full backlog: 300 pages of three lines of text.
  const std::string text(3 * 52, 'x');
  // Each page is 156 bytes, so the backlog carries 46,800 bytes of text besides the picture and
  // voice names.
  for (int k = 0; k < 300; ++k) recordMessage(text, "bg01", "spr01,spr02", "name,voice01");
}

void BM_BuildSlotImage(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    // The thumbnail is made anew each round and counts in the time; no slot file is written.
    std::string image = buildSlotImage(makeThumbnail());
    benchmark::DoNotOptimize(image.data());
  }
}
BENCHMARK(BM_BuildSlotImage)->Unit(benchmark::kMillisecond);

void BM_SaveGame(benchmark::State& state) {
  setUp();
  for (auto _ : state) saveGame(1);
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
  setUp();
  // Saved here so that slot 1 exists even when this benchmark is run on its own.
  saveGame(1);
  for (auto _ : state) {
    loadGame(1);
    // Nothing here goes on to carry out a pending load, so the flag is dropped and each round
    // begins without one.
    gPendingLoad.pending = false;
  }
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

void BM_OpenSaveScreen(benchmark::State& state) {
  setUp();
  for (int n = 1; n <= 200; ++n)
    if (!slotFileExists(n)) saveGame(n);
  // Slots already present were kept above, so repeated calls of this function skip up to 200
  // synced writes. Closing belongs to the measured time, and each opening starts from a closed
  // screen.
  for (auto _ : state) {
    openSaveScreen(1, true);
    closeSaveScreen();
  }
}
BENCHMARK(BM_OpenSaveScreen)->Unit(benchmark::kMillisecond);

}  // namespace
