// The manpu machine: one instruction at a time, the per-frame passes and the fast-forward.
#include <algorithm>

#include "base/engine_state.h"
#include "graphics/manpu_compiler.h"
#include "graphics/manpu_internal.h"
#include "graphics/transitions.h"
#include "sound/channels.h"

namespace {

// The next value of a table: the position advances and, at the end, goes back to the restart.
int readTable(ManpuTable& t) {
  if (t.length <= 0) return 0;
  if (t.position < 0 || t.position >= t.length) t.position = std::clamp(t.restart, 0, t.length - 1);
  int v = t.values[t.position++];
  if (t.position >= t.length) t.position = std::clamp(t.restart, 0, t.length - 1);
  return v;
}

// A table or register operand byte: 0..9 table, 10..19 register; any other byte reads 0.
int tableOrRegister(ManpuSlot& m, int b) {
  if (b >= 0 && b < 10) return readTable(m.tables[b]);
  if (b >= 10 && b < 20) return m.registers[b - 10];
  return 0;
}

// Registers stay within +-1e9: a relative step repeated for ever never overflows, and a position
// plus the anchor and the screen offset stays an int.
constexpr long long kValueLimit = 1000000000;
int bounded(long long v) { return (int)std::clamp(v, -kValueLimit, kValueLimit); }

int16_t word(const uint8_t* p) { return (int16_t)(uint16_t)(p[0] | p[1] << 8); }

// A sub-picture value as stored: a table, a register, unchanged (keeps current), or a number.
int subPictureValue(ManpuSlot& m, int v, int current) {
  if (v == kMpSubUnchanged) return current;
  if (v >= kMpSubTable && v < kMpSubTable + 10) return readTable(m.tables[v - kMpSubTable]);
  if (v >= kMpSubRegister && v < kMpSubRegister + 10) return m.registers[v - kMpSubRegister];
  if (v > 30000 || v < -30000) return 0;
  return v;
}

// A sub-picture value read from a table or register, bounded like the registers.
int subPictureField(ManpuSlot& m, int v, int current) { return bounded(subPictureValue(m, v, current)); }

// The value of a three-form instruction: absolute, relative to current, or table/register.
// One-byte absolute operands are unsigned, relative ones signed.
int formValue(ManpuSlot& m, int form, const uint8_t* operand, bool wide, int current) {
  if (form == 2) return bounded(tableOrRegister(m, operand[0]));
  int v = wide ? word(operand) : form == 1 ? (int8_t)operand[0] : operand[0];
  return form == 1 ? bounded((long long)current + v) : v;
}

// E: the slot stops, lets the script go, and the chain, if any, starts after one frame.
void endProgram(int slot) {
  ManpuSlot& m = gManpus[slot];
  std::string chain = m.chain;
  stopManpuJitter();
  stopManpu(slot);  // lets the script go when this slot holds it
  if (!chain.empty()) startManpu(chain, slot, false);
  if (m.state == 1) m.wait = 1;
}

}  // namespace

