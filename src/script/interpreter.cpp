#include "script/interpreter.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/resource_lookup.h"
#include "core/config.h"
#include "core/engine_state.h"
#include "core/frame_driver.h"
#include "core/run_logs.h"
#include "core/startup.h"
#include "core/window_menu.h"
#include "extras/selection_tree.h"
#include "extras/viewer.h"
#include "game/battle.h"
#include "game/staff_roll.h"
#include "graphics/animations.h"
#include "graphics/composition.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "script/compiled_format.h"
#include "script/expressions.h"
#include "script/messages.h"
#include "script/script_slots.h"
#include "script/text_case.h"
#include "script/variables.h"
#include "sound/channels.h"
#include "system/config_screen.h"
#include "system/panels.h"
#include "system/save_data.h"
#include "system/save_screens.h"
#include "system/screen_mode.h"
#include "text/choices.h"
#include "text/message.h"
#include "text/text_window.h"

InterpreterState gScript;

namespace {

// Kind of the block entered at each depth (-1 none), so that BREAK finds its loop or selection.
int blockKind[kBlockDepthLimit] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
uint32_t blockEnd[kBlockDepthLimit];

const std::string kEmpty;

void mirrorDepths() {
  setSysVar(800, gScript.callDepth);
  setSysVar(801, gScript.blockDepth);
}

uint16_t get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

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

// How a row ends its step.
enum StepEnd { kOrdinary, kYield, kContinue, kHalt, kSaved };

// Stops the game at damaged code: the script cannot be followed any further.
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
  setSysVar(8, 0);
}

void insertSyncEvent(const SyncEvent& e) {
  if (gScript.syncCount >= kSyncListSize) return;
  // Fired events stay in front, so the unfired ones keep their order after the fired count.
  int at = gScript.syncFired;
  while (at < gScript.syncCount && gScript.sync[at].time < e.time) ++at;
  for (int k = gScript.syncCount; k > at; --k) gScript.sync[k] = gScript.sync[k - 1];
  gScript.sync[at] = e;
  ++gScript.syncCount;
}

// ANIM: a picture sequence from "zl_jpg" or a movie file, by the movie setting G52.
void playAnimation(const std::string& source) {
  int fps = sysVar(39) != 0 ? sysVar(39) : 30;
  int mode = settingVar(52);
  if (mode == 0) {
    std::string name = source.substr(0, source.rfind('.'));
    static const char* const kProbes[] = {"1", "10", "100", "1000", "10000"};
    int width = 0;
    for (int k = 0; k < 5 && width == 0; ++k) {
      int probe = readPicture("zl_jpg\\" + name + kProbes[k] + ".JPG");
      if (probe >= 0) {
        platPictureFree(probe);
        width = k + 1;
      }
    }
    if (width == 0) {
      reportScriptError(kMsgAnimPrefix + name + kMsgAnimSuffix);
      return;
    }
    startFullScreenAnimation(name, fps);
    refreshWindowMenu(3);
    if (gEngine.windowActive) playSe(name);
    gEngine.movieState = 1;
  } else if (mode == 2) {
    std::string name = source.find('.') == std::string::npos ? source + ".ogv" : source;
    int product = settingVar(90) * settingVar(93);
    int volume = product == 0 ? 0 : 6280 + 120 * (product / 2048);
    // The script waits for the movie only when one really plays.
    if (startFullScreenMovie(name, volume) == 0 || startFullScreenMovie("zl_anim\\" + name, volume) == 0)
      gEngine.movieState = 1;
  }
}

void titleModeCommand(int value) {
  gScript.titleMode = value;
  switch (value) {
    case 0:
      resetGameState();
      setSysVar(1, 1);
      setSysVar(0, 0);
      skipOff();
      setSysVar(14, 0);
      break;
    case 1:
      resetGameState();
      anySaveExists();
      setWindowMode(0);
      setSysVar(1, 0);
      skipOff();
      setSysVar(14, 0);
      setSysVar(0, 1);
      stopLoop(255);
      fadeOutSe();
      applyScriptFlow(showOverlay("OFF", 1));
      break;
    case 2:
      setSysVar(1, 0);
      skipOff();
      setSysVar(14, 0);
      setSysVar(0, 1);
      break;
    case 3:
      resetGameState();
      setSysVar(1, 0);
      skipOff();
      setSysVar(14, 0);
      setSysVar(0, 3);
      playMusic(0);
      stopLoop(255);
      fadeOutSe();
      applyScriptFlow(showOverlay("OFF", 1));
      break;
    default: break;
  }
  if (value != 2) refreshWindowMenu(0);
}

