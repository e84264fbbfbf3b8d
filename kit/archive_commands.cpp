/*
 * Packs, lists and extracts game archives, and tells where the engine's own lookup finds a name.
 * Packing turns arguments and manifest lines into PackItems, these into ArchiveInputs with CP932
 * names and line bases, and then into one block of bytes that is written last. Listing and
 * extracting share their argument parsing and the guess of the archive kind, and extracting
 * collects the entries in memory before it writes. The lookup command changes the platform's game
 * folder and the global gArchives, so it has to close and restore them on its way out. The
 * commands return 0 for success, 1 for a failure and 2 for wrong usage.
 */
#include "archive_commands.h"
#include "base/text_case.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "archive/archives.h"
#include "archive/resource_lookup.h"
#include "output_file.h"
#include "platform/platform.h"

namespace {

// Must differ from every ARCHIVE_ value: the commands branch on it before they hand a kind to the
// archive functions.
constexpr int KIND_ZIP = 100;
// Serves only the warning at the end of kitPack; a larger archive is still written.
constexpr long long kReadFlagLines = 524288;  // the read flags of the save data

// Little-endian: the bytes 34 12 give 0x1234. The casts keep bytes above 0x7F from being
// sign-extended. Callers check the bounds first.
uint32_t get16(const std::string& s, size_t at) { return (uint8_t)s[at] | ((uint8_t)s[at + 1] << 8); }
uint32_t get32(const std::string& s, size_t at) {
  return get16(s, at) | (get16(s, at + 2) << 16);
}

int kindByName(const std::string& name) {
  if (name == "zip") return KIND_ZIP;
  return archiveKindByName(name);
}

std::string baseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the final slash, so a file name can be appended directly: "a/b.txt" gives "a/". A bare
// name gives an empty string, which means the current folder.
std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Only the last extension goes: "a.b.cmp" gives "a.b". A name whose only dot comes first, such as
// ".x", is kept whole, as it would otherwise become empty.
std::string withoutExtension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Nine digits at most, so the atoi in parseCount cannot overflow: 999999999 still fits in an int.
// Signs and blanks are refused too.
bool isDigits(const std::string& s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Leaves *out as it was when the text is not a count.
bool parseCount(const std::string& s, int* out) {
  if (!isDigits(s)) return false;
  *out = std::atoi(s.c_str());
  return true;
}

int entryKindByName(const std::string& s) {
  if (s == "script" || s == "0") return ENTRY_SCRIPT;
  if (s == "picture" || s == "1") return ENTRY_PICTURE;
  if (s == "ogg" || s == "2") return ENTRY_OGG;
  if (s == "movie" || s == "7") return ENTRY_MOVIE;
  return -1;
}

// Blank-separated fields; a field may be quoted with double quotes to hold blanks.
std::vector<std::string> fields(const std::string& line) {
  // A quote counts only at the start of a field, so a name with a blank is written "name=A B" with
  // the quotes around the whole field. In name="A B" the blank would split it in two.
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string f;
    if (line[i] == '"') {
      size_t end = line.find('"', i + 1);
      // An unclosed quote takes the rest of the line.
      if (end == std::string::npos) end = line.size();
      f = line.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') f += line[i++];
    }
    out.push_back(f);
  }
  return out;
}

// Manifest: one file a line, "PATH [name=NAME] [kind=K] [lines=N] [no-read]"; "#" starts a
// comment line; paths are relative to the manifest's folder.
int readManifest(const std::string& path, std::vector<PackItem>& items, std::string& error) {
  std::string text;
  if (readInputFile(path, text) != 0) {
    error = "cannot read manifest " + path;
    return 1;
  }
  // Drops a UTF-8 byte order mark, which would otherwise become part of the first path or hide a
  // "#" on the first line.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::string folder = folderOf(path);
  int lineNo = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank and comment lines are skipped, so the number in an error message
    // matches the line in an editor.
    ++lineNo;
    std::vector<std::string> f = fields(line);
    // The quotes are gone by now, so a quoted "#x" is a comment as well; a file of that name can
    // be given as "./#x".
    if (f.empty() || f[0][0] == '#') continue;
    PackItem item;
    item.path = f[0][0] == '/' ? f[0] : folder + f[0];
    std::string where = path + ":" + std::to_string(lineNo) + ": error: ";
    for (size_t i = 1; i < f.size(); ++i) {
      const std::string& a = f[i];
      if (a.compare(0, 5, "name=") == 0) {
        item.name = a.substr(5);
      } else if (a.compare(0, 5, "kind=") == 0) {
        item.entryKind = entryKindByName(a.substr(5));
        // An unknown kind stops here, because a negative entryKind later means "not given" and
        // would start detection instead.
        if (item.entryKind < 0) {
          error = where + "unknown entry kind \"" + a.substr(5) + "\" (script, picture, ogg, movie)";
          return 1;
        }
      } else if (a.compare(0, 6, "lines=") == 0) {
        if (!parseCount(a.substr(6), &item.lines)) {
          error = where + "bad line count \"" + a.substr(6) + "\"";
          return 1;
        }
      } else if (a == "no-read") {
        item.noRead = true;
      } else {
        error = where + "unknown field \"" + a + "\"";
        return 1;
      }
    }
    items.push_back(item);
  }
  return 0;
}

