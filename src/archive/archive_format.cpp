/*
 * Builds archives in memory and reads their tables and entries back. An archive is a header, a
 * table of equal-sized entries and then the data; an entry has its name at the front and its
 * numbers at fixed distances from its end, so the name field can differ in width between archives.
 * Readers first parse the table, then pick an index with findArchiveEntry, and
 * readArchiveEntryFile opens the file again for the data. Names go through upperCaseText when
 * written, parsed and looked up, so that they compare alike. A damaged entry is marked as not
 * served and does not fail the whole table.
 */
#include "archive/archive_format.h"
#include "base/text_case.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Indexed by archive kind, as is the alias list below. A new kind needs a string in both, since a
// missing one would be a null pointer compared with a std::string.
static const char* const kKindNames[kArchiveKindCount] = {"script", "graphics", "addition",
                                                         "music", "ogg-music", "movie"};

int archiveTrailerSize(int kind) {
  // Both layouts end in a 4-byte size and a 4-byte offset. The longer one puts a one-byte entry
  // kind and a 4-byte line base before them: 1 + 4 + 4 + 4 = 13.
  return kind == ARCHIVE_SCRIPT || kind == ARCHIVE_ADDITION ? 13 : 8;
}

const char* archiveKindName(int kind) {
  return kind >= 0 && kind < kArchiveKindCount ? kKindNames[kind] : "";
}

int archiveKindByName(const std::string& name) {
  for (int k = 0; k < kArchiveKindCount; ++k)
    if (name == kKindNames[k]) return k;
  static const char* const aliases[kArchiveKindCount] = {"scr", "gra", "apnd", "bgm", "ogm", "anim"};
  for (int k = 0; k < kArchiveKindCount; ++k)
    if (name == aliases[k]) return k;
  return -1;
}

// The fourth header byte is the kind as a digit, so '1' gives 1. The third byte is not examined
// here.
int archiveKindFromHeader(const std::string& bytes) {
  if (bytes.size() < kArchiveHeaderSize || bytes[0] != 'Z' || bytes[1] != 'L') return -1;
  int digit = bytes[3] - '0';
  return digit >= 0 && digit < kArchiveKindCount ? digit : -1;
}

static void put16(std::string& out, size_t at, uint32_t v) {
  out[at] = (char)(v & 0xFF);
  out[at + 1] = (char)((v >> 8) & 0xFF);
}

static void put32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = (char)((v >> (8 * i)) & 0xFF);
}

static uint32_t get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
static uint32_t get32(const uint8_t* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

int writeArchive(int kind, const std::vector<ArchiveInput>& inputs, std::string& out, std::string& error) {
  out.clear();
  if (kind < 0 || kind >= kArchiveKindCount) {
    error = "unknown archive kind";
    return 1;
  }
  // The header keeps the entry count in 16 bits.
  if (inputs.size() > 0xFFFF) {
    error = "too many entries (" + std::to_string(inputs.size()) + "; at most 65535)";
    return 1;
  }
  const int trailer = archiveTrailerSize(kind);
  size_t longest = 0;
  std::vector<std::string> names;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const ArchiveInput& in = inputs[i];
    // Names are zero-terminated in the table, so a zero byte inside one would cut it short when
    // read.
    if (in.name.empty() || in.name.find('\0') != std::string::npos) {
      error = "entry " + std::to_string(i) + ": a name must be non-empty and hold no zero byte";
      return 1;
    }
    if (kind == ARCHIVE_ADDITION && in.entryKind != ENTRY_SCRIPT && in.entryKind != ENTRY_PICTURE &&
        in.entryKind != ENTRY_OGG && in.entryKind != ENTRY_MOVIE) {
      error = "entry " + in.name + ": unknown entry kind " + std::to_string(in.entryKind);
      return 1;
    }
    std::string upper = upperCaseText(in.name);
    // names grows by one on each pass that continues, so names[j] and inputs[j] belong to the same
    // entry.
    for (size_t j = 0; j < names.size(); ++j) {
      // A second entry of the same name would never be found; additions may hold a script and
      // a picture of one name.
      if (names[j] == upper && (kind != ARCHIVE_ADDITION || inputs[j].entryKind == in.entryKind)) {
        error = "entry " + in.name + " is given twice";
        return 1;
      }
    }
    names.push_back(upper);
    longest = std::max(longest, upper.size());
  }
  // One byte is added for the terminator, and the field is at least 16 bytes wide. The entry is
  // then rounded up to a multiple of 4: a script archive whose longest name has 20 bytes needs 21
  // + 13 = 34 and gets 36.
  size_t nameField = std::max<size_t>(longest + 1, 16);
  size_t entrySize = (nameField + trailer + 3) / 4 * 4;
  if (entrySize > 0xFFFF) {
    error = "a name of " + std::to_string(longest) + " bytes is too long for the table";
    return 1;
  }
  uint64_t dataStart = kArchiveHeaderSize + (uint64_t)entrySize * inputs.size();
  uint64_t end = dataStart;
  for (const ArchiveInput& in : inputs) end += in.data.size();
  // Sizes and offsets are stored in 32 bits; the sum is kept in 64 bits so that it cannot wrap
  // before this test.
  if (end > 0xFFFFFFFFull) {
    error = "the archive would be larger than 4 GiB";
    return 1;
  }
  // The zero fill supplies the name terminators, the padding and the fields that some kinds leave
  // unset.
  out.assign((size_t)dataStart, '\0');
  out[0] = 'Z';
  out[1] = 'L';
  out[2] = 'N';
  out[3] = (char)('0' + kind);
  put16(out, 4, (uint32_t)entrySize);
  put16(out, 6, (uint32_t)inputs.size());
  uint64_t offset = dataStart;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const ArchiveInput& in = inputs[i];
    size_t at = kArchiveHeaderSize + i * entrySize;
    std::memcpy(&out[at], names[i].data(), names[i].size());
    // Fields are placed backwards from the end of the entry, as parseTable reads them. In a
    // 32-byte entry the kind is at 19, the line base at 20, the size at 24 and the offset at 28.
    size_t tail = at + entrySize;
    if (kind == ARCHIVE_ADDITION) out[tail - 13] = (char)in.entryKind;
    if (kind == ARCHIVE_SCRIPT || (kind == ARCHIVE_ADDITION && in.entryKind == ENTRY_SCRIPT))
      put32(out, tail - 12, (uint32_t)in.lineBase);
    put32(out, tail - 8, (uint32_t)in.data.size());
    put32(out, tail - 4, (uint32_t)offset);
    offset += in.data.size();
  }
  out.reserve((size_t)end);
  // Data follows in input order without gaps, which the running offsets above rely on.
  for (const ArchiveInput& in : inputs) out += in.data;
  return 0;
}

