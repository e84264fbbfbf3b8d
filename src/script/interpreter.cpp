#include "script/interpreter.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/archives.h"
#include "archive/resource_lookup.h"
#include "base/engine_state.h"
#include "base/script_errors.h"
#include "base/script_slots.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "core/run_logs.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "script/choice_cases.h"
#include "script/commands.h"
#include "script/compiled_format.h"
#include "script/expressions.h"
#include "script/script_loading.h"
#include "sound/channels.h"
#include "system/save_screens.h"
#include "text/text_window.h"

InterpreterState gScript;

int blockKind[kBlockDepthLimit] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
uint32_t blockEnd[kBlockDepthLimit];

void mirrorDepths() {
  setSysVar(kSysCallDepth, gScript.callDepth);
  setSysVar(kSysBlockDepth, gScript.blockDepth);
}

StepEnd haltAtBadCode(int slot, uint32_t at, const char* what) {
  char text[160];
  std::snprintf(text, sizeof text, "damaged script %s: %s at offset %u", gSlots[slot].name.c_str(), what, at);
  reportScriptError(text);
  gEngine.gameMode = 0;
  return kHalt;
}

StepEnd blockNestError() {
  reportScriptError(kMsgBlockNest);
  gEngine.gameMode = 0;
  return kHalt;
}

void reportDamagedScript(const std::string& name, const std::string& problem) {
  reportScriptError("script " + upperCaseText(name).substr(0, 200) + " is damaged (" + problem + ") and is not started");
}

void reportMissingScript(const std::string& name) {
  char text[300];
  std::snprintf(text, sizeof text, kMsgNoScript, name.substr(0, 200).c_str());
  reportScriptError(text);
}

void splitTarget(const std::string& target, std::string& name, std::string& label) {
  size_t colon = target.find(':');
  name = target.substr(0, colon);
  label = colon == std::string::npos ? "" : upperCaseText(target.substr(colon + 1));
}

bool skipping() { return gEngine.skipMode != 0; }
void skipOff() {
  gEngine.skipMode = 0;
  setSysVar(kSysSkipMode, 0);
}

namespace {

// Runs the record's command: the handler the command table pairs with its opcode.
StepEnd execute(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  return kCommandTable[(uint8_t)op](op, rd, slot, s, recordAt);
}

// Skips the record a false condition guards (conditionSkip 1). A guarded IF or LOOP guards what
// follows it too, so the skip goes on; a selection is skipped together with its block.
StepEnd skipGuardedRecord(int op, const ScriptSlot& s, int slot, uint32_t at, uint32_t end) {
  gScript.position = end;
  if (op == kOpIf || op == kOpLoop) return kOrdinary;
  gScript.conditionSkip = 0;
  if (op == kOpText) {
    // A message line's own wait (written on the same line) goes with it: a skipped line must
    // not leave a click wait with nothing new shown.
    if (end + kRecordHeaderSize <= s.codeSize && get16(s.code + end) == get16(s.code + at)) {
      int next = s.code[end + 3];
      uint32_t nextEnd = end + 3 + s.code[end + 2];
      if ((next == kOpWaitClick || next == kOpNop) && s.code[end + 2] != 0 && nextEnd <= s.codeSize)
        gScript.position = nextEnd;
    }
    return kOrdinary;
  }
  if (op != kOpSelect && op != kOpClickMap && op != kOpSwitch && op != kOpCjmp) return kOrdinary;
  uint32_t close = 0;
  if (selectionClose(s, at, end, op, &close) != 0) return haltAtBadCode(slot, at, "selection table does not fit its record");
  gScript.position = close + 3 + s.code[close + 2];
  gScript.conditionSkip = 2;  // as for any block skipped after a false condition
  return kOrdinary;
}

}  // namespace

int selectionClose(const ScriptSlot& s, uint32_t at, uint32_t end, int op, uint32_t* close) {
  uint32_t p = at + kRecordHeaderSize;
  if (op == kOpSelect || op == kOpCjmp || op == kOpClickMap) p += 2;  // the preset, selector or map name
  if (p >= end) return 1;
  uint32_t n = s.code[p];
  p += 1 + 2 * n;
  if (p + 2 > end) return 1;
  uint32_t c = get16(s.code + p);
  if (c + kRecordHeaderSize > s.codeSize || s.code[c + 3] != kOpBlockClose) return 1;
  if (s.code[c + 2] == 0 || c + 3 + s.code[c + 2] > s.codeSize) return 1;
  *close = c;
  return 0;
}

