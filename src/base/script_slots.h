// The four script slots: code, strings, labels and saved positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/script_limits.h"

constexpr int kScriptSlotCount = 4;

struct ScriptSlot {
  // Padded past the limit so a reader that checks against codeSize never leaves the buffer.
  uint8_t code[kScriptCodeLimit + 16];
  uint32_t codeSize = 0;
  std::vector<std::string> strings;
  std::vector<std::string> labelNames;
  uint16_t labelOffsets[kScriptLabelLimit];
  int labelCount = 0;
  uint32_t savedPosition = 0;
  std::string name;  // upper case
  int currentLine = 0;
  int lineBase = -1;
};

extern ScriptSlot gSlots[kScriptSlotCount];
// Read-flag base of the script in slot 0 (-1: its lines keep no read flags).
extern int gScriptLineBase;

// Whether slot is one of the four.
bool validSlot(int slot);
// String n of a slot; "" when the slot or the index is out of range (-1 is "no text").
const std::string& slotString(int slot, int index);
// Whether string n exists in the slot.
bool slotStringExists(int slot, int index);
// The slot whose script is running: 1 while a CALL2 sub-script runs (S852 set), else 0.
int runningSlot();
// Code offset of the label named (compared without regard to Latin letter case), or -1.
int findLabel(int slot, const std::string& name);
// Empties a slot (no code, no strings, position 0).
void clearSlot(int slot);
// Empties every slot.
void clearAllSlots();
