// Interpreter of the compiled story script.
// Not built yet: these operations do nothing until their subsystem lands.
#pragma once

// What the rest of the engine reads of the interpreter.
struct InterpreterState {
  int started = 0;         // the game has started (the window menu reads it)
  int titleMode = 0;
  long long stepCount = 0; // records run since start, for diagnostics and tests
};

extern InterpreterState gScript;
#include <string>


// Runs one record; 0 ordinary command, 1 the command yields the frame.
int stepScript();
// Fires the due timed events of SYNC.
void runSyncEvents();
// Forgets the pending timed events of SYNC (a new voice starts their clock again).
void clearSyncEvents();
// Empties the script call stack.
void clearCallStack();
// Starts the named script from its beginning.
void jumpToScript(const std::string& name);
// The interpreter's started flag.
bool gameStarted();
// The title-mode value set by TITLEMODE.
int titleMode();
// Ends the still that a script command waits on.
void endFullScreenStill();
// Name of the script in slot 0 ("" none), its current source line and code position.
std::string currentScriptName();
int currentLine();
int currentPosition();
// Forgets every script and position (between in-process runs).
void resetInterpreter();
