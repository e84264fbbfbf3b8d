// System commands: game state and title modes, saving and loading, menus, the config and other
// screens, read and seen flags, and the entry points of the extras and the game parts.
#include "script/commands.h"

#include <algorithm>

#include "base/engine_state.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "core/frame_driver.h"
#include "core/startup.h"
#include "core/selection_tree_flow.h"
#include "core/viewer_flow.h"
#include "core/window_menu.h"
#include "extras/selection_tree.h"
#include "extras/viewer.h"
#include "extras/viewer_screen.h"
#include "game/battle.h"
#include "game/staff_roll.h"
#include "graphics/layers.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "system/config_screen.h"
#include "system/panels.h"
#include "system/save_data.h"
#include "system/save_screens.h"
#include "system/screen_mode.h"
#include "text/scene_rebuild.h"
#include "script/saved_position.h"
#include "script/interpreter.h"
#include "script/script_loading.h"
#include "base/script_slots.h"
#include "text/text_window.h"

namespace {

// Modes 0, 1 and 3 reset the game state, while 2 keeps it and changes only system variables and
// skipping. Mode 0 alone sets play mode 1. A value above 3 is stored as the title mode but sets up
// nothing else.
void titleModeCommand(int value) {
  gScript.titleMode = value;
  switch (value) {
    case 0:
      resetGameState();
      setSysVar(kSysPlayMode, 1);
      setSysVar(kSysSaveControl, 0);
      skipOff();
      setSysVar(kSysWindowShown, 0);
      break;
    case 1:
      // The reset runs first, so the system variables set after it are the ones that remain.
      resetGameState();
      anySaveExists();
      setWindowMode(0);
      setSysVar(kSysPlayMode, 0);
      skipOff();
      setSysVar(kSysWindowShown, 0);
      setSysVar(kSysSaveControl, 1);
      stopLoop(255);
      fadeOutSe();
      applyScriptFlow(showOverlay("OFF", 1));
      break;
    case 2:
      setSysVar(kSysPlayMode, 0);
      skipOff();
      setSysVar(kSysWindowShown, 0);
      setSysVar(kSysSaveControl, 1);
      break;
    case 3:
      resetGameState();
      setSysVar(kSysPlayMode, 0);
      skipOff();
      setSysVar(kSysWindowShown, 0);
      setSysVar(kSysSaveControl, 3);
      playMusic(0);
      stopLoop(255);
      fadeOutSe();
      applyScriptFlow(showOverlay("OFF", 1));
      break;
    default: break;
  }
  // Mode 2 leaves the window menu alone; every other value, an unknown one included, refreshes it
  // after the variables are set.
  if (value != 2) refreshWindowMenu(0);
}

}  // namespace

StepEnd cmdGameInit(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  resetGameState();
  anySaveExists();
  return kOrdinary;
}

StepEnd cmdTitle(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  // Stored before the reload, so whatever the reload reads from name slot 9 is already the new
  // name.
  setNameSlot(9, name);
  reloadScreenResources(false);
  return kOrdinary;
}

StepEnd cmdSaveCtrl(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int v = rd.u8();
  if (rd.bad) return kBadOperands;
  gScript.started = 1;
  setSysVar(kSysSaveControl, v);
  refreshWindowMenu(0);
  return kOrdinary;
}

StepEnd cmdMap(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  if (gEngine.systemScreen == 1) {
    refreshWindowMenu(0);
    gEngine.systemScreen = 0;
  }
  // No battle definitions: the command does nothing.
  if (loadScript("mapctrl", 1) != 0) return kYield;
  // Slot 1 holds the strings of mapctrl only once the load above has succeeded, so the two calls
  // cannot change places.
  startBattle(name, gSlots[1].strings);
  return kYield;
}

StepEnd cmdDbgMode(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  // The value is not used; reading it lets a record that is too short still be reported as bad.
  rd.u8();
  if (rd.bad) return kBadOperands;
  return kOrdinary;
}

StepEnd cmdViewer(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int v = rd.u8();
  if (rd.bad) return kBadOperands;
  enterViewer(v);
  return kYield;
}

