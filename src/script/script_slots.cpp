/*
 * Holds the four script slots and fills, empties and searches them. A load goes from the archive
 * lookup in loadScript to unpackScript, which parses the image, empties the slot and moves the
 * parsed parts in. The lookups check slot and index themselves and give an empty string, false or
 * -1 for what is not there. Which slot runs is not stored here but read from system variable 852.
 */
#include "script/script_slots.h"

#include <cstring>

#include "archive/archives.h"
#include "archive/resource_lookup.h"
#include "script/text_case.h"
#include "script/variables.h"

ScriptSlot gSlots[kScriptSlotCount];
int gScriptLineBase = -1;

static bool validSlot(int slot) { return slot >= 0 && slot < kScriptSlotCount; }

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
  // clearSlot leaves this base alone, so it is reset here.
  gScriptLineBase = -1;
}

int unpackScript(int slot, const std::string& name, const std::string& image, int lineBase) {
  if (!validSlot(slot)) return 1;
  CompiledScript script;
  std::string error;
  int status = readCompiledScript(image, script, error);
  // Emptied whatever the status, so nothing of the earlier script outlives a bad image.
  clearSlot(slot);
  if (status != 0) return 1;
  ScriptSlot& s = gSlots[slot];
  std::memcpy(s.code, script.code.data(), script.code.size());
  s.codeSize = (uint32_t)script.code.size();
  s.strings = std::move(script.strings);
  s.labelNames = std::move(script.labelNames);
  s.labelCount = (int)script.labelOffsets.size();
  for (int k = 0; k < s.labelCount; ++k) s.labelOffsets[k] = script.labelOffsets[k];
  s.name = upperCaseText(name);
  s.lineBase = lineBase;
  if (slot == 0) gScriptLineBase = lineBase;
  return 0;
}

int loadScript(const std::string& name, int slot) {
  ResourceSource source;
  if (findScript(name, source) != 0) return 1;
  std::string image;
  if (readArchiveEntry(*source.archive, source.index, image) != 0) return 1;
  const ArchiveEntry& entry = source.archive->table.entries[source.index];
  // The slot code reads the image with its own bounds; no slack is needed here.
  return unpackScript(slot, entry.name, image, entry.lineBase) == 0 ? 0 : 1;
}

const std::string& slotString(int slot, int index) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string empty;
  if (!slotStringExists(slot, index)) return empty;
  return gSlots[slot].strings[(size_t)index];
}

bool slotStringExists(int slot, int index) {
  return validSlot(slot) && index >= 0 && (size_t)index < gSlots[slot].strings.size();
}

int runningSlot() { return sysVar(852) != 0 ? 1 : 0; }

int findLabel(int slot, const std::string& name) {
  if (!validSlot(slot)) return -1;
  const ScriptSlot& s = gSlots[slot];
  // Bounded by both lists, as names and offsets are counted apart. When a name occurs twice, the
  // first one wins.
  for (int k = 0; k < s.labelCount && (size_t)k < s.labelNames.size(); ++k)
    if (sameTextIgnoringCase(s.labelNames[(size_t)k], name)) return s.labelOffsets[k];
  return -1;
}