// Creates the missing levels from the top down: "out/a/" checks "out", then "out/a", then the full
// path. An empty path succeeds without doing anything.
bool makeFolders(const std::string& path) {
  std::string done;
  size_t i = 0;
  while (i <= path.size()) {
    size_t next = path.find('/', i);
    if (next == std::string::npos) next = path.size();
    done = path.substr(0, next);
    i = next + 1;
    // A leading slash gives an empty first piece, which stat could not find.
    if (done.empty()) continue;
    struct stat st;
    // An existing folder is accepted, but a file of that name fails, since nothing can be created
    // below it.
    if (::stat(done.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
    } else if (::mkdir(done.c_str(), 0755) != 0) {
      return false;
    }
  }
  return true;
}

bool isFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "PK" 3 4 starts the first entry of a ZIP; "PK" 5 6 is the end record, which comes first when the
// ZIP has no entries.
bool isZipBytes(const std::string& head) {
  return head.size() >= 4 && head[0] == 'P' && head[1] == 'K' &&
         ((head[2] == 3 && head[3] == 4) || (head[2] == 5 && head[3] == 6));
}

std::string fileHead(const std::string& path) {
  std::string head(16, '\0');
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "";
  // Cut to the bytes really read, so a file shorter than 16 bytes gives a shorter string and the
  // length checks of the callers hold. A file that cannot be opened gives an empty one.
  head.resize(std::fread(&head[0], 1, head.size(), f));
  std::fclose(f);
  return head;
}

// Kind of an archive file: its header, else its name; -1 when neither tells.
int detectArchiveKind(const std::string& path) {
  // The content is asked before the name, so a renamed archive is still recognised.
  std::string head = fileHead(path);
  if (isZipBytes(head)) return KIND_ZIP;
  int kind = archiveKindFromHeader(head);
  if (kind >= 0) return kind;
  std::string name = baseName(path);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c += 32;
  // No prefix here begins another one, so the order of the table does not matter. A digit after
  // the prefix is allowed: "ZL_APND3.ZLT" counts as an addition archive.
  static const struct { const char* prefix; int kind; } prefixes[] = {
      {"zl_scr", ARCHIVE_SCRIPT}, {"zl_gra", ARCHIVE_GRAPHICS}, {"zl_apnd", ARCHIVE_ADDITION},
      {"zl_bgm", ARCHIVE_MUSIC},  {"zl_ogm", ARCHIVE_OGG_MUSIC}, {"zl_anim", ARCHIVE_MOVIE}};
  for (const auto& p : prefixes)
    if (name.compare(0, std::strlen(p.prefix), p.prefix) == 0) return p.kind;
  return -1;
}

// File name extension of an extracted entry, so that packing the files again gives the names.
const char* extractExtension(int archiveKind, int entryKind) {
  // The archive kind settles the extension where all its entries are treated alike; for the other
  // kinds, such as addition archives, the entry's own kind decides. preparePackInputs removes the
  // extension again when the files are packed.
  switch (archiveKind) {
    case ARCHIVE_SCRIPT: return ".cmp";
    case ARCHIVE_GRAPHICS: return ".pic";
    case ARCHIVE_MUSIC: return ".wady";
    case ARCHIVE_OGG_MUSIC: return ".ogg";
    case ARCHIVE_MOVIE: return ".mpg";
    default: break;
  }
  switch (entryKind) {
    case ENTRY_SCRIPT: return ".cmp";
    case ENTRY_PICTURE: return ".pic";
    case ENTRY_OGG: return ".ogg";
    case ENTRY_MOVIE: return ".mpg";
    default: return ".bin";
  }
}

// Returns 2 so that a command can print its usage and leave in one statement.
int usage(const char* text) {
  std::fputs(text, stderr);
  return 2;
}

}  // namespace