int stepScript(int requested) {
  if (gEngine.gameMode == 0) return 1;  // halted by a script error
  if (gEngine.objectScriptState != 0) return 1;
  if (gEngine.waitState != 0 && gEngine.gameMode != 7) return 1;
  int waitRule = sysVar(kSysMovieWaitRule);
  // S12 = 1 waits only for the running presentations below 3 (not for "no movie", which would
  // never end).
  if (waitRule == 0 && gEngine.movieState != 0) return 1;
  if (waitRule == 1 && gEngine.movieState != 0 && gEngine.movieState < 3) return 1;
  if (windowFading()) return 1;

  int slot = sysVar(kSysSubScriptRunning) != 0 ? 1 : requested;
  if (slot < 0 || slot >= kScriptSlotCount) slot = 0;
  ScriptSlot& s = gSlots[slot];
  if (s.codeSize == 0) return 1;  // nothing loaded: nothing to run
  uint32_t at = s.savedPosition;
  setSysVar(kSysCodePosition, (int32_t)at);
  if (at + 1 >= s.codeSize) {
    // At the terminating byte: the last record was neither END nor a jump.
    reportScriptError("the script ends without END");
    gEngine.gameMode = 0;
    return 1;
  }
  if (s.codeSize - at < kRecordHeaderSize) {
    haltAtBadCode(slot, at, "the script runs past the end of its code");
    return 1;
  }
  int length = s.code[at + 2];
  int op = s.code[at + 3];
  if (length == 0 || at + 3 + (uint32_t)length > s.codeSize) {
    haltAtBadCode(slot, at, "record length does not fit the code");
    return 1;
  }
  s.currentLine = get16(s.code + at);
  ++gScript.stepCount;
  uint32_t end = at + 3 + (uint32_t)length;
  gScript.position = end;
  // ELSE answers only the block directly before it; any other record ends that.
  if (gScript.conditionSkip == 2 && op != kOpElse) gScript.conditionSkip = 0;
  if (gScript.conditionSkip == 1 && op != kOpBlockOpen) {
    if (skipGuardedRecord(op, s, slot, at, end) != kOrdinary) return 1;
    s.savedPosition = gScript.position;
    return 0;
  }
  Operands rd{s.code, at + (uint32_t)kRecordHeaderSize, end, s.codeSize, slot};
  StepEnd how = execute(op, rd, slot, s, at);
  switch (how) {
    case kOrdinary:
      gSlots[slot].savedPosition = gScript.position;
      clearJustLoaded();
      return sysVar(kSysCommandPerFrame) != 0;
    case kYield:
      gSlots[slot].savedPosition = gScript.position;
      return 1;
    case kContinue:
      gSlots[slot].savedPosition = gScript.position;
      return 0;
    case kSaved: return 0;
    case kBadOperands:
      haltAtBadCode(slot, at, "operands do not fit the record");
      return 1;
    case kHalt:
    default: return 1;
  }
}

// A script that is missing may have been in an archive that was skipped as damaged: name it and
// the reason, so that the message does not read as if the script had never been packed.
static void reportDamagedScriptArchives() {
  auto report = [](const ArchiveFile& a) {
    if (a.opened && !a.valid) reportScriptError(a.fileName + platUtf8ToCp932(" が壊れている: ") + a.problem);
  };
  for (const ArchiveFile& a : gArchives.scripts) report(a);
  for (int n = 1; n <= 9; ++n) report(gArchives.additions[n]);
}

int openScript(const std::string& name, int slot) {
  std::string problem;
  int status = loadScript(name, slot, &problem);
  if (status == kScriptDamaged) {
    reportDamagedScript(name, problem);
    return kScriptDamaged;
  }
  if (status != 0) {
    reportScriptError(kMsgScriptPrefix + name + kMsgScriptSuffix);
    reportDamagedScriptArchives();
    return kScriptMissing;
  }
  gSlots[slot].savedPosition = 0;
  gSlots[slot].name = upperCaseText(name);
  if (slot == 0) {
    std::string path;
    for (int k = 0; k < gScript.callDepth && k < kCallStackSize; ++k) path += gScript.callStack[k].name + "\x81\xa8";
    addLogLine(4, path + gSlots[0].name);
  }
  return 0;
}

int jumpToScript(const std::string& target, bool isCall) {
  setSysVar(kSysNegative, 0);
  setSysVar(kSysTone, 0);
  setSysVar(kSysInputLocked, 0);
  std::string name, label;
  splitTarget(target, name, label);
  if (isCall) {
    if (gScript.callDepth >= kCallStackSize) {
      reportScriptError("CALL: more than 10 levels of calls, " + name + " not called");
      return 1;
    }
    gScript.callStack[gScript.callDepth] = CallEntry{gSlots[0].name, gSlots[0].savedPosition};
    ++gScript.callDepth;
    gScript.levelBlockDepth[gScript.callDepth] = gScript.blockDepth;
  }
  // A jump that fails goes on after the command, in the blocks and calls it was in.
  const int oldBlockDepth = gScript.blockDepth, oldCallDepth = gScript.callDepth;
  if (!isCall) {
    gScript.blockDepth = 0;
    gScript.callDepth = 0;
  }
  mirrorDepths();
  int status = openScript(name, 0);
  if (status != 0) {
    if (status == kScriptMissing) reportMissingScript(name);
    if (isCall) {
      --gScript.callDepth;
    } else {
      gScript.blockDepth = oldBlockDepth;
      gScript.callDepth = oldCallDepth;
    }
    mirrorDepths();
    return 1;
  }
  if (!isCall) gScript.levelBlockDepth[0] = 0;
  int at = label.empty() ? 0 : findLabel(0, label);
  if (at < 0) {
    reportScriptError(kMsgLabel + label);
    at = 0;  // a missing label starts the script from its beginning
  }
  gSlots[0].savedPosition = (uint32_t)at;
  return 0;
}

