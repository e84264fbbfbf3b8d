#include "script/script_loading.h"

#include <cstring>

#include "archive/archives.h"
#include "archive/resource_lookup.h"
#include "base/text_case.h"
#include "script/compiled_format.h"

int unpackScript(int slot, const std::string& name, const std::string& image, int lineBase) {
  if (!validSlot(slot)) return 1;
  CompiledScript script;
  std::string error;
  int status = readCompiledScript(image, script, error);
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