// Checks that s is a whole compiled script and works out how many lines it takes up. Returns 1 and
// leaves *lines alone when the bytes do not fit the format, which is why detectEntryKind can use
// it as a test.
int compiledScriptLines(const std::string& s, int* lines) {
  if (s.size() < 16) return 1;
  uint32_t bodySize = get32(s, 0), codeSize = get32(s, 4), labelCount = get16(s, 10);
  uint32_t sourceLines = get16(s, 12);
  // The sum is made in 64 bits so that a huge bodySize cannot wrap round to the real size.
  // codeSize is checked against bodySize before it is used as an index to the last code byte,
  // which must be zero.
  if ((uint64_t)bodySize + 16 != s.size() || codeSize < 1 || codeSize > bodySize || labelCount > 256 ||
      s[16 + codeSize - 1] != 0)
    return 1;
  // Walk the records up to the terminating zero byte.
  uint32_t pos = 0, end = codeSize - 1, records = 0, highest = 0;
  // A record is a 16-bit line number, a length byte and that many bytes, so a length of 5 moves
  // pos on by 8. The walk has to end exactly on the terminating zero.
  while (pos < end) {
    if (end - pos < 3) return 1;
    uint32_t line = get16(s, 16 + pos), length = (uint8_t)s[16 + pos + 2];
    // Comparing what is left, not pos plus length, keeps the unsigned arithmetic from wrapping.
    // The check also keeps pos from passing end.
    if (length == 0 || end - pos - 3 < length) return 1;
    highest = line > highest ? line : highest;
    ++records;
    pos += 3 + length;
  }
  *lines = (int)(records && highest + 1 > sourceLines ? highest + 1 : sourceLines);
  return 0;
}

// Goes from the most telling test to the weakest. Returns -1 when none fits.
int detectEntryKind(const std::string& d) {
  if (d.compare(0, 4, "OggS") == 0) return ENTRY_OGG;
  // MPEG start codes: 00 00 01 BA opens a program stream pack, 00 00 01 B3 a video sequence.
  if (d.size() >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 1 && ((uint8_t)d[3] == 0xBA || (uint8_t)d[3] == 0xB3))
    return ENTRY_MOVIE;
  int lines = 0;
  if (compiledScriptLines(d, &lines) == 0) return ENTRY_SCRIPT;
  // Looks at just one byte and a size that has to fit behind the 16-byte header, so it comes after
  // the stricter script check.
  if (d.size() >= 16 && d[3] == 4 && 16 + (uint64_t)get32(d, 4) <= d.size()) return ENTRY_PICTURE;
  return -1;
}

// Reads the files and gives each script the number of its first line, counted on through the whole
// archive. With firstLine 100 and scripts of 30 and 20 lines the bases are 100 and 130, and
// *nextLine becomes 150. *nextLine is set only on success.
int preparePackInputs(int kind, const std::vector<PackItem>& items, int firstLine,
                      std::vector<ArchiveInput>& inputs, long long* nextLine, std::string& error) {
  inputs.clear();
  long long line = firstLine;
  for (const PackItem& item : items) {
    ArchiveInput in;
    if (readInputFile(item.path, in.data) != 0) {
      error = "cannot read " + item.path;
      return 1;
    }
    std::string name = item.name.empty() ? withoutExtension(baseName(item.path)) : item.name;
    in.name = platUtf8ToCp932(name);
    in.entryKind = 0;
    if (kind == ARCHIVE_ADDITION) {
      // A kind given in the manifest wins over the one detected from the bytes.
      in.entryKind = item.entryKind >= 0 ? item.entryKind : detectEntryKind(in.data);
      if (in.entryKind < 0) {
        error = item.path + ": cannot tell the entry kind; give kind= in a manifest";
        return 1;
      }
    }
    if (kind == ARCHIVE_SCRIPT || (kind == ARCHIVE_ADDITION && in.entryKind == ENTRY_SCRIPT)) {
      int lines = item.lines;
      // A negative count means none was given, so it is taken from the script itself. A given
      // count is used without checking the file.
      if (lines < 0 && compiledScriptLines(in.data, &lines) != 0) {
        error = item.path + ": not a compiled script; give lines= in a manifest";
        return 1;
      }
      // Tested before the cast below, as the base is stored in 32 signed bits. The running total
      // itself is 64 bits wide.
      if (line > INT32_MAX) {
        error = item.path + ": the line count passes 2147483647";
        return 1;
      }
      // A no-read script gets base -1 but still uses up its lines, so marking it does not move the
      // bases of the scripts after it.
      in.lineBase = item.noRead ? -1 : (int32_t)line;
      line += lines;
    }
    inputs.push_back(std::move(in));
  }
  *nextLine = line;
  return 0;
}

