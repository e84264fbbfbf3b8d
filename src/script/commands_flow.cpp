// Flow commands: blocks, conditions, labels, jumps and calls, END, waits and variables.
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "script/commands.h"
#include "script/script_loading.h"

#include "archive/resource_lookup.h"
#include "base/engine_state.h"
#include "base/script_errors.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "core/frame_driver.h"
#include "core/viewer_flow.h"
#include "extras/viewer.h"
#include "extras/viewer_screen.h"
#include "game/staff_roll.h"
#include "graphics/animations.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "script/compiled_format.h"
#include "script/expressions.h"
#include "sound/channels.h"
#include "system/save_data.h"
#include "system/save_screens.h"
#include "text/scene_rebuild.h"

namespace {

// FLAGSET and FLAGSET2 write one variable of a kind: 0 E, 1 F, 2 V, 3 S.
void setKindVariable(int kind, int n, int value) {
  // E and F keep only whether the value is nonzero. V is bounds-checked here because it is written
  // straight into its 10000-entry range, and the value is cut to 16 bits. A kind outside 0 to 3
  // writes nothing.
  switch (kind) {
    case 0: setFlagE(n, value != 0); break;
    case 1: setFlagF(n, value != 0); break;
    case 2:
      if (n >= 0 && n < 10000) gVars.V[n] = (int16_t)value;
      break;
    case 3: setSysVar(n, value); break;
    default: break;
  }
}

}  // namespace

StepEnd cmdNothing(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  return kOrdinary;
}

StepEnd cmdRemark(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  // Read only so that a string index outside the slot's table ends the step as kBadOperands; the
  // text itself is dropped.
  rd.str();
  if (rd.bad) return kBadOperands;
  gEngine.scriptRepeat = 1;
  return kOrdinary;
}

StepEnd cmdExpr(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  uint32_t at = rd.expr();
  if (rd.bad) return kBadOperands;
  // expr() has moved rd.at past the expression's end byte, so rd.at - at is its full length with
  // that byte. The result is dropped: the expression runs for its effects alone.
  evaluateTokens(s.code + at, rd.at - at, false);
  return kOrdinary;
}

StepEnd cmdBlockOpen(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int kind = rd.u8();
  uint32_t end = rd.pos();
  if (rd.bad) return kBadOperands;
  // conditionSkip is 1 when the IF, LOOP or ELSE just before chose not to run this block. The jump
  // goes past the block without raising blockDepth, since its "}" will not run to lower it again,
  // and the 2 tells a following ELSE that the block was skipped.
  if (gScript.conditionSkip == 1) {
    gScript.position = end;
    gScript.conditionSkip = 2;
    return kOrdinary;
  }
  // The depth is raised before it is used as an index, so the first block sits at 1 and the
  // deepest allowed one at kBlockDepthLimit - 1, the last entry of blockKind and blockEnd.
  if (gScript.blockDepth + 1 >= kBlockDepthLimit) return blockNestError();
  int d = ++gScript.blockDepth;
  blockKind[d] = kind;
  blockEnd[d] = end;
  mirrorDepths();
  return kOrdinary;
}

StepEnd cmdBlockClose(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int kind = rd.u8();
  uint32_t target = rd.pos();
  if (rd.bad) return kBadOperands;
  if (gScript.blockDepth < 1) return blockNestError();
  --gScript.blockDepth;
  mirrorDepths();
  // Only a loop jumps to the target; other kinds run on. The target is still range-checked for
  // every kind, because pos() marks the record bad when it lies beyond the code.
  if (kind == kBlockLoop) gScript.position = target;
  return kOrdinary;
}

StepEnd cmdCase(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  // Reached by running on from the previous case: leave the selection block.
  int d = gScript.blockDepth;
  if (blockKind[d] != kBlockSelection) return blockNestError();
  // The cast makes a negative case end a huge number, so this one comparison rejects it as well as
  // one past the code.
  if ((uint32_t)gScript.caseEnd[d] >= s.codeSize) return haltAtBadCode(slot, recordAt, "case end beyond the code");
  // This lands on the "}" record, not past it, so blockDepth stays as it is here and cmdBlockClose
  // lowers it.
  gScript.position = (uint32_t)gScript.caseEnd[d];
  return kOrdinary;
}

