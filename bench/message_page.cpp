// A full page of 4 lines of 26 full-width characters: laying it out, and drawing it each frame
// while it reveals and once it is shown.
#include <benchmark/benchmark.h>

#include <string>

#include "base/config.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "text/glyph_atlas.h"
#include "text/message.h"

namespace {

// Lays out and draws one fixed page, built from a sentence cut to 26 characters; each takes two
// bytes in CP932, so the cut at byte 52 never splits one. setUp does its work once, because the
// library calls a benchmark function repeatedly. The two drawing benchmarks run the same three
// calls per frame and differ only in whether the page is still revealing.
std::string pageLine() {
  static const std::string line =
      platUtf8ToCp932("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。");
  return line.substr(0, 26 * 2);
}

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  PlatformOptions o;
  o.headless = true;
  platConfigure(o);
  platSetGraphicsMode(640, 480);
  platStart();
  FontSettings f;
  f.name = kFontMincho;
  f.size = 20;
  setGlyphFont(f);
  const std::string line = pageLine();
  // Joins lead and trail byte into one code: 0x81 and 0x42 give 0x8142. Without the unsigned
  // casts, bytes above 0x7F could turn negative and spoil the code.
  for (size_t i = 0; i < line.size(); i += 2) renderGlyph((unsigned char)line[i] << 8 | (unsigned char)line[i + 1], 0);
  makeKanaTextures();
  setSysVar(190, 26);
  setSysVar(191, 4);
  setSysVar(192, 22);
  setSysVar(193, 30);
  setSysVar(184, 20);
  setSysVar(185, 330);
  setSettingVar(58, 100);
}

void fillPage() {
  clearPage();
  for (int k = 0; k < 4; ++k) addMessageLine(pageLine());
}

void LayoutPage(benchmark::State& state) {
  setUp();
  for (auto _ : state) fillPage();
  state.SetItemsProcessed(state.iterations() * 4 * 26);
}
BENCHMARK(LayoutPage)->Unit(benchmark::kMicrosecond);

void DrawRevealingPage(benchmark::State& state) {
  setUp();
  fillPage();
  for (auto _ : state) {
    revealPage();
    drawPage(255);
    applyPageEffects();
    // A finished page is refilled off the clock; otherwise later rounds would measure a page
    // already shown.
    if (!messageTyping()) {
      state.PauseTiming();
      fillPage();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(DrawRevealingPage)->Unit(benchmark::kMicrosecond);

void DrawShownPage(benchmark::State& state) {
  setUp();
  fillPage();
  finishMessage();
  for (auto _ : state) {
    revealPage();
    drawPage(255);
    applyPageEffects();
  }
}
BENCHMARK(DrawShownPage)->Unit(benchmark::kMicrosecond);

}  // namespace