StepEnd cmdSpecial(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int v = rd.u8();
  if (rd.bad) return kBadOperands;
  specialHook(v);
  return kYield;
}

StepEnd cmdTitleMode(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int v = rd.u8();
  if (rd.bad) return kBadOperands;
  titleModeCommand(v);
  return kOrdinary;
}

StepEnd cmdLoad(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int v = rd.u8();
  if (rd.bad) return kBadOperands;
  // Zero asks the player through the save screen; any other number loads that save directly.
  if (v == 0) {
    if (openSaveScreen(0) == 0) refreshWindowMenu(3);
    return kYield;
  }
  if (gEngine.gameMode == 5) leaveViewer();
  // A failed load only yields. finishLoadedGame and kSaved are for a load that worked, because
  // kSaved makes the interpreter go on from the saved position.
  if (loadGame(v) != 0) return kYield;
  finishLoadedGame();
  return kSaved;  // the loaded position is the one to go on from
}

StepEnd cmdMaintenance(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  rd.u8();
  if (rd.bad) return kBadOperands;
  return kYield;
}

StepEnd cmdGameClr(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  setFlagE(999, true);
  saveSystemFile();
  resetToScriptMode();
  reloadScreenResources(false);
  rebuildScene(true);
  return kYield;
}

StepEnd cmdExitGame(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  // Saved before the question is asked, so the file is written whatever the answer is.
  saveSystemFile();
  askConfirmation(2);
  return kYield;
}

StepEnd cmdConfig(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  openConfig();
  return kYield;
}

StepEnd cmdWeb(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string address = rd.str();
  if (rd.bad) return kBadOperands;
  // Happens even when the address turns out to be empty; only the opening depends on it.
  if (screenMode() == 1) leaveFullScreen();
  if (!address.empty()) platShellOpen(platCp932ToUtf8(address));
  return kYield;
}

StepEnd cmdGraEntry(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  reportPictureSeen(name);
  return kOrdinary;
}

StepEnd cmdGame(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  return kYield;
}

StepEnd cmdDict(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int n = rd.s16();
  if (rd.bad) return kBadOperands;
  dictionaryHook(n);
  return kOrdinary;
}

StepEnd cmdReadFlag(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int mode = rd.u8();
  int32_t first = rd.s32(), last = rd.s32();
  if (rd.bad) return kBadOperands;
  // The range is inclusive and cut to the flags that exist: -5 to 2 sets flags 0, 1 and 2. If
  // first is still above last, no flag changes, but the system file is saved all the same.
  if (first < 0) first = 0;
  if (last >= kReadFlagCount) last = kReadFlagCount - 1;
  for (int32_t n = first; n <= last; ++n) setReadFlag(n, mode != 0);
  saveSystemFileExact();
  return kOrdinary;
}

StepEnd cmdSeenFlag(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int mode = rd.u8();
  std::string a = rd.str(), b = rd.str();
  if (rd.bad) return kBadOperands;
  int first = galleryPictureIndex(a), last = galleryPictureIndex(b);
  // Both names must be known to the gallery, with the first not after the last; a negative index
  // means a name was not found. Otherwise the flags stay as they are and only the save below runs.
  if (first >= 0 && last >= first)
    for (int n = first; n <= last && n < kSeenFlagCount; ++n) setSeenFlag(n, mode != 0);
  saveSystemFileExact();
  return kOrdinary;
}

StepEnd cmdExitKaiso(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  // Has an effect in play mode 2 alone; in other modes the script simply runs on.
  if (sysVar(kSysPlayMode) == 2) {
    endRecollection();
    return kYield;
  }
  return kOrdinary;
}

StepEnd cmdSaveThmb(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  setSaveThumbnailName(name);
  return kOrdinary;
}

StepEnd cmdSelTree(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  enterSelectionTree(name);
  return kYield;
}

StepEnd cmdFullOpen(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  openAllEntries();
  saveSystemFileExact();
  return kOrdinary;
}

StepEnd cmdRollMode(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int on = rd.u8(), a = rd.s16(), b = rd.s16(), c = rd.u8();
  if (rd.bad) return kBadOperands;
  // The voice stops both when the roll starts and when it ends.
  stopVoice();
  if (on != 0) startRoll(a, b, c);
  else endRoll();
  return kOrdinary;
}