StepEnd cmdBreak(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  // The innermost loop or selection block: a loop is left past its "}", a selection at the
  // record of its "}". Blocks of IF and ELSE in between are left with it.
  for (int d = gScript.blockDepth; d >= 1; --d) {
    // blockEnd lies past the "}", so cmdBlockClose will not run and the depth must drop here. With
    // a loop at depth 2 and an IF block at 3, BREAK leaves depth 1.
    if (blockKind[d] == kBlockLoop) {
      gScript.position = blockEnd[d];
      gScript.blockDepth = d - 1;
      mirrorDepths();
      return kOrdinary;
    }
    if (blockKind[d] == kBlockSelection) {
      if ((uint32_t)gScript.caseEnd[d] >= s.codeSize) return haltAtBadCode(slot, recordAt, "case end beyond the code");
      gScript.position = (uint32_t)gScript.caseEnd[d];
      // The "}" record is still to run and takes one level off itself, so the depth is set to the
      // selection's own. With a selection at 2 and an IF block at 3, it becomes 2 here and 1 after
      // the "}".
      gScript.blockDepth = d;
      mirrorDepths();
      return kOrdinary;
    }
  }
  return blockNestError();
}

StepEnd cmdIf(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  uint32_t at = rd.expr();
  if (rd.bad) return kBadOperands;
  // Only records the verdict; the "{" that follows acts on it. For a LOOP, a false condition makes
  // that "{" jump past the whole loop.
  gScript.conditionSkip = evaluateTokens(s.code + at, rd.at - at, true) ? 0 : 1;
  return kOrdinary;
}

StepEnd cmdElse(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  // After a false IF, its "{" left 2, so this gives 0 and the ELSE block runs. After a true IF the
  // value is still 0, so this gives 1 and the "{" of the ELSE block jumps over it. It depends on
  // nothing in between changing conditionSkip.
  gScript.conditionSkip = gScript.conditionSkip == 2 ? 0 : 1;
  return kOrdinary;
}

StepEnd cmdGo(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  const std::string& name = rd.str();
  if (rd.bad) return kBadOperands;
  int at = findLabel(slot, name);
  // A missing label is reported but does not stop the game: the position is left alone and the
  // script runs on after the GO.
  if (at < 0 || (uint32_t)at >= s.codeSize) {
    reportScriptError(kMsgLabel + name);
    return kOrdinary;
  }
  gScript.position = (uint32_t)at;
  // The jump may leave blocks whose "}" will never run, so the depth goes back to the one kept for
  // the current call level.
  gScript.blockDepth = gScript.levelBlockDepth[gScript.callDepth];
  mirrorDepths();
  return kOrdinary;
}

StepEnd cmdJmp(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int chain = rd.u8();
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  if (chain == 0) {
    reloadScreenResources(false);
    rebuildScene(true);
  }
  // In play mode 2 the jump is not made at all: the recollection ends here and the named script is
  // not opened.
  if (sysVar(kSysPlayMode) == 2) {
    endRecollection();
    return kYield;
  }
  // gScript.position follows slot 0 only when the JMP itself runs there; a sub-script in slot 1
  // keeps its own position. When the jump fails, the script goes on after this record.
  if (jumpToScript(name, false) == 0 && slot == 0) gScript.position = gSlots[0].savedPosition;
  resetSpritePositions();
  return kOrdinary;
}

StepEnd cmdCall(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  // Must come before jumpToScript: on success gSlots[0].savedPosition is read back as the place to
  // go on, so storing it afterwards would overwrite the new script's start.
  s.savedPosition = gScript.position;
  if (jumpToScript(name, true) == 0 && slot == 0) gScript.position = gSlots[0].savedPosition;
  resetSpritePositions();
  return kOrdinary;
}

StepEnd cmdCall2(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string target = rd.str();
  if (rd.bad) return kBadOperands;
  s.savedPosition = gScript.position;
  std::string name, label;
  splitTarget(target, name, label);
  std::string problem;
  int status = loadScript(name, 1, &problem);
  // A failed load leaves kSysSubScriptRunning as it was and clears the sub-script's name.
  if (status != 0) {
    if (status == kScriptDamaged) reportDamagedScript(name, problem);
    else reportMissingScript(name);
    gScript.subScriptName.clear();
    return kSaved;
  }
  gSlots[1].name = upperCaseText(name);
  gScript.subScriptName = gSlots[1].name;
  // Without a label the sub-script starts at 0. The label is looked up in slot 1, so the script
  // must already be loaded there.
  int at = label.empty() ? 0 : findLabel(1, label);
  if (at < 0) {
    reportScriptError(kMsgLabel + label);
    at = 0;  // a missing label starts the sub-script from its beginning
  }
  gSlots[1].savedPosition = (uint32_t)at;
  // Set last, when slot 1 has its code, name and start position; cmdEnd clears it again.
  setSysVar(kSysSubScriptRunning, 1);
  return kSaved;
}

