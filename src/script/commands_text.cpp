// Text commands: message lines and their waits, speaker names and name entry, the text window,
// its face picture and settings, and the selections that offer their cases as choices.
#include "base/config_fields.h"
#include "base/system_vars.h"
#include "script/choice_cases.h"
#include "script/commands.h"

#include "base/config.h"
#include "base/engine_state.h"
#include "base/script_errors.h"
#include "base/text_case.h"
#include "base/variables.h"
#include "game/staff_roll.h"
#include "script/compiled_format.h"
#include "script/expressions.h"
#include "script/saved_position.h"
#include "system/page_snapshots.h"
#include "system/panels.h"
#include "system/save_screens.h"
#include "text/choices.h"
#include "text/message.h"
#include "text/text_window.h"

namespace {

// The selection commands: which cases are offered, a preset, SWITCH's first true case.
StepEnd runSelection(int op, Operands& rd, ScriptSlot& s) {
  uint32_t presetRef = 0xFFFF;
  std::string mapName;
  if (op == kOpSelect || op == kOpCjmp) presetRef = (uint32_t)rd.u16();
  if (op == kOpClickMap) mapName = rd.str();
  int n = rd.u8();
  uint32_t cases[256];
  for (int k = 0; k < n; ++k) cases[k] = rd.pos();
  uint32_t endPos = rd.pos();
  if (rd.bad) return haltAtBadCode(rd.slot, rd.at, "selection table does not fit its record");

  if (namePlateState() == 2) showName("");
  gScript.cancelPos = 0;
  if (gScript.blockDepth + 1 >= kBlockDepthLimit) return blockNestError();
  int d = ++gScript.blockDepth;
  mirrorDepths();
  blockKind[d] = kBlockSelection;

  int preset = 0;
  if ((op == kOpSelect || op == kOpCjmp) && presetRef != 0xFFFF) preset = readValue(presetRef);
  if (op == kOpCjmp) preset += 1;

  // End of the CASE record of case k, or 0 when the table does not point at one.
  auto caseRecordEnd = [&](uint32_t at) -> uint32_t {
    if (at + 6 > s.codeSize || s.code[at + 3] != kOpCase) return 0;
    uint32_t e = at + 3 + s.code[at + 2];
    return s.code[at + 2] >= 3 && e <= s.codeSize ? e : 0;
  };

  int offered = 0, switchHit = -1;
  for (int k = 0; k < n && k < kCaseLimit; ++k) {
    gScript.caseVisible[k] = false;
    uint32_t recEnd = caseRecordEnd(cases[k]);
    if (recEnd == 0) continue;
    int textIndex = (int16_t)get16(s.code + cases[k] + 4);
    if (textIndex != -1 && !slotStringExists(rd.slot, textIndex))
      return haltAtBadCode(rd.slot, cases[k], "case text outside the string table");
    uint32_t exprAt = cases[k] + 6;
    size_t len = expressionLength(s.code + exprAt, recEnd - exprAt);
    if (len == 0) continue;
    gScript.caseVisible[k] = true;
    bool holds = s.code[exprAt] == kTokenEnd || evaluateTokens(s.code + exprAt, len, true);
    if (!holds) {
      gScript.caseVisible[k] = false;
      continue;
    }
    if (switchHit < 0) switchHit = k;
    uint32_t cont = exprAt + (uint32_t)len;
    const std::string& text = textIndex == -1 ? kEmpty : slotString(rd.slot, textIndex);
    if (sameTextIgnoringCase(text, "CANCEL")) {
      gScript.caseVisible[k] = false;
      gScript.cancelPos = cont;
      continue;
    }
    gScript.choiceText[d][offered] = text;
    gScript.choicePos[d][offered] = cont;
    ++offered;
  }
  gScript.caseEnd[d] = (int)endPos;

  if (op == kOpSwitch) {
    uint32_t at = switchHit >= 0 ? caseRecordEnd(cases[switchHit]) : 0;
    gScript.position = at != 0 ? at : endPos;
    return kContinue;
  }
  // A preset outside the table skips the block rather than running into unrelated code.
  if (op == kOpCjmp || preset != 0) {
    uint32_t at = preset >= 1 && preset <= n ? caseRecordEnd(cases[preset - 1]) : 0;
    gScript.position = at != 0 ? at : endPos;
    return kContinue;
  }
  gScript.choiceCount[d] = offered;
  if (op == kOpSelect && offered == 0 && gScript.cancelPos == 0) {
    // Nothing to choose and no way to cancel: waiting would never end.
    reportScriptError("SELECT: none of its cases can be chosen; the script goes on after its block");
    gScript.position = endPos;
    return kContinue;
  }
  if (op == kOpSelect) {
    // The automatic save of a choice: the saved code position names this SELECT, so its load offers
    // the same choice again.
    publishScriptPosition();
    autoSave();
    startChoice(offeredCases());
  }
  else openClickMap(mapName);
  gEngine.scriptRepeat = 0;
  gEngine.scriptYield = 1;
  return kYield;
}

}  // namespace