// FLAGSET and FLAGSET2 write one variable of a kind: 0 E, 1 F, 2 V, 3 S.
void setKindVariable(int kind, int n, int value) {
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

  if (namePlateState() == 2) showName("", 0);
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
  if (op == kOpSelect) startChoice();
  else startClickMap(mapName);
  gEngine.scriptRepeat = 0;
  gEngine.scriptYield = 1;
  return kYield;
}

StepEnd execute(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  const int line = s.currentLine;
  switch (op) {
    case kOpText: {
      const std::string& raw = rd.str();
      if (rd.bad) break;
      std::string text = substituteNames(raw);
      if (gEngine.gameMode == 7) {
        addRollLine(text);
        return kYield;
      }
      setTextColour(lookupReadState(slot));
      if (skipping()) gEngine.scriptRepeat = 1;
      addMessageLine(text);
      return kOrdinary;
    }
    case kOpRemark:
      rd.str();
      if (rd.bad) break;
      gEngine.scriptRepeat = 1;
      return kOrdinary;
    case kOpBlank:
      if (gEngine.gameMode == 7) addRollLine("");
      return kOrdinary;
    case kOpWaitClick:
      if (gConfig.values[93] != 0) startAutoDelayForShownText();
      resetShownCharacters();
      gEngine.waitState = 1;
      return kYield;
    case kOpWaitPage:
    case kOpClick:
      gEngine.waitState = 2;
      startAutoDelay(20);
      resetShownCharacters();
      return kYield;
    case kOpExpr: {
      uint32_t at = rd.expr();
      if (rd.bad) break;
      evaluateTokens(s.code + at, rd.at - at, false);
      return kOrdinary;
    }
    case kOpBlockOpen: {
      int kind = rd.u8();
      uint32_t end = rd.pos();
      if (rd.bad) break;
      if (gScript.conditionSkip == 1) {
        gScript.position = end;
        gScript.conditionSkip = 2;
        return kOrdinary;
      }
      if (gScript.blockDepth + 1 >= kBlockDepthLimit) return blockNestError();
      int d = ++gScript.blockDepth;
      blockKind[d] = kind;
      blockEnd[d] = end;
      mirrorDepths();
      return kOrdinary;
    }
    case kOpBlockClose: {
      int kind = rd.u8();
      uint32_t target = rd.pos();
      if (rd.bad) break;
      if (gScript.blockDepth < 1) return blockNestError();
      --gScript.blockDepth;
      mirrorDepths();
      if (kind == kBlockLoop) gScript.position = target;
      return kOrdinary;
    }
    case kOpCase: {
      // Reached by running on from the previous case: leave the selection block.
      int d = gScript.blockDepth;
      if (blockKind[d] != kBlockSelection) return blockNestError();
      if ((uint32_t)gScript.caseEnd[d] >= s.codeSize) return haltAtBadCode(slot, recordAt, "case end beyond the code");
      gScript.position = (uint32_t)gScript.caseEnd[d];
      return kOrdinary;
    }
    case kOpBreak:
      // The innermost loop or selection block: a loop is left past its "}", a selection at the
      // record of its "}". Blocks of IF and ELSE in between are left with it.
      for (int d = gScript.blockDepth; d >= 1; --d) {
        if (blockKind[d] == kBlockLoop) {
          gScript.position = blockEnd[d];
          gScript.blockDepth = d - 1;
          mirrorDepths();
          return kOrdinary;
        }
        if (blockKind[d] == kBlockSelection) {
          if ((uint32_t)gScript.caseEnd[d] >= s.codeSize) return haltAtBadCode(slot, recordAt, "case end beyond the code");
          gScript.position = (uint32_t)gScript.caseEnd[d];
          gScript.blockDepth = d;
          mirrorDepths();
          return kOrdinary;
        }
      }
      return blockNestError();
    case kOpSpeakerSlot:
    case kOpSpeaker: {
      std::string name;
      if (op == kOpSpeakerSlot) {
        int n = rd.u8();
        if (n <= 3) name = gConfig.names[n];
      } else {
        name = substituteNames(rd.str());
      }
      if (rd.bad) break;
      showName(name, lookupReadState(slot));
      return kOrdinary;
    }
    case kOpIf:
    case kOpLoop: {
      uint32_t at = rd.expr();
      if (rd.bad) break;
      gScript.conditionSkip = evaluateTokens(s.code + at, rd.at - at, true) ? 0 : 1;
      return kOrdinary;
    }
    case kOpElse:
      gScript.conditionSkip = gScript.conditionSkip == 2 ? 0 : 1;
      return kOrdinary;
    case kOpGo: {
      const std::string& name = rd.str();
      if (rd.bad) break;
      int at = findLabel(slot, name);
      if (at < 0 || (uint32_t)at >= s.codeSize) {
        reportScriptError(kMsgLabel + name);
        return kOrdinary;
      }
      gScript.position = (uint32_t)at;
      gScript.blockDepth = gScript.levelBlockDepth[gScript.callDepth];
      mirrorDepths();
      return kOrdinary;
    }
    case kOpJmp: {
      int chain = rd.u8();
      std::string name = rd.str();
      if (rd.bad) break;
      if (chain == 0) {
        reloadScreenResources(false);
        rebuildScene(true);
      }
      if (sysVar(1) == 2) {
        endRecollection();
        return kYield;
      }
      if (jumpToScript(name, false) == 0 && slot == 0) gScript.position = gSlots[0].savedPosition;
      resetSpritePositions();
      return kOrdinary;
    }
    case kOpCall: {
      std::string name = rd.str();
      if (rd.bad) break;
      s.savedPosition = gScript.position;
      if (jumpToScript(name, true) == 0 && slot == 0) gScript.position = gSlots[0].savedPosition;
      resetSpritePositions();
      return kOrdinary;
    }
    case kOpCall2: {
      std::string target = rd.str();
      if (rd.bad) break;
      s.savedPosition = gScript.position;
      std::string name, label;
      splitTarget(target, name, label);
      if (loadScript(name, 1) != 0) {
        reportMissingScript(name);
        gScript.subScriptName.clear();
        return kSaved;
      }
      gSlots[1].name = upperCaseText(name);
      gScript.subScriptName = gSlots[1].name;
      int at = label.empty() ? 0 : findLabel(1, label);
      if (at < 0) {
        reportScriptError(kMsgLabel + label);
        at = 0;  // a missing label starts the sub-script from its beginning
      }
      gSlots[1].savedPosition = (uint32_t)at;
      setSysVar(852, 1);
      return kSaved;
    }
    case kOpEnd: {
      if (sysVar(852) != 0) {
        setSysVar(852, 0);
        gScript.subScriptName.clear();
        return kContinue;
      }
      if (gScript.callDepth == 1 && sysVar(1) == 2) {
        endRecollection();
        return kYield;
      }
      setSaveThumbnailName("");
      if (gScript.callDepth <= 0) {
        reportScriptError(kMsgReturnNest);
        gEngine.gameMode = 0;
        return kHalt;
      }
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
    case kOpStop:
      skipOff();
      return kYield;
    case kOpSelect:
    case kOpClickMap:
    case kOpSwitch:
    case kOpCjmp:
      return runSelection(op, rd, s);

    case kOpBg:
    case kOpBgKeep: {
      int effect = rd.u8();
      std::string name = rd.str();
      if (rd.bad) break;
      if (gEngine.gameMode == 7) {
        setRollBackground(name);
        return kOrdinary;
      }
      showName("", 0);
      if (settingVar(62) != 0 && effect != 0 && sysVar(3) == 0) effect = 4;
      if (op == kOpBg && spritesShown()) applyScriptFlow(clearSprites(0));
      applyScriptFlow(showBackground(name, effect));
      if (effect == 0) return kOrdinary;
      gEngine.scriptYield = 1;
      return kYield;
    }
    case kOpSpr: {
      int effect = rd.u8();
      int n = rd.u8();
      std::string names[6];
      for (int k = 0; k < n; ++k) {
        const std::string& v = rd.str();
        if (k < 6) names[k] = v;
      }
      if (rd.bad) break;
      gScript.lastSpriteLine = line;
      showName("", 0);
      for (int k = 0; k < n && k < 6; ++k) setSpriteSlot(k, names[k]);
      applyScriptFlow(showSprites(effect));
      return kOrdinary;
    }
    case kOpClrs: {
      int effect = rd.u8();
      if (rd.bad) break;
      applyScriptFlow(clearSprites(effect));
      return kOrdinary;
    }
    case kOpCv: {
      std::string name = rd.str();
      if (rd.bad) break;
      if (!skipping()) {
        gScript.voiceStart = platClock();
        playVoice(name);
      }
      rememberVoice(name, line - 1);
      if (sysVar(1) != 0) setPageVoice(name);
      return kOrdinary;
    }
    case kOpSe: {
      std::string name = rd.str();
      if (rd.bad) break;
      if (settingVar(57) != 0 || gEngine.windowActive) playSe(name);
      return kOrdinary;
    }
    case kOpSeLoop: {
      std::string name = rd.str();
      int channel = rd.u8();
      if (rd.bad) break;
      playLoop(name == "0" ? "" : name, channel);
      return kOrdinary;
    }
    case kOpSeOff: {
      int channel = rd.u8();
      if (rd.bad) break;
      stopLoop(channel);
      if (channel > 254) fadeOutSe();
      return kOrdinary;
    }
    case kOpMusic: {
      int n = rd.s16();
      if (rd.bad) break;
      if (n < 0) fadeMusic(-n);
      else playMusic(n);
      return kOrdinary;
    }
    case kOpShake: {
      int kind = rd.u8(), amplitude = rd.s16(), duration = rd.s16();
      if (rd.bad) break;
      startShake(kind, amplitude & 0xFF, duration & 0xFF);
      gEngine.movieState = 1;
      return kOrdinary;
    }
    case kOpWinOpen:
    case kOpWinClose: {
      int time = rd.s16();
      if (rd.bad) break;
      if (op == kOpWinOpen) showWindow(time);
      else hideWindow(time);
      return kYield;
    }
    case kOpSleep: {
      int ms = rd.s16();
      if (rd.bad) break;
      if (sysVar(3) != 0 || (!skipping() && settingVar(62) == 0)) gEngine.waitTimer = ms;
      if (gEngine.gameMode == 7) pauseRoll(ms);
      return kYield;
    }
    case kOpUntil: {
      int mode = rd.u8();
      if (rd.bad) break;
      if (skipping()) return kOrdinary;
      if (mode == 0) {
        if (voicePlaying() || sePlaying()) gEngine.waitState = 5;
        if (backgroundAnimationBusy()) gEngine.waitState = 7;
      } else if (mode == 1) {
        if (voicePlaying()) gEngine.waitState = 3;
      } else if (mode == 2) {
        if (sePlaying()) gEngine.waitState = 4;
      } else if (mode == 3) {
        if (backgroundAnimationBusy()) gEngine.waitState = 7;
      }
      return kYield;
    }
    case kOpGameInit:
      resetGameState();
      anySaveExists();
      return kOrdinary;
    case kOpBring: {
      rd.u8();  // the speed is not used
      int n = rd.u8();
      int values[256];
      for (int k = 0; k < n; ++k) values[k] = rd.u8();
      if (rd.bad) break;
      // BRING counts its zoom in 256ths (value k x 64 + 256, 256 = actual size); a character's zoom
      // is in percent, so 256 becomes 100 and each step of 64 adds 25.
      if (n > 0) {
        setSysVar(52, n);
        for (int k = 0; k < n; ++k) setCharacterZoom(k, (values[k] * 64 + 256) * 100 / 256);
      } else {
        for (int k = 0; k < 5; ++k) setCharacterZoom(k, 100);
      }
      return kOrdinary;
    }
    case kOpTitle: {
      std::string name = rd.str();
      if (rd.bad) break;
      setNameSlot(9, name);
      reloadScreenResources(false);
      return kOrdinary;
    }
    case kOpSaveCtrl: {
      int v = rd.u8();
      if (rd.bad) break;
      gScript.started = 1;
      setSysVar(0, v);
      refreshWindowMenu(0);
      return kOrdinary;
    }
    case kOpMask: {
      int index = -1;
      std::string name = rd.str(&index);
      if (rd.bad) break;
      setScreenMask(index == -1 ? "" : name);
      return kOrdinary;
    }
    case kOpMap: {
      std::string name = rd.str();
      if (rd.bad) break;
      if (gEngine.systemScreen == 1) {
        refreshWindowMenu(0);
        gEngine.systemScreen = 0;
      }
      startBattle(name);
      return kYield;
    }
    case kOpDbgMode:
    case kOpMakeMask:
    case kOpTwSet:
    case kOpViewer:
    case kOpSpecial:
    case kOpTitleMode:
    case kOpLoad:
    case kOpMaintenance: {
      int v = rd.u8();
      if (rd.bad) break;
      switch (op) {
        case kOpMakeMask: makeRulePattern(v); return kOrdinary;
        case kOpTwSet: setSysVar(14, v); return kOrdinary;
        case kOpViewer: openViewer(v); return kYield;
        case kOpSpecial: specialHook(v); return kYield;
        case kOpTitleMode: titleModeCommand(v); return kOrdinary;
        case kOpLoad:
          if (v != 0) loadGame(v);
          else openSaveScreen(1);
          return kYield;
        case kOpMaintenance: return kYield;
        default: return kOrdinary;
      }
    }
    case kOpGameClr:
      setFlagE(999, true);
      saveSystemFile();
      resetToScriptMode();
      reloadScreenResources(false);
      rebuildScene(true);
      return kYield;
    case kOpExitGame:
      saveSystemFile();
      askConfirmation(2);
      return kYield;
    case kOpSetName: {
      std::string name = rd.str();
      int nameSlotNumber = rd.u8();
      if (rd.bad) break;
      openNameEntry(name, nameSlotNumber);
      return kYield;
    }
    case kOpConfig:
      openConfig();
      return kYield;
    case kOpOvr:
    case kOpFace: {
      int effect = rd.u8();
      std::string name = rd.str();
      if (rd.bad) break;
      if (op == kOpOvr) {
        applyScriptFlow(showOverlay(name, effect));
      } else {
        showFace(name, effect);
        if (effect == 0) gEngine.scriptRepeat = 1;
      }
      return kOrdinary;
    }
    case kOpWatch: {
      int v = rd.u8();
      if (v != 254 && v != 255) rd.u16();
      if (rd.bad) break;
      return kOrdinary;
    }
    case kOpObjSet: {
      int index = rd.u8();
      std::string name = rd.str();
      int x = rd.s16(), y = rd.s16();
      rd.u8();  // read and not used
      if (rd.bad) break;
      setObject(index, upperCaseText(name), x, y);
      gEngine.scriptRepeat = 1;
      return kOrdinary;
    }
    case kOpObjDel:
    case kOpDelChar: {
      int index = rd.u8();
      if (rd.bad) break;
      if (op == kOpObjDel) deleteObject(index);
      else applyScriptFlow(removeCharacter(index));
      gEngine.scriptRepeat = 1;
      return kOrdinary;
    }
    case kOpObjMove: {
      int kind = rd.u8(), index = rd.u8();
      int time = rd.s16(), x = rd.s16(), y = rd.s16();
      rd.s16();  // the fourth number is not used
      if (rd.bad) break;
      moveObject(kind, index, time, x, y);
      return kOrdinary;
    }
    case kOpAnim: {
      std::string name = rd.str();
      if (rd.bad) break;
      stopVoice();
      stopSe();
      s.savedPosition = gScript.position;
      playAnimation(name);
      gEngine.scriptYield = 1;
      return kYield;
    }
    case kOpWeb: {
      std::string address = rd.str();
      if (rd.bad) break;
      if (screenMode() == 1) leaveFullScreen();
      if (!address.empty()) platShellOpen(platCp932ToUtf8(address));
      return kYield;
    }
    case kOpVsync:
      gEngine.scriptRepeat = 0;
      gEngine.scriptYield = 1;
      return kYield;
    case kOpObj: {
      int n = rd.u8();
      uint32_t refs[256];
      for (int k = 0; k < n; ++k) refs[k] = (uint32_t)rd.u16();
      if (rd.bad) break;
      if (n == 0) return kOrdinary;
      int v = readOperand(refs[0]);
      for (int k = 1; k < n; ++k) setSysVar(200 + 8 * v + k, readOperand(refs[k]));
      return kOrdinary;
    }
    case kOpScroll: {
      std::string name = rd.str();
      int direction = rd.u8(), speed = rd.u8();
      if (rd.bad) break;
      scrollBackground(name, direction, speed);
      return kOrdinary;
    }
    case kOpRollMode: {
      int on = rd.u8(), a = rd.s16(), b = rd.s16(), c = rd.u8();
      if (rd.bad) break;
      stopVoice();
      if (on != 0) startRoll(a, b, c);
      else endRoll();
      return kOrdinary;
    }
    case kOpGraEntry: {
      std::string name = rd.str();
      if (rd.bad) break;
      reportPictureSeen(name);
      return kOrdinary;
    }
    case kOpGame:
      return kYield;
    case kOpUpdate: {
      int effect = rd.u8();
      if (rd.bad) break;
      startTransition(effect);
      return kYield;
    }
    case kOpInSpr:
    case kOpOutSpr:
    case kOpMovSpr:
    case kOpPosSpr: {
      int index = rd.u8(), a = rd.s16(), b = rd.s16(), c = rd.s16();
      if (rd.bad) break;
      if (op == kOpPosSpr) {
        positionCharacter(index, a, b);
        gEngine.scriptRepeat = 1;
        return kOrdinary;
      }
      slideSprite(op - kOpInSpr, index, a, b, c);
      return kYield;
    }
    case kOpCls:
      clearPage();
      return kYield;
    case kOpMfade: {
      int time = rd.s16();
      std::string name = rd.str();
      if (rd.bad) break;
      if (skipping()) return kOrdinary;
      applyScriptFlow(startRuleFade(name, time));
      return kYield;
    }
    case kOpChar: {
      int index = rd.u8();
      std::string name = rd.str();
      int x = rd.s16(), y = rd.s16();
      if (rd.bad) break;
      placeCharacter(index, name, x, y);
      gEngine.scriptRepeat = 1;
      return kOrdinary;
    }
    case kOpMemClr:
      reloadScreenResources(false);
      rebuildScene(true);
      return kOrdinary;
    case kOpMulti:
    case kOpSaveThmb:
    case kOpSelTree:
    case kOpBgcv: {
      std::string name = rd.str();
      if (rd.bad) break;
      if (op == kOpMulti) playMulti(name);
      else if (op == kOpSaveThmb) setSaveThumbnailName(name);
      else if (op == kOpBgcv) playBgcv(name == "OFF" ? "" : name);
      else {
        openSelectionTree(name);
        return kYield;
      }
      return kOrdinary;
    }
    case kOpChgTw: {
      std::string name = rd.str();
      int values[10];
      for (int& v : values) v = rd.s16();
      if (rd.bad) break;
      setWindowPicture(name);
      static const int kTargets[10] = {184, 185, 186, 187, 188, 189, 194, 195, 182, 183};
      for (int k = 0; k < 10; ++k) setSysVar(kTargets[k], values[k]);
      setWindowMode(2);
      return kOrdinary;
    }
    case kOpTwMode: {
      int mode = rd.u8();
      if (rd.bad) break;
      setWindowMode(mode);
      return kOrdinary;
    }
    case kOpTransSpr: {
      int index = rd.u8(), opacity = rd.u8();
      if (rd.bad) break;
      setCharacterOpacity(index, opacity);
      gEngine.scriptRepeat = 1;
      return kOrdinary;
    }
    case kOpZoomSpr: {
      int index = rd.u8(), zoom = rd.s16();
      rd.s16();  // read and not used
      if (rd.bad) break;
      setCharacterZoom(index, zoom);
      gEngine.scriptRepeat = 1;
      return kOrdinary;
    }
    case kOpDict: {
      int n = rd.s16();
      if (rd.bad) break;
      dictionaryHook(n);
      return kOrdinary;
    }
    case kOpLpseFo: {
      int time = rd.s16(), channel = rd.u8();
      if (rd.bad) break;
      fadeOutLoop(channel, time);
      return kOrdinary;
    }
    case kOpBgZoom: {
      int zoom = rd.s16(), time = rd.s16(), x = rd.s16(), y = rd.s16();
      if (rd.bad) break;
      zoomBackground(zoom, time, x, y);
      if (time == 0) gEngine.scriptRepeat = 1;
      return kOrdinary;
    }
    case kOpLpseFi: {
      std::string name = rd.str();
      int time = rd.s16(), channel = rd.u8();
      if (rd.bad) break;
      fadeInLoop(name, channel, time);
      return kOrdinary;
    }
    case kOpLpseXf: {
      std::string name = rd.str();
      int time = rd.s16();
      if (rd.bad) break;
      crossfadeLoop(name, time);
      return kOrdinary;
    }
    case kOpReadFlag: {
      int mode = rd.u8();
      int32_t first = rd.s32(), last = rd.s32();
      if (rd.bad) break;
      if (first < 0) first = 0;
      if (last >= kReadFlagCount) last = kReadFlagCount - 1;
      for (int32_t n = first; n <= last; ++n) setReadFlag(n, mode != 0);
      saveSystemFileExact();
      return kOrdinary;
    }
    case kOpSeenFlag: {
      int mode = rd.u8();
      std::string a = rd.str(), b = rd.str();
      if (rd.bad) break;
      int first = galleryPictureIndex(a), last = galleryPictureIndex(b);
      if (first >= 0 && last >= first)
        for (int n = first; n <= last && n < kSeenFlagCount; ++n) setSeenFlag(n, mode != 0);
      saveSystemFileExact();
      return kOrdinary;
    }
    case kOpSetSpr: {
      int axis = rd.u8();
      if (axis == 3) {
        if (rd.bad) break;
        resetSpritePositions();
        return kOrdinary;
      }
      int n = rd.u8();
      int values[256];
      for (int k = 0; k < n; ++k) values[k] = rd.s16();
      if (rd.bad) break;
      int base = axis == 0 ? 70 + n * (n - 1) / 2 : axis == 1 ? 55 + n * (n - 1) / 2 : axis == 2 ? 170 : -1;
      for (int k = 0; k < n && base >= 0; ++k)
        if (values[k] != 0x7FFF) setSysVar(base + k, values[k]);
      return kOrdinary;
    }
    case kOpBgAnim: {
      std::string name = rd.str();
      int effect = rd.u8(), loop = rd.u8();
      if (rd.bad) break;
      startBackgroundAnimation(name, loop != 0);
      startTransition(effect);
      return kOrdinary;
    }
    case kOpExitKaiso:
      if (sysVar(1) == 2) {
        endRecollection();
        return kYield;
      }
      return kOrdinary;
    case kOpManpu: {
      std::string name = rd.str();
      int v = rd.u8();
      if (rd.bad) break;
      startManpu(name, v, false);
      return kOrdinary;
    }
    case kOpFlagSet: {
      int kind = rd.u8(), first = rd.u16(), last = rd.u16(), value = rd.s16();
      if (rd.bad) break;
      if (kind == 0 || kind == 1 || value != 0)
        for (int n = first; n <= last; ++n) setKindVariable(kind, n, value);
      if (kind == 0) saveSystemFileExact();
      return kOrdinary;
    }
    case kOpFlagSet2: {
      int kind = rd.u8(), n = rd.u8(), from = rd.u16();
      int values[256];
      for (int k = 0; k < n; ++k) values[k] = rd.s16();
      if (rd.bad) break;
      for (int k = 0; k < n; ++k) setKindVariable(kind, from + k, values[k]);
      if (kind == 0) saveSystemFileExact();
      return kOrdinary;
    }
    case kOpFullOpen:
      openAllEntries();
      saveSystemFileExact();
      return kOrdinary;
    case kOpSync: {
      SyncEvent e;
      e.time = rd.u16();
      e.kind = rd.u8();
      switch (e.kind) {
        case 1: e.name = rd.str(); e.first = rd.s16(); e.second = rd.s16(); break;
        case 2: case 4: e.name = rd.str(); e.first = rd.s16(); break;
        case 3: case 5: e.name = rd.str(); break;
        default: break;
      }
      if (rd.bad) break;
      insertSyncEvent(e);
      return kOrdinary;
    }
    default:
      // NOP, LABEL, SYNTAX_ERROR, XFADE, the reserved and unused opcodes: nothing.
      return kOrdinary;
  }
  return haltAtBadCode(slot, recordAt, "operands do not fit the record");
}

}  // namespace

