#include "base/engine_state.h"

EngineState gEngine;

void resetEngineState() { gEngine = EngineState(); }
