#include "script/interpreter.h"

InterpreterState gScript;

int stepScript() {
  ++gScript.stepCount;
  return 0;
}
void runSyncEvents() {}
void clearSyncEvents() {}
void clearCallStack() {}
void jumpToScript(const std::string& name) {}
bool gameStarted() { return gScript.started != 0; }
int titleMode() { return gScript.titleMode; }
void endFullScreenStill() {}
std::string currentScriptName() { return ""; }
int currentLine() { return 0; }
int currentPosition() { return 0; }
void resetInterpreter() { gScript = InterpreterState(); }
