// The list backlog over a full backlog of 300 pages of four lines: opening it (every display line
// and the first page drawn), and one scroll step (the text image drawn again). 1280 x 720 with
// the demo's layout: a 960 x 600 text area of 14 rows of 26-pixel text.
#include <benchmark/benchmark.h>

#include <string>

#include "base/config.h"
#include "base/engine_state.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "system/backlog.h"
#include "system/backlog_screen.h"
#include "system/system_definitions.h"
#include "text/glyph_atlas.h"

namespace {

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  PlatformOptions o;
  o.headless = true;
  platConfigure(o);
  platSetGraphicsMode(1280, 720);
  platStart();
  gEngine.screenWidth = 1280;
  gEngine.screenHeight = 720;
  FontSettings f;
  f.name = kFontGothic;
  f.size = 24;
  setGlyphFont(f);
  const std::string line = platUtf8ToCp932("最終のバスを降りると、潮の匂いがした。岬の先に、白い灯台が夕日を背にして立っている。");
  for (size_t i = 0; i + 1 < line.size(); i += 2) renderGlyph((unsigned char)line[i] << 8 | (unsigned char)line[i + 1], 0);
  int* v = gConfig.values;
  v[17] = 26;
  v[98] = 1180, v[99] = 60, v[100] = 40, v[101] = 480, v[104] = 568;
  v[106] = 960, v[107] = 600, v[108] = 120, v[109] = 60, v[110] = 40, v[111] = 1090;
  gSystemDefinitions.backlogAlpha = 200;
  clearBacklog();
  for (int k = 0; k < 300; ++k)
    recordMessage(line + "\n" + line + "\n" + line + "\n" + line, "bg_dusk", "", k % 3 == 0 ? platUtf8ToCp932("ナナ,nana01") : ",");
}

void OpenList(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    listOpen();
    state.PauseTiming();
    listClose();
    state.ResumeTiming();
  }
}
BENCHMARK(OpenList)->Unit(benchmark::kMillisecond);

void ScrollStep(benchmark::State& state) {
  setUp();
  listOpen();
  int k = 0;
  for (auto _ : state) {
    gEngine.wheelDelta = (k++ / 100) % 2 == 0 ? 1 : -1;
    listWheel();
  }
  listClose();
}
BENCHMARK(ScrollStep)->Unit(benchmark::kMicrosecond);

}  // namespace
