// Interpreter speed: records per second of stepScript over a compiled script of EXPR and IF
// records (assignments, arithmetic, conditions with & and |, single-record IF bodies).
#include <benchmark/benchmark.h>

#include <string>

#include "base/engine_state.h"
#include "base/script_slots.h"
#include "base/variables.h"
#include "script/interpreter.h"
#include "script/script_loading.h"
#include "script_compiler.h"

// Compiles a made-up script once, unpacks it into slot 0 and times stepScript, one call per
// iteration. The source has four lines per group, and its variable numbers start again after 50
// groups. Engine state, interpreter and variables are reset before unpacking, so a run does not
// depend on what ran earlier.
static std::string generatedScript(int groups) {
  std::string s;
  for (int k = 0; k < groups; ++k) {
    int v = k % 50;
    s += "!V" + std::to_string(v) + "=V" + std::to_string(v + 1) + "+3*2\n";
    s += "@IF V" + std::to_string(v) + ">100&F" + std::to_string(v) + "=0 !V" + std::to_string(v) + "=0\n";
    s += "!D" + std::to_string(v) + "=D" + std::to_string(v) + "+V" + std::to_string(v) + "%7\n";
    s += "@IF V1=1|F2=1 !F" + std::to_string(v) + "=1\n";
  }
  return s;
}

static void BM_StepExprAndIf(benchmark::State& state) {
  ScriptCompileOutput out;
  if (compileScriptSource(generatedScript(600), out) != 0) {
    state.SkipWithError("the benchmark script does not compile");
    return;
  }
  resetEngineState();
  resetInterpreter();
  clearAllVariables();
  gEngine.gameMode = 1;
  unpackScript(0, "BENCH", out.bytes, 0);
  uint32_t end = gSlots[0].codeSize - 1;  // the terminating byte
  for (auto _ : state) {
    // The wrap comes before the step, so stepScript never starts on the terminating byte, which
    // would leave it no record to run.
    if (gSlots[0].savedPosition >= end) gSlots[0].savedPosition = 0;
    benchmark::DoNotOptimize(stepScript());
  }
  state.SetItemsProcessed(state.iterations());
  resetInterpreter();
}
BENCHMARK(BM_StepExprAndIf);
