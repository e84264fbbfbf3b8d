// Arbitrary bytes loaded as a compiled script and stepped for a bounded number of records; the
// same bytes compiled as source text are run too, so realistic control flow gets explored.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/engine_state.h"
#include "base/script_slots.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "script/script_loading.h"
#include "script_compiler.h"

static void runImage(const std::string& image) {
  resetEngineState();
  resetInterpreter();
  clearAllVariables();
  gEngine.gameMode = 1;
  if (unpackScript(0, "FUZZ", image, (image.size() & 1) ? -1 : 0) != 0) return;
  for (int k = 0; k < 3000 && gEngine.gameMode != 0; ++k) {
    // Stand in for the screens and the player: end every wait and hand-over at once.
    gEngine.waitState = 0;
    gEngine.movieState = 0;
    gEngine.waitTimer = 0;
    gEngine.gameMode = 1;
    stepScript();
  }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PlatformOptions o;
  o.headless = true;
  platConfigure(o);
  platStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input((const char*)data, size);
  runImage(input);
  ScriptCompileOutput out;
  if (compileScriptSource(input, out) == 0) runImage(out.bytes);
  return 0;
}