StepEnd cmdText(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  const std::string& raw = rd.str();
  if (rd.bad) return kBadOperands;
  std::string text = substituteNames(raw);
  if (gEngine.gameMode == 7) {
    addRollLine(text);
    return kYield;
  }
  // A page's first line: the game as it stands is kept for going back to this page. Only the
  // main script's place is one a save (and so a return) can come back to.
  if (gPage.lines.empty()) {
    if (slot == 0) publishScriptPosition();
    notePageStart(slot == 0);
  }
  setTextColour(lookupReadState(slot));
  if (skipping()) gEngine.scriptRepeat = 1;
  addMessageLine(text);
  return kOrdinary;
}

StepEnd cmdBlank(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  if (gEngine.gameMode == 7) addRollLine("");
  return kOrdinary;
}

StepEnd cmdWaitClick(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  if (gConfig.values[kCfgAutoTiming] != 0) startAutoDelayForShownText();
  resetShownCharacters();
  gEngine.waitState = 1;
  return kYield;
}

StepEnd cmdWaitPage(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  gEngine.waitState = 2;
  startAutoDelay(20);
  resetShownCharacters();
  return kYield;
}

StepEnd cmdSpeaker(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name;
  if (op == kOpSpeakerSlot) {
    int n = rd.u8();
    if (n <= 3) name = gConfig.names[n];
  } else {
    name = substituteNames(rd.str());
  }
  if (rd.bad) return kBadOperands;
  lookupReadState(slot);  // the speaker line keeps its read flag as a message line does
  showName(name);
  return kOrdinary;
}

StepEnd cmdFace(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int effect = rd.u8();
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  showFace(name, effect);
  if (effect == 0) gEngine.scriptRepeat = 1;
  return kOrdinary;
}

StepEnd cmdSetName(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  int nameSlotNumber = rd.u8();
  if (rd.bad) return kBadOperands;
  openNameEntry(name, nameSlotNumber);
  return kYield;
}

StepEnd cmdWindow(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int time = rd.s16();
  if (rd.bad) return kBadOperands;
  if (op == kOpWinOpen) showWindow(time);
  else hideWindow(time);
  return kYield;
}

StepEnd cmdSelection(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  return runSelection(op, rd, s);
}

StepEnd cmdCls(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  clearPage();
  return kYield;
}

StepEnd cmdChgTw(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  int values[10];
  for (int& v : values) v = rd.s16();
  if (rd.bad) return kBadOperands;
  setWindowPicture(name);
  static const int kTargets[10] = {kSysWindowX,       kSysWindowY,        kSysTextOriginX, kSysTextOriginY,
                                   kSysTextAreaWidth, kSysTextAreaHeight, kSysNamePlateX,  kSysNamePlateY,
                                   kSysTextEndX,      kSysTextEndY};
  for (int k = 0; k < 10; ++k) setSysVar(kTargets[k], values[k]);
  setWindowMode(2);
  return kOrdinary;
}

StepEnd cmdTwMode(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int mode = rd.u8();
  if (rd.bad) return kBadOperands;
  setWindowMode(mode);
  return kOrdinary;
}

StepEnd cmdTwSet(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int v = rd.u8();
  if (rd.bad) return kBadOperands;
  setSysVar(kSysWindowShown, v);
  return kOrdinary;
}
