// The archive table reader on arbitrary bytes: it must fail cleanly or give a table whose
// served entries all have a name and lie inside the data (they may share or overlap it), with a
// problem line for each entry left out. The file reader the engine opens its archives with,
// which reads only the header and the table, must agree.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/archive_format.h"

// One scratch file for the whole run, removed at exit.
static std::string scratchFile() {
  static std::string path;
  if (path.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zolt-fuzz-XXXXXX";
    int fd = ::mkstemp(&tmpl[0]);
    if (fd < 0) std::abort();
    ::close(fd);
    path = tmpl;
    std::atexit([] { std::remove(path.c_str()); });
  }
  return path;
}

static bool sameTables(const ArchiveTable& a, const ArchiveTable& b) {
  if (a.entrySize != b.entrySize || a.entries.size() != b.entries.size()) return false;
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const ArchiveEntry &x = a.entries[i], &y = b.entries[i];
    if (x.name != y.name || x.entryKind != y.entryKind || x.lineBase != y.lineBase || x.size != y.size ||
        x.offset != y.offset || x.served != y.served)
      return false;
  }
  return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes((const char*)data, size);
  std::string file = scratchFile();
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
  for (int kind = 0; kind < kArchiveKindCount; ++kind) {
    ArchiveTable table, fromFile;
    std::string error, fileError;
    int status = readArchiveTable(bytes, kind, table, error);
    if (readArchiveTableFile(file, kind, fromFile, fileError) != status) std::abort();
    if (status != 0) {
      if (error.empty() || fileError.empty()) std::abort();
      continue;
    }
    if (!sameTables(table, fromFile)) std::abort();
    std::vector<ArchiveInput> inputs;
    size_t leftOut = 0;
    for (const ArchiveEntry& e : table.entries) {
      if (!e.served) {
        ++leftOut;
        continue;
      }
      if (e.name.empty() || (uint64_t)e.offset + e.size > size) std::abort();
      ArchiveInput in;
      in.name = e.name;
      in.entryKind = e.entryKind;
      in.lineBase = e.lineBase;
      in.data = bytes.substr(e.offset, e.size);
      inputs.push_back(in);
    }
    if (leftOut != table.problems.size()) std::abort();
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