// Turns a stored name into a path below the output folder, or returns false and leaves *relative
// alone. "a\.\b//c.pic" becomes "a/b/c.pic"; absolute paths, drive letters, control characters and
// ".." parts are refused.
bool safeRelativePath(const std::string& utf8Name, std::string* relative) {
  std::string n = utf8Name;
  // Done before the checks, or "..\x" would pass as a single harmless part. It relies on UTF-8,
  // where a backslash byte is never part of a longer character; in CP932 it can be.
  for (char& c : n)
    if (c == '\\') c = '/';
  if (n.empty() || n[0] == '/' || (n.size() >= 2 && n[1] == ':')) return false;
  for (unsigned char c : n)
    if (c < 0x20 || c == 0x7F) return false;
  std::string out;
  size_t i = 0;
  while (i <= n.size()) {
    size_t next = n.find('/', i);
    if (next == std::string::npos) next = n.size();
    std::string part = n.substr(i, next - i);
    i = next + 1;
    if (part == "..") return false;
    if (part.empty() || part == ".") continue;
    out += (out.empty() ? "" : "/") + part;
  }
  // Names made only of dots and slashes, such as "./", leave no file name.
  if (out.empty()) return false;
  *relative = out;
  return true;
}

static const char* kPackUsage =
    "usage: zoltkit pack KIND OUT [--first-line N] [--no-read NAME]... FILE|@MANIFEST...\n"
    "KIND: script, graphics, addition, music, ogg-music, movie, zip\n";

