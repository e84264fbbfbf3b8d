// The interpreter's commands, private to script/: how a handler reads its record, how it ends the
// step, the helpers several groups share, the handlers of each group and the table that pairs
// every opcode with its handler (script/command_table.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/script_slots.h"
#include "script/expressions.h"
#include "script/interpreter.h"

inline const std::string kEmpty;

inline uint16_t get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

// Operands of one record, read in place; anything that does not fit marks the record bad.
struct Operands {
  const uint8_t* code;
  uint32_t at, end, codeSize;
  int slot;
  bool bad = false;

  bool take(uint32_t n) {
    if (bad || end - at < n) {
      bad = true;
      return false;
    }
    return true;
  }
  int u8() {
    if (!take(1)) return 0;
    return code[at++];
  }
  int s16() {
    if (!take(2)) return 0;
    int v = (int16_t)get16(code + at);
    at += 2;
    return v;
  }
  int u16() {
    if (!take(2)) return 0;
    int v = get16(code + at);
    at += 2;
    return v;
  }
  int32_t s32() {
    if (!take(4)) return 0;
    uint32_t v = (uint32_t)code[at] | (uint32_t)code[at + 1] << 8 | (uint32_t)code[at + 2] << 16 |
                 (uint32_t)code[at + 3] << 24;
    at += 4;
    return (int32_t)v;
  }
  // A string operand; -1 is the empty text, another index outside the table is bad.
  const std::string& str(int* index = nullptr) {
    int i = s16();
    if (index) *index = i;
    if (i == -1 || bad) return kEmpty;
    if (!slotStringExists(slot, i)) {
      bad = true;
      return kEmpty;
    }
    return slotString(slot, i);
  }
  uint32_t pos() {
    uint32_t p = (uint32_t)u16();
    if (p >= codeSize) bad = true;
    return p;
  }
  // Start of an expression operand; moves past its end byte.
  uint32_t expr() {
    uint32_t start = at;
    if (bad) return start;
    size_t n = expressionLength(code + at, end - at);
    if (n == 0) bad = true;
    else at += (uint32_t)n;
    return start;
  }
};

// How a command ends its step. kBadOperands: its operands do not fit the record, and the step
// stops the game there.
enum StepEnd { kOrdinary, kYield, kContinue, kHalt, kSaved, kBadOperands };

// One command: op is the record's opcode (a handler may serve several), rd its operands, s the
// slot it runs in, recordAt the offset of its line field.
using CommandFn = StepEnd(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt);

// ---- Shared helpers (script/interpreter.cpp) ----

// Kind of the block entered at each depth (-1 none), so that BREAK finds its loop or selection.
extern int blockKind[kBlockDepthLimit];
// Code position past the "}" of each loop block.
extern uint32_t blockEnd[kBlockDepthLimit];

// Mirrors the call and block depths into S800 and S801.
void mirrorDepths();
// Stops the game at damaged code: the script cannot be followed any further. Returns kHalt.
StepEnd haltAtBadCode(int slot, uint32_t at, const char* what);
// Reports blocks nested wrongly and stops the game. Returns kHalt.
StepEnd blockNestError();
// Reports a script that cannot be found.
void reportMissingScript(const std::string& name);
// Reports a script whose archive entry is no compiled script.
void reportDamagedScript(const std::string& name, const std::string& problem);
// Offset of the closing record of the block of a selection record (op at `at`, ending at end);
// 0 found, 1 when its table does not fit the record or does not end at a "}" record.
int selectionClose(const ScriptSlot& s, uint32_t at, uint32_t end, int op, uint32_t* close);
// Splits "NAME:LABEL" into the name and the upper-case label ("" none).
void splitTarget(const std::string& target, std::string& name, std::string& label);
// Whether the player is skipping.
bool skipping();
// Ends skipping (and S8 with it).
void skipOff();
// Empties the SYNC list when a voice started or stopped since it was last looked at.
void followVoiceChanges();

// ---- Flow: blocks, conditions, jumps and calls, waits, variables (script/commands_flow.cpp) ----

CommandFn cmdNothing;  // NOP, LABEL, SYNTAX_ERROR, XFADE, the reserved and unused opcodes
CommandFn cmdRemark, cmdExpr, cmdBlockOpen, cmdBlockClose, cmdCase, cmdBreak;
CommandFn cmdIf;  // IF and LOOP
CommandFn cmdElse, cmdGo, cmdJmp, cmdCall, cmdCall2, cmdEnd, cmdStop;
CommandFn cmdSleep, cmdUntil, cmdVsync, cmdWatch, cmdObj, cmdFlagSet, cmdFlagSet2;

// ---- Scene: backgrounds, sprites, characters, overlay, objects, transitions (commands_scene.cpp) ----

CommandFn cmdBg;  // BG and BGKEEP
CommandFn cmdSpr, cmdClrs, cmdShake, cmdBring, cmdMask, cmdOvr;
CommandFn cmdObjSet, cmdObjDel, cmdObjMove, cmdAnim, cmdScroll, cmdUpdate;
CommandFn cmdSlideSpr;  // IN_SPR, OUT_SPR and MOV_SPR
CommandFn cmdPosSpr, cmdMfade, cmdChar, cmdDelChar, cmdMemClr, cmdTransSpr, cmdZoomSpr;
CommandFn cmdBgZoom, cmdSetSpr, cmdBgAnim, cmdManpu, cmdMakeMask;

// ---- Text: message lines and waits, names, window and face, selections (script/commands_text.cpp) ----

CommandFn cmdText, cmdBlank, cmdWaitClick;
CommandFn cmdWaitPage;  // WAIT_PAGE and CLICK
CommandFn cmdSpeaker;   // SPEAKER_SLOT and SPEAKER
CommandFn cmdFace, cmdSetName;
CommandFn cmdWindow;     // WIN_OPEN and WIN_CLOSE
CommandFn cmdSelection;  // SELECT, CLICKMAP, SWITCH and CJMP
CommandFn cmdCls, cmdChgTw, cmdTwMode, cmdTwSet;

// ---- Sound: voice, effects, loops, music, the SYNC list (script/commands_sound.cpp) ----

CommandFn cmdCv, cmdSe, cmdSeLoop, cmdSeOff, cmdMusic, cmdLpseFo, cmdLpseFi, cmdLpseXf;
CommandFn cmdMulti, cmdBgcv, cmdSync;

// ---- System: game state, saves, screens, flags, extras and game entry points (commands_system.cpp) ----

CommandFn cmdGameInit, cmdTitle, cmdSaveCtrl, cmdMap, cmdDbgMode, cmdViewer, cmdSpecial;
CommandFn cmdTitleMode, cmdLoad, cmdMaintenance, cmdGameClr, cmdExitGame, cmdConfig, cmdWeb;
CommandFn cmdGraEntry, cmdGame, cmdDict, cmdReadFlag, cmdSeenFlag, cmdExitKaiso, cmdSaveThmb;
CommandFn cmdSelTree, cmdFullOpen, cmdRollMode;

// ---- The command table (script/command_table.cpp) ----

// The handler of every opcode byte; an opcode without a command of its own runs cmdNothing.
extern const std::array<CommandFn*, 256> kCommandTable;
