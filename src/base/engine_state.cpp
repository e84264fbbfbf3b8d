/*
 * Keeps the engine's one shared record and turns a command's flow into two flags, setting at most
 * one.
 */
#include "base/engine_state.h"

EngineState gEngine;

void resetEngineState() { gEngine = EngineState(); }

void applyScriptFlow(ScriptFlow flow) {
  if (flow == ScriptFlow::Yield) {
    gEngine.scriptRepeat = 0;
    gEngine.scriptYield = 1;
  } else if (flow == ScriptFlow::Repeat) {
    gEngine.scriptYield = 0;
    gEngine.scriptRepeat = 1;
  }
}
