// Building the whole glyph atlas at font size 24, loading a valid "_FONTSET.ZLT", a sized glyph
// and the system font.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "text/glyph_atlas.h"
#include "text/system_font.h"

namespace {

const char* const kKey = "Software\\AtlasBench";
const char* const kSection = "Game";

// A scratch game folder and settings root, so the benchmark never touches the user's settings.
const std::string& scratch() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/zolt-bench-atlas-XXXXXX";
    std::string d = mkdtemp(tmpl);
    platSetGameFolder(d);
    platSetSettingsRoot(d + "/settings");
    FontSettings f;
    f.name = kFontMincho;
    f.size = 24;
    setGlyphFont(f);
    return d;
  }();
  return dir;
}

void BuildAtlas24(benchmark::State& state) {
  scratch();
  // With the wait for the file, which start-up leaves to its own thread.
  for (auto _ : state) benchmark::DoNotOptimize(buildGlyphAtlas(kKey, kSection) + glyphAtlasWritten());
}
BENCHMARK(BuildAtlas24)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void LoadAtlas24(benchmark::State& state) {
  scratch();
  buildGlyphAtlas(kKey, kSection);
  for (auto _ : state) benchmark::DoNotOptimize(loadGlyphAtlas(kKey, kSection));
}
BENCHMARK(LoadAtlas24)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// One glyph in sized mode (large text and ruby render on the fly).
void SizedGlyph48(benchmark::State& state) {
  scratch();
  for (auto _ : state) benchmark::DoNotOptimize(renderGlyph(0x88A2, 48));
}
BENCHMARK(SizedGlyph48)->Unit(benchmark::kMicrosecond);

// The fixed 16 x 16 system font, rasterised once at start-up.
void BuildSystemFont(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(buildSystemFont());
}
BENCHMARK(BuildSystemFont)->Unit(benchmark::kMillisecond);

}  // namespace