StepEnd cmdEnd(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  // The END of a CALL2 sub-script touches neither the call stack nor the block depth, since
  // cmdCall2 pushed nothing there.
  if (sysVar(kSysSubScriptRunning) != 0) {
    setSysVar(kSysSubScriptRunning, 0);
    gScript.subScriptName.clear();
    return kContinue;
  }
  if (gScript.callDepth == 1 && sysVar(kSysPlayMode) == 2) {
    endRecollection();
    return kYield;
  }
  setSaveThumbnailName("");
  if (gScript.callDepth <= 0) {
    reportScriptError(kMsgReturnNest);
    gEngine.gameMode = 0;
    return kHalt;
  }
  // Read before callDepth drops, because the entry belongs to the level being left, while the
  // return entry is found after the drop. Ending level 2 uses levelBlockDepth[2] and then
  // callStack[1].
  gScript.blockDepth = gScript.levelBlockDepth[gScript.callDepth];
  --gScript.callDepth;
  mirrorDepths();
  CallEntry back = gScript.callStack[gScript.callDepth];
  if (openScript(back.name, 0) != 0) {
    gEngine.gameMode = 0;  // the caller is gone: nothing to return to
    return kHalt;
  }
  gSlots[0].savedPosition = back.position;
  if (slot == 0) gScript.position = back.position;
  return kYield;
}

StepEnd cmdStop(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  skipOff();
  return kYield;
}

StepEnd cmdSleep(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int ms = rd.s16();
  if (rd.bad) return kBadOperands;
  // With kSysKeepWaits set the wait always counts; otherwise skipping or the short-effects setting
  // drops it. The step yields either way, and the roll below is paused for the full time
  // regardless.
  if (sysVar(kSysKeepWaits) != 0 || (!skipping() && settingVar(kSetShortEffects) == 0)) gEngine.waitTimer = ms;
  if (gEngine.gameMode == 7) pauseRoll(ms);
  return kYield;
}

StepEnd cmdUntil(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int mode = rd.u8();
  if (rd.bad) return kBadOperands;
  if (skipping()) return kOrdinary;
  if (mode == 0) {
    if (voicePlaying() || sePlaying()) gEngine.waitState = 5;
    // Tested last, so a busy background animation replaces the 5 set for voice or effects.
    if (backgroundAnimationBusy()) gEngine.waitState = 7;
  } else if (mode == 1) {
    if (voicePlaying()) gEngine.waitState = 3;
  } else if (mode == 2) {
    if (sePlaying()) gEngine.waitState = 4;
  } else if (mode == 3) {
    if (backgroundAnimationBusy()) gEngine.waitState = 7;
  }
  // When nothing is playing, or the mode is not 0 to 3, waitState stays untouched and the step
  // merely yields.
  return kYield;
}

StepEnd cmdVsync(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  // Takes back a scriptRepeat of 1 left by an earlier command such as cmdRemark.
  gEngine.scriptRepeat = 0;
  gEngine.scriptYield = 1;
  return kYield;
}

StepEnd cmdWatch(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int v = rd.u8();
  // The values 254 and 255 have no second operand; reading one for them would run into the end of
  // the record and mark it bad. Nothing is done with either number.
  if (v != 254 && v != 255) rd.u16();
  if (rd.bad) return kBadOperands;
  return kOrdinary;
}

StepEnd cmdObj(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int n = rd.u8();
  uint32_t refs[256];
  for (int k = 0; k < n; ++k) refs[k] = (uint32_t)rd.u16();
  if (rd.bad) return kBadOperands;
  // Returns before refs[0] is used, which no read has filled when the count is 0.
  if (n == 0) return kOrdinary;
  int v = readOperand(refs[0]);
  // The first operand picks the object and the rest fill its fields from 1. With n = 3 and v = 2,
  // fields 1 and 2 at kSysObjects + 2 * kSysObjectStride are written.
  for (int k = 1; k < n; ++k) setSysVar(kSysObjects + kSysObjectStride * v + k, readOperand(refs[k]));
  return kOrdinary;
}

StepEnd cmdFlagSet(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  // Declarators are evaluated from left to right, so the reads follow the record's layout;
  // reordering them would mix up the operands.
  int kind = rd.u8(), first = rd.u16(), last = rd.u16(), value = rd.s16();
  if (rd.bad) return kBadOperands;
  // A zero clears E and F flags but writes nothing to V or S. The range includes both ends: 10 to
  // 12 writes three variables, and a first above last writes none.
  if (kind == 0 || kind == 1 || value != 0)
    for (int n = first; n <= last; ++n) setKindVariable(kind, n, value);
  if (kind == 0) saveSystemFileExact();
  return kOrdinary;
}

StepEnd cmdFlagSet2(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int kind = rd.u8(), n = rd.u8(), from = rd.u16();
  int values[256];
  for (int k = 0; k < n; ++k) values[k] = rd.s16();
  if (rd.bad) return kBadOperands;
  // One value for each variable in a row: from = 100 with three values writes 100, 101 and 102.
  // Unlike cmdFlagSet, zeros are written for V and S too.
  for (int k = 0; k < n; ++k) setKindVariable(kind, from + k, values[k]);
  // Saved once after all the writes, and only for the E flags.
  if (kind == 0) saveSystemFileExact();
  return kOrdinary;
}