int kitPack(int argc, const char* const* argv) {
  if (argc < 3) return usage(kPackUsage);
  int kind = kindByName(argv[1]);
  if (kind < 0) {
    std::fprintf(stderr, "zoltkit: unknown archive kind %s\n", argv[1]);
    return usage(kPackUsage);
  }
  std::string out = argv[2];
  std::vector<PackItem> items;
  std::set<std::string> noRead;
  int firstLine = 0;
  std::string error;
  // Files and manifests are added in the order they are given, which becomes the order of the
  // entries and so of their line bases.
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    // An option without its value does not match here and ends as an unknown option below.
    if (a == "--first-line" && i + 1 < argc) {
      if (!parseCount(argv[++i], &firstLine)) {
        std::fprintf(stderr, "zoltkit: bad --first-line %s\n", argv[i]);
        return 2;
      }
    } else if (a == "--no-read" && i + 1 < argc) {
      // Kept in upper-case CP932 so that it matches entry names whatever their case. The matching
      // waits until all items are known, so the option may stand before or after its file.
      noRead.insert(upperCaseText(platUtf8ToCp932(argv[++i])));
    } else if (a.size() > 1 && a[0] == '@') {
      if (readManifest(a.substr(1), items, error) != 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
      }
    } else if (a.compare(0, 2, "--") == 0) {
      std::fprintf(stderr, "zoltkit: unknown option %s\n", a.c_str());
      return usage(kPackUsage);
    } else {
      PackItem item;
      item.path = a;
      items.push_back(item);
    }
  }

  if (kind == KIND_ZIP) {
    std::vector<PlatZipInput> entries;
    for (const PackItem& item : items) {
      PlatZipInput e;
      if (readInputFile(item.path, e.data) != 0) {
        std::fprintf(stderr, "zoltkit: cannot read %s\n", item.path.c_str());
        return 1;
      }
      // Unlike the other kinds, a ZIP keeps the file's extension in the entry name. Folders are
      // dropped unless name= gives them.
      e.name = platUtf8ToCp932(item.name.empty() ? baseName(item.path) : item.name);
      entries.push_back(std::move(e));
    }
    if (platZipWrite(out, entries, error) != 0) {
      std::fprintf(stderr, "zoltkit: %s: %s\n", out.c_str(), error.c_str());
      return 1;
    }
    std::printf("%s: zip archive, %zu entries\n", out.c_str(), entries.size());
    return 0;
  }

  for (PackItem& item : items) {
    // Must form the name just as preparePackInputs does, or --no-read would miss its entry.
    std::string name = item.name.empty() ? withoutExtension(baseName(item.path)) : item.name;
    // erase returns how many it removed, so it serves as the test for a match. What stays in
    // noRead matched no item and is warned about below.
    if (noRead.erase(upperCaseText(platUtf8ToCp932(name)))) item.noRead = true;
  }
  for (const std::string& n : noRead)
    std::fprintf(stderr, "zoltkit: warning: --no-read %s names no entry\n", platCp932ToUtf8(n).c_str());
  std::vector<ArchiveInput> inputs;
  long long nextLine = 0;
  std::string bytes;
  if (preparePackInputs(kind, items, firstLine, inputs, &nextLine, error) != 0 ||
      writeArchive(kind, inputs, bytes, error) != 0) {
    std::fprintf(stderr, "zoltkit: %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  // Reached only when every input was read and the archive was built, so an earlier error leaves
  // an existing output file as it was.
  if (writeOutputFile(out, bytes, error) != 0) {
    std::fprintf(stderr, "zoltkit: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %s archive, %zu entries", out.c_str(), archiveKindName(kind), inputs.size());
  // This number can be given as --first-line for a further archive, so that the line ranges of the
  // two do not overlap.
  if (kind == ARCHIVE_SCRIPT || kind == ARCHIVE_ADDITION) std::printf(", next line base %lld", nextLine);
  std::printf("\n");
  // nextLine is one past the last line used, so a value equal to the limit still fits. Only a
  // warning: the command succeeds.
  if (nextLine > kReadFlagLines)
    std::fprintf(stderr, "zoltkit: warning: %lld script lines; read flags reach only %lld\n", nextLine,
                 kReadFlagLines);
  return 0;
}

static const char* kListUsage = "usage: zoltkit list ARCHIVE [--kind KIND]\n";

// Parses "ARCHIVE [NAME] [--kind K] [--to DIR]" shared by list and extract.
static int archiveArgs(int argc, const char* const* argv, std::string* path, std::string* name,
                       int* kind, std::string* to, bool allowName) {
  *kind = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--kind" && i + 1 < argc) {
      *kind = kindByName(argv[++i]);
      if (*kind < 0) {
        std::fprintf(stderr, "zoltkit: unknown archive kind %s\n", argv[i]);
        return 1;
      }
    } else if (a == "--to" && i + 1 < argc && to) {
      *to = argv[++i];
    } else if (a.compare(0, 2, "--") == 0) {
      // Also reached by an option that lacks its value, and by --to when the caller passes no
      // place for it, as kitList does.
      std::fprintf(stderr, "zoltkit: unknown option %s\n", a.c_str());
      return 1;
    } else if (path->empty()) {
      *path = a;
    } else if (allowName && name->empty()) {
      *name = a;
    } else {
      // One positional argument too many; the caller answers with its usage text.
      return 1;
    }
  }
  if (path->empty()) return 1;
  // Waits until all arguments are read, since --kind may follow the path. A given kind is taken as
  // it is, without looking at the file.
  if (*kind < 0) *kind = detectArchiveKind(*path);
  if (*kind < 0) {
    std::fprintf(stderr, "zoltkit: %s: cannot tell the archive kind; give --kind\n", path->c_str());
    return 1;
  }
  return 0;
}

