#include "script/interpreter.h"

int stepScript() { return 0; }
void runSyncEvents() {}
void clearCallStack() {}
void jumpToScript(const std::string& name) {}
bool gameStarted() { return false; }
int titleMode() { return 0; }
void endFullScreenStill() {}
std::string currentScriptName() { return ""; }
int currentLine() { return 0; }
int currentPosition() { return 0; }