bool runManpuInstruction(int slot) {
  ManpuSlot& m = gManpus[slot];
  if (m.state != 1) return true;
  int length = std::min(m.codeLength, kManpuCodeLimit);
  if (m.pc < 0 || m.pc >= length) {
    endProgram(slot);
    return true;
  }
  int op = m.code[m.pc];
  int size = manpuInstructionSize(op);
  if (size == 0 || m.pc + size > length) {
    // Never compiled so; the machine still never reads past its code.
    endProgram(slot);
    return true;
  }
  const uint8_t* a = &m.code[m.pc + 1];
  m.pc += size;
  // Waits, loops, registers, sounds and yields leave the picture as it is.
  bool drawn = !(op == kMpWait || op == kMpDefaultWait || (op >= kMpLoop1 && op <= kMpLoop2End) ||
                 op == kMpYield || op == kMpSound || op == kMpJitter || (op >= kMpRegister && op <= kMpRegister + 2));
  if (drawn) noteManpuChange();
  auto turn = [](int v) { return v & 0xFF; };
  switch (op) {
    case kMpEnd: endProgram(slot); return true;
    case kMpFrame: case kMpFrame + 1: case kMpFrame + 2:
      m.frame = std::clamp(formValue(m, op - kMpFrame, a, false, m.frame), 0, kManpuFrameLimit);
      m.wait = m.defaultWait;
      return true;
    case kMpX: case kMpX + 1: case kMpX + 2: m.x = formValue(m, op - kMpX, a, true, m.x); return false;
    case kMpY: case kMpY + 1: case kMpY + 2: m.y = formValue(m, op - kMpY, a, true, m.y); return false;
    case kMpOpacity: case kMpOpacity + 1: case kMpOpacity + 2:
      m.opacity = std::clamp(formValue(m, op - kMpOpacity, a, false, m.opacity), 0, 255);
      return false;
    case kMpTurn: case kMpTurn + 1: case kMpTurn + 2:
      m.turn = turn(formValue(m, op - kMpTurn, a, false, m.turn));
      return false;
    case kMpTurnY: case kMpTurnY + 1: case kMpTurnY + 2:
      m.turnY = turn(formValue(m, op - kMpTurnY, a, false, m.turnY));
      return false;
    case kMpTurnX: case kMpTurnX + 1: case kMpTurnX + 2:
      m.turnX = turn(formValue(m, op - kMpTurnX, a, false, m.turnX));
      return false;
    case kMpWait: m.wait = a[0] != 0 ? a[0] : m.defaultWait; return true;
    case kMpDefaultWait: m.defaultWait = a[0]; return false;
    case kMpLoop1:
    case kMpLoop2: {
      int k = op == kMpLoop1 ? 0 : 1;
      m.loopCount[k] = (uint16_t)word(a);
      m.loopStart[k] = m.pc;
      return false;
    }
    case kMpLoop1End:
    case kMpLoop2End: {
      int k = op == kMpLoop1End ? 0 : 1;
      if (m.loopCount[k] == 1) {
        m.loopCount[k] = 0;
        return false;
      }
      m.pc = std::clamp(m.loopStart[k], 0, length - 1);
      if (m.loopCount[k] == 0) return true;  // for ever, a frame a round
      --m.loopCount[k];
      return false;
    }
    case kMpZoom: case kMpZoom + 1: case kMpZoom + 2: m.zoom = formValue(m, op - kMpZoom, a, true, m.zoom); return false;
    case kMpHalt:
      // Only the slot that holds the script lets it go: another manpu halting leaves it held.
      if (m.holds) gEngine.objectScriptState = 0;
      m.holds = false;
      m.state = 2;
      m.wait = 1;
      return true;
    case kMpYield: return true;
    case kMpLayer: m.layer = a[0]; return false;
    case kMpJitter:
      if (a[0] == 0) {
        stopManpuJitter();
        m.jitter = false;
      } else if (a[0] == 1) {
        gShake.kind = 4;  // the background alone, until stopped
        gShake.amplitude = 5;
        gShake.remaining = gShake.total = 0;
        gShake.subStep = 0;
        m.jitter = true;
      }
      return false;
    case kMpSound:
      if (a[0] >= 1 && a[0] <= m.soundCount && !m.sounds[a[0] - 1].empty()) playSe(m.sounds[a[0] - 1]);
      return false;
    case kMpRegister: case kMpRegister + 1: case kMpRegister + 2: {
      if (a[0] >= kManpuRegisterCount) return false;
      int& r = m.registers[a[0]];
      r = formValue(m, op - kMpRegister, a + 1, true, r);
      return false;
    }
    case kMpSubPicture: {
      if (a[0] >= kManpuSubPictureCount) return false;
      ManpuSubPicture& s = m.subs[a[0]];
      int* fields[6] = {&s.frame, &s.x, &s.y, &s.opacity, &s.zoom, &s.turn};
      for (int k = 0; k < 6; ++k) *fields[k] = subPictureField(m, word(a + 1 + 2 * k), *fields[k]);
      return false;
    }
    case kMpDistance: m.distance = word(a); return false;
    default: endProgram(slot); return true;
  }
}

namespace {

void onePass() {
  for (int i = 0; i < kManpuSlotCount; ++i) {
    ManpuSlot& m = gManpus[i];
    if (m.state == 0) continue;
    if (m.wait > 0) {
      --m.wait;
      if (m.wait > 0) continue;
    }
    if (m.state != 1) continue;
    for (int k = 0; k < 10 && m.state == 1; ++k)
      if (runManpuInstruction(i)) break;
  }
}

}  // namespace

void stepManpus() {
  int passes = 1 + std::max(0, (int)gEngine.framesBehind);
  for (int p = 0; p < passes; ++p) onePass();
  loadShownManpuFrames();
}

void fastForwardManpus() {
  for (int k = 0; k < 1000 && gEngine.objectScriptState != 0; ++k) onePass();
  loadShownManpuFrames();
}
