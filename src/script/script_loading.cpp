/*
 * Parses compiled script images and moves the result into the script slots. Both entry points read
 * into a local CompiledScript first and then pass it to fillSlot, which replaces everything the
 * slot held. They differ on a bad image: unpackScript empties the slot, while loadScript reports
 * the problem and changes nothing.
 */
#include "script/script_loading.h"

#include <cstring>

#include "archive/archives.h"
#include "archive/resource_lookup.h"
#include "base/text_case.h"
#include "script/compiled_format.h"

namespace {

// Replaces the slot's script with one already read.
void fillSlot(int slot, const std::string& name, CompiledScript& script, int lineBase) {
  // Clearing first zeroes the whole code buffer, so no bytes of a longer earlier script remain
  // past the new end.
  clearSlot(slot);
  ScriptSlot& s = gSlots[slot];
  std::memcpy(s.code, script.code.data(), script.code.size());
  s.codeSize = (uint32_t)script.code.size();
  s.strings = std::move(script.strings);
  s.labelNames = std::move(script.labelNames);
  s.labelCount = (int)script.labelOffsets.size();
  for (int k = 0; k < s.labelCount; ++k) s.labelOffsets[k] = script.labelOffsets[k];
  s.name = upperCaseText(name);
  s.lineBase = lineBase;
  // A script loaded into another slot leaves the read-flag base of slot 0's script in force.
  if (slot == 0) gScriptLineBase = lineBase;
}

}  // namespace

int unpackScript(int slot, const std::string& name, const std::string& image, int lineBase) {
  if (!validSlot(slot)) return 1;
  CompiledScript script;
  std::string error;
  if (readCompiledScript(image, script, error) != 0) {
    clearSlot(slot);
    return 1;
  }
  fillSlot(slot, name, script, lineBase);
  return 0;
}

int loadScript(const std::string& name, int slot, std::string* problem) {
  ResourceSource source;
  if (!validSlot(slot) || findScript(name, source) != 0) return kScriptMissing;
  std::string image, error;
  if (readArchiveEntry(*source.archive, source.index, image) != 0) {
    if (problem) *problem = "its entry cannot be read";
    return kScriptDamaged;
  }
  // Checked before the slot is touched: a damaged entry leaves the running script in place.
  CompiledScript script;
  if (readCompiledScript(image, script, error) != 0) {
    if (problem) *problem = error;
    return kScriptDamaged;
  }
  const ArchiveEntry& entry = source.archive->table.entries[source.index];
  // The slot is named after the archive entry, not after the name that was asked for.
  fillSlot(slot, entry.name, script, entry.lineBase);
  return 0;
}
