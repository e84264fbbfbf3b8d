// The engine's archive container: a 16-byte header, a table of fixed-size entries (name, then a
// trailer of kind, line base, size and offset counted back from the entry's end) and the data.
// One writer and one reader, shared by the kit and the engine's archive opening.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The archive kinds of the game folder. The first three carry a kind digit that the engine
// checks; music, Ogg music and movie archives are read without any header check.
enum ArchiveKind : int {
  ARCHIVE_SCRIPT = 0,    // "zl_scr.zlt": compiled scripts, with line bases
  ARCHIVE_GRAPHICS = 1,  // "zl_gra.zlt": pictures
  ARCHIVE_ADDITION = 2,  // "zl_apnd%d.zlt": any of the above, with entry kinds and line bases
  ARCHIVE_MUSIC = 3,     // "zl_bgm.zlt": streamed music tracks
  ARCHIVE_OGG_MUSIC = 4, // "zl_ogm.zlt": Ogg music
  ARCHIVE_MOVIE = 5,     // "zl_anim.zlt": movies
};
constexpr int kArchiveKindCount = 6;

// Entry kinds of addition archives.
enum : int {
  ENTRY_SCRIPT = 0,
  ENTRY_PICTURE = 1,
  ENTRY_OGG = 2,
  ENTRY_MOVIE = 7,
};

constexpr int kArchiveHeaderSize = 16;

struct ArchiveEntry {
  std::string name;      // CP932, upper-cased in tables that were read
  int entryKind = 0;     // additions only (signed byte)
  int32_t lineBase = 0;  // scripts and additions; -1 = the script keeps no read flags
  uint32_t size = 0;
  uint32_t offset = 0;   // from the start of the archive file
  bool served = true;    // false: the entry lies outside the file or has no name; lookups pass it by
};

struct ArchiveTable {
  int kind = ARCHIVE_SCRIPT;
  int entrySize = 0;
  std::vector<ArchiveEntry> entries;  // table order
  std::vector<std::string> problems;  // one line per entry that is not served
};

// One entry to be written: its name and its bytes as stored.
struct ArchiveInput {
  std::string name;      // CP932; upper-cased by the writer
  int entryKind = 0;     // additions only
  int32_t lineBase = 0;  // scripts and additions
  std::string data;
};

// Bytes of the trailer after the name field: 13 in script and addition archives, else 8.
int archiveTrailerSize(int kind);
// Short name of a kind ("script", "graphics", "addition", "music", "ogg-music", "movie"); "" if none.
const char* archiveKindName(int kind);
// Kind of a short name or alias ("scr", "gra", "apnd", "bgm", "ogm", "anim" too); -1 when unknown.
int archiveKindByName(const std::string& name);
// Kind told by a header as this writer makes it (the kind digit 0..5 after "ZL"); -1 when not.
int archiveKindFromHeader(const std::string& bytes);

// Builds a whole archive; 0 success, 1 with a message in error (empty or over-long name, a name
// twice (per entry kind in additions), too many entries, data past 4 GiB).
int writeArchive(int kind, const std::vector<ArchiveInput>& inputs, std::string& out, std::string& error);
// Reads and checks the header and the table of an archive held in memory; 0 success, 1 with a
// message (bad header, entry size, table past the end). An entry whose data lies outside the
// file or whose name is unterminated or empty is kept unserved (with a line in problems);
// entries that share or overlap data are served alike.
int readArchiveTable(const std::string& bytes, int kind, ArchiveTable& table, std::string& error);
// As readArchiveTable for a file (UTF-8 disk path), reading only its header and table.
int readArchiveTableFile(const std::string& utf8Path, int kind, ArchiveTable& table, std::string& error);
// Reads the data of one entry from an archive file; 0 success, 1 with a message.
int readArchiveEntryFile(const std::string& utf8Path, const ArchiveEntry& entry, std::string& out,
                         std::string& error);
// Index of the first served entry of that name (case ignored), -1 when absent. kind >= 0 also
// asks for that entry kind (additions).
int findArchiveEntry(const ArchiveTable& table, const std::string& name, int entryKind = -1);