int kitList(int argc, const char* const* argv) {
  std::string path, name;
  int kind = -1;
  if (archiveArgs(argc, argv, &path, &name, &kind, nullptr, false) != 0) return usage(kListUsage);
  if (kind == KIND_ZIP) {
    std::vector<std::string> names;
    std::vector<uint64_t> sizes;
    if (platZipList(path, names, &sizes) != 0) {
      std::fprintf(stderr, "zoltkit: %s: not a readable ZIP archive\n", path.c_str());
      return 1;
    }
    std::printf("%s: zip archive, %zu entries\n", path.c_str(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
      std::printf("%5zu  %-32s %10llu\n", i, platCp932ToUtf8(names[i]).c_str(), (unsigned long long)sizes[i]);
    return 0;
  }
  ArchiveTable table;
  std::string error;
  if (readArchiveTableFile(path, kind, table, error) != 0) {
    std::fprintf(stderr, "zoltkit: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  std::printf("%s: %s archive, %zu entries of %d bytes\n", path.c_str(), archiveKindName(kind),
              table.entries.size(), table.entrySize);
  // Only addition archives show an entry kind, and only archives that can hold scripts show line
  // bases.
  bool kinds = kind == ARCHIVE_ADDITION, bases = kind == ARCHIVE_SCRIPT || kind == ARCHIVE_ADDITION;
  std::printf("%5s  %-32s%s%s %10s %10s\n", "#", "name", kinds ? " kind" : "", bases ? "  lineBase" : "", "size",
              "offset");
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const ArchiveEntry& e = table.entries[i];
    std::printf("%5zu  %-32s", i, platCp932ToUtf8(e.name).c_str());
    if (kinds) std::printf(" %4d", e.entryKind);
    if (bases) std::printf(" %9d", e.lineBase);
    // Entries that are not served are listed with a mark, while kitExtract passes over them.
    std::printf(" %10u %10u%s\n", e.size, e.offset, e.served ? "" : "  (not served)");
  }
  // Problems in the table do not change the result here; kitExtract returns 1 for them.
  for (const std::string& p : table.problems) std::fprintf(stderr, "zoltkit: %s: %s\n", path.c_str(), p.c_str());
  return 0;
}

static const char* kExtractUsage = "usage: zoltkit extract ARCHIVE [NAME] [--to DIR] [--kind KIND]\n";

int kitExtract(int argc, const char* const* argv) {
  std::string path, name, to = ".";
  int kind = -1;
  if (archiveArgs(argc, argv, &path, &name, &kind, &to, true) != 0) return usage(kExtractUsage);
  // Stored names are CP932, so the wanted name is converted once and compared in that form. An
  // empty one means every entry.
  std::string wanted = platUtf8ToCp932(name);
  // Each file written: (relative path, bytes) after every name was checked.
  struct Out { std::string relative, data; };
  // Holds all the extracted data in memory until the names have been checked; nothing is written
  // before the archive has been gone through.
  std::vector<Out> outs;
  int status = 0;
  std::string error;
  // Queues one entry for writing. A refused or repeated name sets status to 1, but the remaining
  // entries are still extracted.
  auto take = [&](const std::string& storedUtf8, std::string data) {
    std::string relative;
    if (!safeRelativePath(storedUtf8, &relative)) {
      std::fprintf(stderr, "zoltkit: %s: refusing entry \"%s\": it would leave the output folder\n",
                   path.c_str(), storedUtf8.c_str());
      status = 1;
      return;
    }
    for (const Out& o : outs) {
      // Compared after the path was cleaned up, so "a\b" and "a/b" count as the same file and the
      // second cannot overwrite the first.
      if (o.relative == relative) {
        std::fprintf(stderr, "zoltkit: %s: entry %s appears twice; the first is kept\n", path.c_str(),
                     relative.c_str());
        status = 1;
        return;
      }
    }
    outs.push_back({relative, std::move(data)});
  };

  if (kind == KIND_ZIP) {
    std::vector<std::string> names;
    if (platZipList(path, names, nullptr) != 0) {
      std::fprintf(stderr, "zoltkit: %s: not a readable ZIP archive\n", path.c_str());
      return 1;
    }
    for (const std::string& n : names) {
      std::string utf8 = platCp932ToUtf8(n);
      // Tested on the UTF-8 form, because the last byte of a CP932 character can equal a
      // backslash.
      if (!utf8.empty() && (utf8.back() == '/' || utf8.back() == '\\')) continue;  // a folder entry
      if (!wanted.empty() && !sameTextIgnoringCase(n, wanted)) continue;
      std::string data;
      if (platZipRead(path, n, data) != 0) {
        std::fprintf(stderr, "zoltkit: %s: cannot read entry %s\n", path.c_str(), utf8.c_str());
        status = 1;
        continue;
      }
      take(utf8, std::move(data));
    }
  } else {
    ArchiveTable table;
    if (readArchiveTableFile(path, kind, table, error) != 0) {
      std::fprintf(stderr, "zoltkit: %s: %s\n", path.c_str(), error.c_str());
      return 1;
    }
    for (const std::string& p : table.problems) std::fprintf(stderr, "zoltkit: %s: %s\n", path.c_str(), p.c_str());
    if (!table.problems.empty()) status = 1;
    for (const ArchiveEntry& e : table.entries) {
      if (!e.served) continue;
      if (!wanted.empty() && !sameTextIgnoringCase(e.name, wanted)) continue;
      std::string data;
      if (readArchiveEntryFile(path, e, data, error) != 0) {
        std::fprintf(stderr, "zoltkit: %s\n", error.c_str());
        status = 1;
        continue;
      }
      // The extension is added before take checks the name, so the check for repeats works on the
      // final file name.
      take(platCp932ToUtf8(e.name) + extractExtension(kind, e.entryKind), std::move(data));
    }
  }
  if (!wanted.empty() && outs.empty() && status == 0) {
    std::fprintf(stderr, "zoltkit: %s: no entry named %s\n", path.c_str(), name.c_str());
    return 1;
  }
  for (const Out& o : outs) {
    std::string target = to + "/" + o.relative;
    // The stored name may hold folders of its own, so they are created for each file. One that
    // cannot be written does not stop the others.
    if (!makeFolders(folderOf(target)) || writeOutputFile(target, o.data, error) != 0) {
      std::fprintf(stderr, "zoltkit: cannot write %s\n", target.c_str());
      status = 1;
      continue;
    }
    std::printf("%s\n", target.c_str());
  }
  return status;
}

// ---------------------------------------------------------------------------------------------
// which: the engine's own lookup over a game folder.
// ---------------------------------------------------------------------------------------------

namespace {

// Where the platform serves an engine path from: the entry of the platform ZIP "folder.zlt",
// or the file on disk relative to the game folder.
std::string describePath(const std::string& game, const std::string& enginePath) {
  size_t cut = std::string::npos;
  for (size_t i = 0; i < enginePath.size(); ++i) {
    // Skips the second byte of a two-byte character, which can have the value of a backslash and
    // would cut the path in the middle of a letter.
    if (isSjisLeadByte((unsigned char)enginePath[i])) ++i;
    else if (enginePath[i] == '\\' || enginePath[i] == '/') {
      cut = i;
      break;
    }
  }
  if (cut != std::string::npos) {
    // For "se\bell.wav" this looks for "se.zlt" in the game folder and then for the entry
    // "bell.wav" in it.
    std::string zip = platDiskPath(enginePath.substr(0, cut) + ".zlt");
    std::vector<std::string> names;
    // The .zlt extension does not prove a ZIP, so the first bytes are checked before the file is
    // listed.
    if (isFile(zip) && isZipBytes(fileHead(zip)) && platZipList(zip, names, nullptr) == 0) {
      std::string inner = enginePath.substr(cut + 1);
      for (char& c : inner)
        if (c == '\\') c = '/';
      for (const std::string& n : names)
        if (sameTextIgnoringCase(n, inner)) return baseName(zip) + " (zip) " + platCp932ToUtf8(n);
    }
  }
  std::string disk = platDiskPath(enginePath);
  // Shortens the path only when it lies in the game folder. kitWhich has removed trailing slashes
  // from game, so the prefix has exactly one.
  std::string prefix = game + "/";
  return disk.compare(0, prefix.size(), prefix) == 0 ? disk.substr(prefix.size()) : disk;
}

std::string describe(const std::string& game, const ResourceSource& source) {
  // No archive means the lookup gave an engine path, which may still lead into a ZIP.
  if (!source.archive) return describePath(game, source.path);
  return source.archive->fileName + " entry " + std::to_string(source.index);
}

void noteSkipped(const ArchiveFile& archive) {
  // An archive that was not opened gets no note; only one that was opened and then rejected is
  // worth explaining.
  if (archive.opened && !archive.valid)
    std::fprintf(stderr, "zoltkit: note: %s is skipped: %s\n", archive.fileName.c_str(), archive.problem.c_str());
}

}  // namespace

static const char* kWhichUsage = "usage: zoltkit which GAME_DIR NAME [--kind script|picture|music|movie|voice|se]\n";

int kitWhich(int argc, const char* const* argv) {
  std::string game, nameUtf8, only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--kind" && i + 1 < argc) only = argv[++i];
    else if (game.empty()) game = a;
    else if (nameUtf8.empty()) nameUtf8 = a;
    else return usage(kWhichUsage);
  }
  if (game.empty() || nameUtf8.empty()) return usage(kWhichUsage);
  static const char* const kinds[] = {"script", "picture", "music", "movie", "voice", "se"};
  bool known = only.empty();
  for (const char* k : kinds) known = known || only == k;
  if (!known) return usage(kWhichUsage);
  while (game.size() > 1 && game.back() == '/') game.pop_back();
  struct stat st;
  if (::stat(game.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "zoltkit: %s is not a folder\n", game.c_str());
    return 1;
  }
  std::string name = platUtf8ToCp932(nameUtf8);
  // The game folder is global to the platform. All returns after this point put the old one back;
  // the checks above leave before it changes.
  std::string previousFolder = platGameFolder();
  platSetGameFolder(game);
  int opened = openArchives();
  for (const ArchiveFile* a : {&gArchives.additions[1], &gArchives.additions[2], &gArchives.additions[3],
                               &gArchives.additions[4], &gArchives.additions[5], &gArchives.additions[6],
                               &gArchives.additions[7], &gArchives.additions[8], &gArchives.additions[9]})
    noteSkipped(*a);
  for (const ArchiveFile& a : gArchives.scripts) noteSkipped(a);
  for (const ArchiveFile& a : gArchives.graphics) noteSkipped(a);
  // Tested after the notes, so the reason for a rejected archive is shown before this error.
  if (opened != 0) {
    std::fprintf(stderr, "zoltkit: %s: zl_scr.zlt cannot be opened; the engine does not start\n", game.c_str());
    closeArchives();
    platSetGameFolder(previousFolder);
    return 1;
  }
  int found = 0;
  // Without --kind every kind is tried and each hit printed, so one name can give several lines.
  for (const char* k : kinds) {
    std::string kind = k;
    if (!only.empty() && only != kind) continue;
    // New for each kind, so nothing from an earlier lookup is left in it.
    ResourceSource source;
    bool ok = false;
    if (kind == "script") ok = findScript(name, source) == 0;
    else if (kind == "picture") ok = findPicture(name, source, nullptr) == 0;
    else if (kind == "music") {
      // A track number is the music player's name "M%02d"; Ogg music is looked up by name.
      int number = 0;
      // "7" is looked up as track 7. A name that is not a number is searched for in the music
      // archive. If either finds nothing, the media lookup below gets its turn.
      if (parseCount(name, &number)) ok = findMusicTrack(number, source) == 0;
      else if (int i = findInArchive(gArchives.music, name); i >= 0) {
        source.archive = &gArchives.music;
        source.index = i;
        ok = true;
      }
      ok = ok || findMovie(name, true, source) == 0;
    } else if (kind == "movie") {
      // The addition archives are asked only when the ordinary movie lookup fails.
      ok = findMovie(name, false, source) == 0 || findAdditionMedia(name, 1, source) == 0;
    } else if (kind == "voice") {
      ok = findVoice(name, source) == 0;
    } else {
      ok = findSoundEffect(name, source) == 0;
    }
    if (ok) {
      std::printf("%s: %s\n", k, describe(game, source).c_str());
      ++found;
    }
  }
  // Has to come after the loop, since source.archive points into gArchives while a result is
  // described.
  closeArchives();
  platSetGameFolder(previousFolder);
  if (!found) {
    // Goes to standard output because it is the answer to the question; the return value 1 lets
    // scripts tell it from a hit.
    std::printf("not found\n");
    return 1;
  }
  return 0;
}