static std::string headerText(const uint8_t* p) {
  std::string s;
  // Unprintable bytes become question marks, so a foreign header cannot garble the error message.
  for (int i = 0; i < 4; ++i) s += p[i] >= 0x20 && p[i] < 0x7F ? (char)p[i] : '?';
  return s;
}

// Checks the header and table held in p (at least the header; `available` bytes) against a
// file of fileSize bytes.
static int parseTable(const uint8_t* p, uint64_t available, uint64_t fileSize, int kind,
                      ArchiveTable& table, std::string& error) {
  // Cleared first, so a failure leaves a table with no entries from an earlier read.
  table = ArchiveTable();
  table.kind = kind;
  if (kind < 0 || kind >= kArchiveKindCount) {
    error = "unknown archive kind";
    return 1;
  }
  if (fileSize < kArchiveHeaderSize) {
    error = "file too short for an archive header (" + std::to_string(fileSize) + " bytes)";
    return 1;
  }
  // Only these three kinds have their signature checked, and only scripts need the N in the third
  // byte. The other kinds go straight to the table checks.
  if (kind == ARCHIVE_SCRIPT || kind == ARCHIVE_GRAPHICS || kind == ARCHIVE_ADDITION) {
    bool ok = p[0] == 'Z' && p[1] == 'L' && p[3] == '0' + kind && (kind != ARCHIVE_SCRIPT || p[2] == 'N');
    if (!ok) {
      error = std::string(kind == ARCHIVE_ADDITION ? "not an " : "not a ") + archiveKindName(kind) +
              " archive (header \"" + headerText(p) + "\")";
      return 1;
    }
  }
  const int trailer = archiveTrailerSize(kind);
  uint32_t entrySize = get16(p + 4), count = get16(p + 6);
  // Leaves at least one byte for the name and keeps the reads before tail inside the entry. An
  // empty table has no entries to read, so its entry size does not matter.
  if (count > 0 && entrySize < (uint32_t)trailer + 1) {
    error = "entry size " + std::to_string(entrySize) + " leaves no room for a name";
    return 1;
  }
  uint64_t tableEnd = kArchiveHeaderSize + (uint64_t)entrySize * count;
  // available is what p holds, which may be just the table, while fileSize is the whole archive;
  // the table has to fit in both.
  if (tableEnd > fileSize || tableEnd > available) {
    error = "the table of " + std::to_string(count) + " entries of " + std::to_string(entrySize) +
            " bytes runs past the end of the file";
    return 1;
  }
  table.entrySize = (int)entrySize;
  // Bad entries keep their slot, so an index here matches the position in the file's table.
  table.entries.resize(count);
  const size_t nameField = entrySize - trailer;
  // A bad entry is left out on its own; the rest of the archive is served. Entries may share
  // or overlap their data, or point into the table: that is data like any other.
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = p + kArchiveHeaderSize + (size_t)i * entrySize;
    const uint8_t* tail = e + entrySize;
    // The search stops at the end of the name field, so an unterminated name cannot run on into
    // the numbers.
    const void* zero = std::memchr(e, 0, nameField);
    ArchiveEntry& out = table.entries[i];
    std::string where = "entry " + std::to_string(i);
    if (zero) out.name = upperCaseText(std::string((const char*)e, (const char*)zero - (const char*)e));
    // The kind byte is read as signed, so 0xFF becomes -1.
    if (kind == ARCHIVE_ADDITION) out.entryKind = (int8_t)tail[-13];
    if (kind == ARCHIVE_SCRIPT || kind == ARCHIVE_ADDITION) out.lineBase = (int32_t)get32(tail - 12);
    out.size = get32(tail - 8);
    out.offset = get32(tail - 4);
    if (!zero) {
      out.served = false;
      table.problems.push_back(where + ": the name is not terminated within its " + std::to_string(nameField) +
                               " bytes");
      continue;
    }
    if (out.name.empty()) {
      out.served = false;
      table.problems.push_back(where + " has an empty name");
      continue;
    }
    where += " (" + out.name + ")";
    // Added in 64 bits: offset 0xFFFFFFFF plus size 2 would wrap to 1 in 32 bits and pass.
    if ((uint64_t)out.offset + out.size > fileSize) {
      out.served = false;
      table.problems.push_back(where + ": " + std::to_string(out.size) + " bytes at offset " +
                               std::to_string(out.offset) + " run past the end of the file (" +
                               std::to_string(fileSize) + " bytes)");
    }
  }
  return 0;
}

