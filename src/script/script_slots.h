// The four script slots: code, strings, labels and saved positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/compiled_format.h"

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

// Unpacks a compiled script image into a slot (0 story, 1 sub-script and definitions, 3 scratch):
// code, code size, strings, label names and offsets. For slot 0 the line base becomes the read-flag
// base of the current script (-1: the script keeps no read flags). 0 success, 1 bad image (the
// slot is then left empty).
int unpackScript(int slot, const std::string& name, const std::string& image, int lineBase);
// Finds the compiled script in the archives and unpacks it into the slot; 0 found and loaded, 1 not found.
int loadScript(const std::string& name, int slot);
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