int stepScript(int requested) {
  if (gEngine.gameMode == 0) return 1;  // halted by a script error
  if (gEngine.objectScriptState != 0) return 1;
  if (gEngine.waitState != 0 && gEngine.gameMode != 7) return 1;
  int s12 = sysVar(12);
  // S12 = 1 waits only for the running presentations below 3 (not for "no movie", which would
  // never end).
  if (s12 == 0 && gEngine.movieState != 0) return 1;
  if (s12 == 1 && gEngine.movieState != 0 && gEngine.movieState < 3) return 1;
  if (windowFading()) return 1;

  int slot = sysVar(852) != 0 ? 1 : requested;
  if (slot < 0 || slot >= kScriptSlotCount) slot = 0;
  ScriptSlot& s = gSlots[slot];
  if (s.codeSize == 0) return 1;  // nothing loaded: nothing to run
  uint32_t at = s.savedPosition;
  setSysVar(802, (int32_t)at);
  if (at >= s.codeSize || s.codeSize - at < kRecordHeaderSize) {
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
  if (gScript.conditionSkip == 1 && op != kOpBlockOpen) {
    gScript.conditionSkip = 0;
    s.savedPosition = end;
    return 0;
  }
  Operands rd{s.code, at + (uint32_t)kRecordHeaderSize, end, s.codeSize, slot};
  StepEnd how = execute(op, rd, slot, s, at);
  switch (how) {
    case kOrdinary:
      gSlots[slot].savedPosition = gScript.position;
      clearJustLoaded();
      return sysVar(10) != 0;
    case kYield:
      gSlots[slot].savedPosition = gScript.position;
      return 1;
    case kContinue:
      gSlots[slot].savedPosition = gScript.position;
      return 0;
    case kSaved: return 0;
    case kHalt:
    default: return 1;
  }
}

int openScript(const std::string& name, int slot) {
  if (loadScript(name, slot) != 0) {
    reportScriptError(kMsgScriptPrefix + name + kMsgScriptSuffix);
    return 1;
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
  setSysVar(26, 0);
  setSysVar(15, 0);
  setSysVar(20, 0);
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
  } else {
    gScript.blockDepth = 0;
    gScript.callDepth = 0;
    gScript.levelBlockDepth[0] = 0;
  }
  mirrorDepths();
  if (openScript(name, 0) != 0) {
    reportMissingScript(name);
    if (isCall) {
      --gScript.callDepth;
      mirrorDepths();
    }
    return 1;
  }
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

bool evaluateConditionText(const std::string& text) {
  std::vector<uint8_t> tokens;
  std::vector<ExpressionIssue> issues;
  compileExpression(text, tokens, &issues);
  for (const ExpressionIssue& issue : issues)
    if (!issue.alias) reportScriptError(variableRangeMessage(issue));
  ScriptSlot& s = gSlots[3];
  if (tokens.size() > kScriptCodeLimit) return false;
  std::memcpy(s.code, tokens.data(), tokens.size());
  s.codeSize = (uint32_t)tokens.size();
  uint32_t at = 0;
  return evaluate(3, at, true);
}

int lookupReadState(int slot) {
  if (slot < 0 || slot >= kScriptSlotCount) slot = 0;
  int base = gScriptLineBase;
  int n = gSlots[slot].currentLine + base;
  int plain = sysVar(30), read = settingVar(54) != 0 ? sysVar(31) : sysVar(30);
  if (gEngine.skipKeyHeld) {
    setSysVar(809, 0);
    if (base >= 0 && readFlag(n)) return read;
    if (base >= 0) setReadFlag(n, true);  // a script without a line base keeps no flags
    return plain;
  }
  if (base < 0) {
    setSysVar(809, 1);
    return plain;
  }
  int before = sysVar(809);
  int colour = plain;
  if (readFlag(n)) {
    colour = read;
    setSysVar(809, 1);
    if (settingVar(65) == 1) {
      gEngine.skipMode = gEngine.skipRequest;
      setSysVar(8, gEngine.skipMode);
    }
  } else {
    setSysVar(809, 0);
    if (settingVar(65) < 2) skipOff();
  }
  if (sysVar(809) != before) refreshSkipIndicator();
  setReadFlag(n, true);
  return colour;
}

void runSyncEvents() {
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
}

void clearCallStack() {
  gScript.callDepth = 0;
  for (CallEntry& e : gScript.callStack) e = CallEntry();
  for (int& d : gScript.levelBlockDepth) d = 0;
  setSysVar(800, 0);
}

bool gameStarted() { return gScript.started != 0; }
int titleMode() { return gScript.titleMode; }
void endFullScreenStill() {}

static int runningSlot() { return sysVar(852) != 0 ? 1 : 0; }
std::string currentScriptName() { return gSlots[runningSlot()].name; }
int currentLine() { return gSlots[runningSlot()].currentLine; }
int currentPosition() { return (int)gSlots[runningSlot()].savedPosition; }

void resetInterpreter() {
  gScript = InterpreterState();
  for (int& k : blockKind) k = -1;
  std::memset(blockEnd, 0, sizeof blockEnd);
  clearAllSlots();
}