int readArchiveTable(const std::string& bytes, int kind, ArchiveTable& table, std::string& error) {
  if (bytes.size() < kArchiveHeaderSize) {
    table = ArchiveTable();
    error = "file too short for an archive header (" + std::to_string(bytes.size()) + " bytes)";
    return 1;
  }
  return parseTable((const uint8_t*)bytes.data(), bytes.size(), bytes.size(), kind, table, error);
}

static int fileSizeOf(FILE* f, uint64_t* size) {
  if (std::fseek(f, 0, SEEK_END) != 0) return 1;
  long end = std::ftell(f);
  if (end < 0) return 1;
  *size = (uint64_t)end;
  // Goes back to the start, because readArchiveTableFile reads the header straight after this
  // call.
  return std::fseek(f, 0, SEEK_SET) == 0 ? 0 : 1;
}

int readArchiveTableFile(const std::string& utf8Path, int kind, ArchiveTable& table, std::string& error) {
  table = ArchiveTable();
  FILE* f = std::fopen(utf8Path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + utf8Path;
    return 1;
  }
  uint64_t fileSize = 0;
  std::string head(kArchiveHeaderSize, '\0');
  if (fileSizeOf(f, &fileSize) != 0) {
    std::fclose(f);
    error = "cannot read " + utf8Path;
    return 1;
  }
  size_t got = std::fread(&head[0], 1, head.size(), f);
  // Cut to what was really read, so that a short file is caught by the size check further down.
  head.resize(got);
  if (got == kArchiveHeaderSize) {
    // The table size is checked against the file before it is read.
    uint64_t tableEnd = kArchiveHeaderSize + (uint64_t)get16((const uint8_t*)&head[4]) *
                                                 get16((const uint8_t*)&head[6]);
    // A table that claims to pass the end of the file is not read or allocated. head then holds
    // only the header, and parseTable reports the error.
    if (tableEnd <= fileSize) {
      head.resize((size_t)tableEnd);
      got += std::fread(&head[kArchiveHeaderSize], 1, head.size() - kArchiveHeaderSize, f);
      // After a short read, head shrinks to the bytes that arrived, and parseTable refuses the
      // table as incomplete.
      head.resize(got);
    }
  }
  std::fclose(f);
  if (head.size() < kArchiveHeaderSize) {
    error = "file too short for an archive header (" + std::to_string(head.size()) + " bytes)";
    return 1;
  }
  // The real file size goes along with the partial buffer, so entry data is checked against the
  // whole file without being loaded.
  return parseTable((const uint8_t*)head.data(), head.size(), fileSize, kind, table, error);
}

int readArchiveEntryFile(const std::string& utf8Path, const ArchiveEntry& entry, std::string& out,
                         std::string& error) {
  out.clear();
  FILE* f = std::fopen(utf8Path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + utf8Path;
    return 1;
  }
  uint64_t fileSize = 0;
  // The file is opened anew and may have changed since the table was read, so the range is checked
  // again, before out is sized from the entry.
  if (fileSizeOf(f, &fileSize) != 0 || (uint64_t)entry.offset + entry.size > fileSize ||
      std::fseek(f, (long)entry.offset, SEEK_SET) != 0) {
    std::fclose(f);
    error = "entry " + entry.name + " lies outside " + utf8Path;
    return 1;
  }
  out.resize(entry.size);
  // An empty entry skips the read and succeeds with empty data.
  size_t got = entry.size ? std::fread(&out[0], 1, entry.size, f) : 0;
  std::fclose(f);
  if (got != entry.size) {
    out.clear();
    error = "cannot read entry " + entry.name + " of " + utf8Path;
    return 1;
  }
  return 0;
}

int findArchiveEntry(const ArchiveTable& table, const std::string& name, int entryKind) {
  std::string upper = upperCaseText(name);
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const ArchiveEntry& e = table.entries[i];
    // The first served match wins and a negative entryKind accepts any kind. In an addition
    // archive a script and a picture may share a name, so the caller passes the kind to tell them
    // apart.
    if (e.served && e.name == upper && (entryKind < 0 || e.entryKind == entryKind)) return (int)i;
  }
  return -1;
}
