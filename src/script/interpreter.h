// Interpreter of the compiled scripts: one record per step, control flow, selections, calls,
// the SYNC list, and the operations that switch scripts for screens and save loading.
#pragma once

#include <cstdint>
#include <string>

constexpr int kBlockDepthLimit = 10;  // caseEnd and the choice lists hold one entry per depth
constexpr int kCaseLimit = 30;        // cases past this in one selection are not offered
constexpr int kCallStackSize = 10;
constexpr int kSyncListSize = 16;

struct CallEntry {
  std::string name;       // slot 0's script when the call was made
  uint32_t position = 0;  // where it continues after RETURN
};

struct SyncEvent {
  int32_t time = 0;  // ms after the start of the current voice
  int kind = 0;      // 0 nothing, 1 sprite, 2 background, 3 multi, 4 object, 5 face, 6 wait mark
  int first = 0, second = 0;
  std::string name;
};

struct InterpreterState {
  int started = 0;         // the game has started (SAVECTRL; the window menu reads it)
  int titleMode = 0;       // the last TITLEMODE value
  long long stepCount = 0; // records run since start, for diagnostics and tests

  uint32_t position = 0;   // working code offset during one step
  int conditionSkip = 0;   // 1 skip the next record or block, 2 the block after a false condition was skipped
  int blockDepth = 0;
  int callDepth = 0;
  CallEntry callStack[kCallStackSize];
  int levelBlockDepth[kCallStackSize + 1] = {};  // blockDepth saved for each call level

  int caseEnd[kBlockDepthLimit] = {};
  std::string choiceText[kBlockDepthLimit][kCaseLimit];
  uint32_t choicePos[kBlockDepthLimit][kCaseLimit] = {};
  int choiceCount[kBlockDepthLimit] = {};
  bool caseVisible[kCaseLimit] = {};
  uint32_t cancelPos = 0;

  std::string subScriptName;  // CALL2's script in slot 1
  int32_t voiceStart = 0;     // clock when the current voice started (SYNC times count from it)

  SyncEvent sync[kSyncListSize];
  int syncCount = 0;
  int syncFired = 0;   // events of the list already fired, in list order
  int waitMarks = 0;   // fired wait marks (kind 6)
  uint32_t syncVoiceChanges = 0;  // the sound's voice change count the SYNC list is up to date with
};

extern InterpreterState gScript;

// Runs one record of slot (slot 1 while a CALL2 sub-script runs); 1 when the frame must end,
// else whether S10 is set. Bad code stops the game (gameMode 0) and returns 1.
int stepScript(int slot = 0);
// Starts target ("NAME" or "NAME:LABEL") in slot 0; isCall pushes the current script on the
// call stack. 0 success, 1 the script is missing (reported; the position is kept).
int jumpToScript(const std::string& target, bool isCall = false);
// Loads a script into a slot at position 0; 1 with a report when it is missing.
int openScript(const std::string& name, int slot);
// Moves slot 0 to a label; 1 with a report when slot 0 has no such label.
int gotoLabel(const std::string& label);
// Moves slot 0 to the first record whose line is at least line (the end of the code when none).
void seekLine(int line);
// Text colour of the current line of slot, setting its read flag by the skip rules.
int lookupReadState(int slot);
// Fires the due timed events of SYNC (after emptying the list when a voice started or stopped).
void runSyncEvents();
// Empties the SYNC list and its counters.
void clearSyncEvents();
// Empties the script call stack.
void clearCallStack();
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