int gotoLabel(const std::string& label) {
  int at = findLabel(0, label);
  if (at < 0) {
    reportScriptError(kMsgLabel + label);
    return 1;
  }
  gSlots[0].savedPosition = (uint32_t)at;
  return 0;
}

void seekLine(int line) {
  ScriptSlot& s = gSlots[0];
  uint32_t at = 0;
  while (at < s.codeSize && s.codeSize - at >= kRecordHeaderSize) {
    int length = s.code[at + 2];
    if (length == 0 || at + 3 + (uint32_t)length > s.codeSize) break;
    if (get16(s.code + at) >= line) {
      s.savedPosition = at;
      return;
    }
    at += 3 + (uint32_t)length;
  }
  // Past the last record: the next step reports that the script has run out.
  s.savedPosition = s.codeSize > 0 ? s.codeSize - 1 : 0;
}

int lookupReadState(int slot) {
  if (slot < 0 || slot >= kScriptSlotCount) slot = 0;
  // Each slot counts from its own script's base: a CALL2 sub-script's lines are its own. The base
  // comes from the archive table as it is: a sum past the flags is a line without a flag.
  int base = gSlots[slot].lineBase;
  int64_t line = (int64_t)gSlots[slot].currentLine + base;
  int n = line > INT32_MAX ? -1 : (int)line;
  int plain = sysVar(kSysTextColour), read = settingVar(kSetReadTextColour) != 0 ? sysVar(kSysReadTextColour) : sysVar(kSysTextColour);
  if (gEngine.skipKeyHeld) {
    setSysVar(kSysLineRead, 0);
    if (base >= 0 && readFlag(n)) return read;
    if (base >= 0) setReadFlag(n, true);  // a script without a line base keeps no flags
    return plain;
  }
  if (base < 0) {
    setSysVar(kSysLineRead, 1);
    return plain;
  }
  int before = sysVar(kSysLineRead);
  int colour = plain;
  if (readFlag(n)) {
    colour = read;
    setSysVar(kSysLineRead, 1);
    if (settingVar(kSetSkipUnread) == 1) {
      gEngine.skipMode = gEngine.skipRequest;
      setSysVar(kSysSkipMode, gEngine.skipMode);
    }
  } else {
    setSysVar(kSysLineRead, 0);
    if (settingVar(kSetSkipUnread) < 2) skipOff();
  }
  if (sysVar(kSysLineRead) != before) refreshSkipIndicator();
  setReadFlag(n, true);
  return colour;
}

// A voice that started or stopped since the SYNC list was last looked at empties it: its times
// count from the voice they were given for.
void followVoiceChanges() {
  if (gScript.syncVoiceChanges != gSound.voiceChanges) clearSyncEvents();
}

void runSyncEvents() {
  followVoiceChanges();
  if (gScript.syncFired >= gScript.syncCount) return;
  int32_t now = platClock();
  // The list is sorted by time: the due events are the next ones in order.
  while (gScript.syncFired < gScript.syncCount) {
    const SyncEvent& e = gScript.sync[gScript.syncFired];
    if (now < gScript.voiceStart + e.time) break;
    ++gScript.syncFired;
    switch (e.kind) {
      case 1:
        setSpriteSlot(e.first, e.name);
        applyScriptFlow(showSprites(e.second == 0 ? 1 : e.second));
        break;
      case 2: applyScriptFlow(showBackground(e.name, e.first)); break;
      case 3: playMulti(e.name); break;
      case 4: startManpu(e.name, e.first, false); break;
      case 5: showFace(e.name, 1); break;
      case 6: ++gScript.waitMarks; break;
      default: break;
    }
  }
}

void clearSyncEvents() {
  gScript.syncCount = 0;
  gScript.syncFired = 0;
  gScript.waitMarks = 0;
  gScript.syncVoiceChanges = gSound.voiceChanges;
}

void clearCallStack() {
  gScript.callDepth = 0;
  for (CallEntry& e : gScript.callStack) e = CallEntry();
  for (int& d : gScript.levelBlockDepth) d = 0;
  setSysVar(kSysCallDepth, 0);
}

bool gameStarted() { return gScript.started != 0; }
int titleMode() { return gScript.titleMode; }
void endFullScreenStill() {}

std::string currentScriptName() { return gSlots[runningSlot()].name; }
int currentLine() { return gSlots[runningSlot()].currentLine; }
int currentPosition() { return (int)gSlots[runningSlot()].savedPosition; }

void resetInterpreter() {
  gScript = InterpreterState();
  for (int& k : blockKind) k = -1;
  std::memset(blockEnd, 0, sizeof blockEnd);
  clearAllSlots();
}
