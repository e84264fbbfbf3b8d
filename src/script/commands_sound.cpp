// Sound commands: voice, effects and their loops, music, and the SYNC list of events timed to the
// current voice.
#include "script/commands.h"

#include "base/engine_state.h"
#include "base/setting_vars.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "text/message.h"

namespace {

// Inserts e into the unfired part of gScript.sync, which stays sorted by time. The scan stops at
// the first time not below e.time, so an event goes in front of unfired ones with the same time:
// 300 added to 100, 300 lands at the second place.
void insertSyncEvent(const SyncEvent& e) {
  followVoiceChanges();
  // A full list drops the event without an error. The test also keeps the shift below inside the
  // array, since it writes at index syncCount.
  if (gScript.syncCount >= kSyncListSize) return;
  // Fired events stay in front, so the unfired ones keep their order after the fired count.
  int at = gScript.syncFired;
  while (at < gScript.syncCount && gScript.sync[at].time < e.time) ++at;
  // Moves from the back, so that no entry is overwritten before it has been copied.
  for (int k = gScript.syncCount; k > at; --k) gScript.sync[k] = gScript.sync[k - 1];
  gScript.sync[at] = e;
  ++gScript.syncCount;
}

}  // namespace

StepEnd cmdCv(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  const int line = s.currentLine;
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  if (!skipping()) {
    gScript.voiceStart = platClock();
    playVoice(name);
  }
  // Outside the skip test, so a voice passed over while skipping is still remembered.
  rememberVoice(name, line - 1);
  if (sysVar(kSysPlayMode) != 0) setPageVoice(name);
  return kOrdinary;
}

StepEnd cmdSe(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  // An effect that falls while the window is inactive is dropped, not played later, unless the
  // setting allows it.
  if (settingVar(kSetSoundInBackground) != 0 || gEngine.windowActive) playSe(name);
  return kOrdinary;
}

StepEnd cmdSeLoop(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  int channel = rd.u8();
  if (rd.bad) return kBadOperands;
  playLoop(name == "0" ? "" : name, channel);
  return kOrdinary;
}

StepEnd cmdSeOff(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int channel = rd.u8();
  if (rd.bad) return kBadOperands;
  stopLoop(channel);
  // The operand is one byte, so this is channel 255 alone; it fades the effects as well as
  // stopping the loop.
  if (channel > 254) fadeOutSe();
  return kOrdinary;
}

StepEnd cmdMusic(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int n = rd.s16();
  if (rd.bad) return kBadOperands;
  // The sign chooses the action: -30 gives fadeMusic(30), while 0 and above go to playMusic.
  if (n < 0) fadeMusic(-n);
  else playMusic(n);
  return kOrdinary;
}

StepEnd cmdLpseFo(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  int time = rd.s16(), channel = rd.u8();
  if (rd.bad) return kBadOperands;
  fadeOutLoop(channel, time);
  return kOrdinary;
}

StepEnd cmdLpseFi(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  int time = rd.s16(), channel = rd.u8();
  if (rd.bad) return kBadOperands;
  fadeInLoop(name, channel, time);
  return kOrdinary;
}

StepEnd cmdLpseXf(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  int time = rd.s16();
  if (rd.bad) return kBadOperands;
  crossfadeLoop(name, time);
  return kOrdinary;
}

StepEnd cmdMulti(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  playMulti(name);
  return kOrdinary;
}

StepEnd cmdBgcv(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  std::string name = rd.str();
  if (rd.bad) return kBadOperands;
  playBgcv(name == "OFF" ? "" : name);
  return kOrdinary;
}

StepEnd cmdSync(int op, Operands& rd, int slot, ScriptSlot& s, uint32_t recordAt) {
  SyncEvent e;
  e.time = rd.u16();
  e.kind = rd.u8();
  // The operands read for each kind must agree with kSyncTails in compiled_format.cpp. Other kinds
  // carry none and are still inserted.
  switch (e.kind) {
    case 1: e.name = rd.str(); e.first = rd.s16(); e.second = rd.s16(); break;
    case 2: case 4: e.name = rd.str(); e.first = rd.s16(); break;
    case 3: case 5: e.name = rd.str(); break;
    default: break;
  }
  if (rd.bad) return kBadOperands;
  insertSyncEvent(e);
  return kOrdinary;
}
