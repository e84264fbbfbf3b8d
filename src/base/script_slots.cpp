/*
 * Holds the four script slots in gSlots and guards access to them by number: a bad slot number
 * changes nothing and reads as empty text or -1, and clearing slots leaves S852, which
 * runningSlot() reads, as it was.
 */
#include "base/script_slots.h"

#include <cstring>

#include "base/system_vars.h"
#include "base/text_case.h"
#include "base/variables.h"

ScriptSlot gSlots[kScriptSlotCount];
int gScriptLineBase = -1;

bool validSlot(int slot) { return slot >= 0 && slot < kScriptSlotCount; }

void clearSlot(int slot) {
  if (!validSlot(slot)) return;
  ScriptSlot& s = gSlots[slot];
  std::memset(s.code, 0, sizeof s.code);
  std::memset(s.labelOffsets, 0, sizeof s.labelOffsets);
  s.codeSize = 0;
  s.strings.clear();
  s.labelNames.clear();
  s.labelCount = 0;
  s.savedPosition = 0;
  s.name.clear();
  s.currentLine = 0;
  s.lineBase = -1;
}

void clearAllSlots() {
  for (int k = 0; k < kScriptSlotCount; ++k) clearSlot(k);
  gScriptLineBase = -1;
}

// The reference points into the slot, so copy the string if clearSlot() may run while it is
// needed.
const std::string& slotString(int slot, int index) {
  static const std::string empty;
  if (!slotStringExists(slot, index)) return empty;
  return gSlots[slot].strings[(size_t)index];
}

bool slotStringExists(int slot, int index) {
  return validSlot(slot) && index >= 0 && (size_t)index < gSlots[slot].strings.size();
}

int runningSlot() { return sysVar(kSysSubScriptRunning) != 0 ? 1 : 0; }

// Labels are tried in order and the first match wins; 0 is a valid offset, so test for -1.
int findLabel(int slot, const std::string& name) {
  if (!validSlot(slot)) return -1;
  const ScriptSlot& s = gSlots[slot];
  for (int k = 0; k < s.labelCount && (size_t)k < s.labelNames.size(); ++k)
    if (sameTextIgnoringCase(s.labelNames[(size_t)k], name)) return s.labelOffsets[k];
  return -1;
}
