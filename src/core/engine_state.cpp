/*
 * Holds the shared engine state and restores its defaults.
 */
#include "core/engine_state.h"

EngineState gEngine;

void resetEngineState() { gEngine = EngineState(); }