// Copies the call stack and block tables of the running scripts into gScriptPosition, as the text
// commands do before a page is kept or a choice is saved. finishLoadedGame puts the same fields
// back, so a field added here needs its counterpart there. The code position and both depths are
// not copied; a load takes them from system variables.
void publishScriptPosition() {
  ScriptPosition& p = gScriptPosition;
  p.script = gSlots[0].name;
  for (int k = 0; k < kCallStackSize; ++k) {
    // Entries past the call depth are written as empty, so nothing from calls that have returned
    // is kept. With a depth of 2, entries 0 and 1 are copied and the rest cleared.
    const bool live = k < gScript.callDepth;
    p.calls[k] = live ? gScript.callStack[k].name : std::string();
    p.returns[k] = live ? (int32_t)gScript.callStack[k].position : 0;
    // Shifted by one because level 0, the main script, is not stored; a load sets it to 0.
    p.levels[k] = live ? gScript.levelBlockDepth[k + 1] : 0;
    p.blockKinds[k] = blockKind[k];
    p.blockEnds[k] = (int32_t)blockEnd[k];
  }
}

// Turns a pending load into the running state: opens the script, restores position, calls and
// blocks, then switches to game mode 1. Without a pending load it does nothing, so a second call
// is harmless.
void finishLoadedGame() {
  if (!gPendingLoad.pending) return;
  // A copy, and the pending mark is cleared before the script is opened, so a failure there does
  // not leave the load waiting to be tried again.
  const ScriptPosition p = gPendingLoad.position;
  gPendingLoad.pending = false;
  if (openScript(p.script, 0) != 0) {
    // The file was checked for its script; one that vanished since stops the game as bad code would.
    gEngine.gameMode = 0;
    return;
  }
  ScriptSlot& s = gSlots[0];
  // Saved depths are cut to the size of the arrays they index. The block depth ends at the limit
  // minus 1, the deepest level that runSelection will open too.
  gScript.callDepth = std::clamp((int)sysVar(kSysCallDepth), 0, kCallStackSize);
  gScript.blockDepth = std::clamp((int)sysVar(kSysBlockDepth), 0, kBlockDepthLimit - 1);
  const uint32_t at = (uint32_t)sysVar(kSysCodePosition);
  // A position outside the code falls back to the start of the script.
  s.savedPosition = at < s.codeSize ? at : 0;
  const int line = sysVar(850);
  // Makes sure both bytes of the line number can be read before they are compared.
  const bool recordThere = s.savedPosition + 3 <= s.codeSize;
  // A record begins with its line number, low byte first: bytes 44 and 1 are 44 + 256 = 300. If
  // the saved line is 300 and the record at the position has another number, the offset no longer
  // fits this code and the line is looked up instead. A saved line of 0 skips the check.
  if (line != 0 && (!recordThere || (s.code[s.savedPosition] | (s.code[s.savedPosition + 1] << 8)) != line))
    seekLine(line);
  gScript.levelBlockDepth[0] = 0;
  for (int k = 0; k < kCallStackSize; ++k) {
    // A negative return position becomes 0 instead of turning into a huge unsigned offset.
    gScript.callStack[k] = CallEntry{p.calls[k], (uint32_t)std::max(0, p.returns[k])};
    gScript.levelBlockDepth[k + 1] = std::clamp((int)p.levels[k], 0, kBlockDepthLimit - 1);
    blockKind[k] = p.blockKinds[k];
    blockEnd[k] = (uint32_t)std::max(0, p.blockEnds[k]);
  }
  gScript.titleMode = 0;
  gScript.conditionSkip = 0;
  clearSyncEvents();
  // Written back because the depths may have been cut above; the variables must match what the
  // interpreter now uses.
  setSysVar(kSysCallDepth, gScript.callDepth);
  setSysVar(kSysBlockDepth, gScript.blockDepth);
  gEngine.waitState = 0;
  gEngine.gameMode = 1;
  refreshWindowMenu(0);
}
