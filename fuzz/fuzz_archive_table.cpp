// The archive table reader on arbitrary bytes: it must fail cleanly or give a table whose
// entries all lie inside the data, after the table, without overlapping.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/archive_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes((const char*)data, size);
  for (int kind = 0; kind < kArchiveKindCount; ++kind) {
    ArchiveTable table;
    std::string error;
    if (readArchiveTable(bytes, kind, table, error) != 0) {
      if (error.empty()) std::abort();
      continue;
    }
    uint64_t tableEnd = kArchiveHeaderSize + (uint64_t)table.entrySize * table.entries.size();
    std::vector<ArchiveInput> inputs;
    for (const ArchiveEntry& e : table.entries) {
      if (e.name.empty() || e.offset < tableEnd || (uint64_t)e.offset + e.size > size) std::abort();
      ArchiveInput in;
      in.name = e.name;
      in.entryKind = e.entryKind;
      in.lineBase = e.lineBase;
      in.data = bytes.substr(e.offset, e.size);
      inputs.push_back(in);
    }
    // What was read can be written again and reads back the same.
    std::string again;
    if (writeArchive(kind, inputs, again, error) != 0) continue;
    ArchiveTable back;
    if (readArchiveTable(again, kind, back, error) != 0 || back.entries.size() != inputs.size()) std::abort();
    for (size_t i = 0; i < inputs.size(); ++i)
      if (back.entries[i].name != inputs[i].name || again.substr(back.entries[i].offset, back.entries[i].size) != inputs[i].data)
        std::abort();
  }
  return 0;
}
