// Scripts compiled by the kit in-process and loaded straight into a slot, on a headless platform.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/engine_state.h"
#include "base/script_slots.h"
#include "base/variables.h"
#include "graphics/composition.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "script/script_loading.h"
#include "script_compiler.h"
#include "text/choices.h"
#include "text/text_window.h"

// Compiles source (UTF-8 or CP932) and unpacks it into slot; false when it does not compile.
inline bool loadSource(int slot, const std::string& name, const std::string& source, int lineBase = 0) {
  ScriptCompileOutput out;
  if (compileScriptSource(source, out) != 0) {
    for (const CompileDiagnostic& d : out.diagnostics) ADD_FAILURE() << d.line << ": " << d.message;
    return false;
  }
  return unpackScript(slot, name, out.bytes, lineBase) == 0;
}

struct ScriptFixture : ::testing::Test {
  void SetUp() override {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platStart();
    resetEngineState();
    resetInterpreter();
    resetTextState();
    clearAllVariables();
    gEngine.gameMode = 1;
  }
  void TearDown() override {
    resetChoices();
    resetInterpreter();
    clearScene();
    clearSprites();
    resetComposition();
    platShutdown();
  }
  // Steps slot 0 until V9999 becomes non-zero, the game halts or limit records ran; message and
  // page waits are clicked through.
  void runToEnd(int limit = 10000) {
    for (int k = 0; k < limit && gVars.V[9999] == 0 && gEngine.gameMode == 1; ++k) {
      if (gEngine.waitState == 1 || gEngine.waitState == 2) gEngine.waitState = 0;
      // Transitions advance only as frames are drawn; here they are clicked through.
      if (gEngine.movieState == 2) {
        cutTransitionShort();
        gEngine.movieState = 0;
      }
      stepScript();
    }
  }
};
