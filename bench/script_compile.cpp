// Compile speed: source lines per second on a generated 20000-line script of mixed line kinds.
#include <benchmark/benchmark.h>

#include <string>

#include "script_compiler.h"

static std::string generatedScript(int lines) {
  static const char* const kLines[] = {
      ">\x83\x69\x83\x69",                      // >ナナ
      "\x81\x75\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x81\x42\x81\x76",  // 「こんにちは。」
      "@CV \x83\x5c\x83\x69\x83\x5e%d",          // voice with a number
      "@BG bg%d,5",
      "@SPR 1,chara_a,-,,chara_d",
      "!V%d=V2+3*2",
      "@IF F10=1 @SE se_door",
      "; a comment",
      "",
      "#REMARK line",
      "@SYNC 500,T,chara_b,1,300",
  };
  const int kinds = (int)(sizeof kLines / sizeof kLines[0]);
  std::string s;
  char buf[128];
  int labels = 0;
  for (int k = 0; k < lines; ++k) {
    if (k % 100 == 0 && labels < 200) {
      s += ":L" + std::to_string(labels++) + "\n";
      continue;
    }
    std::snprintf(buf, sizeof buf, kLines[k % kinds], k % 1000);
    s += buf;
    s += '\n';
  }
  return s;
}

// 20000 lines as five scripts of 4000: one script cannot hold 20000 lines of code within the
// 60000-byte limit (every record takes at least 4 bytes).
static void BM_CompileScript(benchmark::State& state) {
  const int lines = 4000, scripts = 5;
  std::string source = generatedScript(lines);
  size_t bytes = 0;
  for (auto _ : state) {
    for (int k = 0; k < scripts; ++k) {
      ScriptCompileOutput out;
      if (compileScriptSource(source, out) != 0) state.SkipWithError("the generated script did not compile");
      bytes = out.bytes.size();
      benchmark::DoNotOptimize(out.bytes.data());
    }
  }
  state.counters["lines_per_s"] =
      benchmark::Counter((double)lines * scripts * (double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["bytes_per_script"] = (double)bytes;
}
BENCHMARK(BM_CompileScript)->Unit(benchmark::kMillisecond);

// One 20000-line file: everything is compiled and then refused for the code limit.
static void BM_CompileOversizedScript(benchmark::State& state) {
  const int lines = 20000;
  std::string source = generatedScript(lines);
  for (auto _ : state) {
    ScriptCompileOutput out;
    compileScriptSource(source, out);
    benchmark::DoNotOptimize(out.errors);
  }
  state.counters["lines_per_s"] = benchmark::Counter((double)lines * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileOversizedScript)->Unit(benchmark::kMillisecond);
