/*
 * Builds the output files of a game folder from a folder of sources, redoing only the work whose
 * inputs changed. A build scans the sources into a list of outputs with their entries, hashes the
 * sources, derives a key for each entry and a signature for each output, and compares these with
 * the manifest of the last build. Outputs that differ are made in a staging folder, with encoded
 * entries taken from a cache named by key, and are then renamed into place. The functions share
 * one Builder and must run in that order, as each relies on fields the one before filled in.
 * Errors go to a common message text and a non-zero status ends the build.
 */
#include "game_builder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>

#include "archive/archive_format.h"
#include "archive_commands.h"
#include "base/field_rules.h"
#include "base/text_case.h"
#include "config_ini.h"
#include "lint.h"
#include "output_file.h"
#include "picture_encoder.h"
#include "platform/platform.h"
#include "script_compiler.h"
#include "wady_encoder.h"
#include "wav_file.h"

namespace {

// Outputs that are not engine archives.
constexpr int OUTPUT_ZIP = 100;
// These values share BuildOutput::kind with the ARCHIVE_* constants, so they must differ from all
// of them. stageOutputs treats any kind other than these two as an engine archive and hands it to
// writeArchive.
constexpr int OUTPUT_CONFIG = 101;

// STORE entries are packed straight from the source folder and never enter the cache. The other
// three go through encodeEntry, and each has its own extension in cacheExtension.
enum Encoding { STORE, ENCODE_SCRIPT, ENCODE_PICTURE, ENCODE_WADY };

// The cache lies inside the game folder, and the staging folder inside the cache, so the renames
// in commit normally stay on one file system. A rename cannot cross from one file system to
// another.
const char* const kCacheFolder = ".zoltkit-cache";
const char* const kManifestName = "manifest";
// Bumped whenever an encoder's output changes, so that older cached results are not reused.
const char* const kManifestHeader = "zoltkit build cache 1";
// Passing this number of script lines gives a warning in stageOutputs; the archive is still
// written.
constexpr long long kReadFlagLines = 524288;
// An input changed this close to the build may change again within the same time stamp.
constexpr int64_t kRacyNs = 2000000000LL;

// ---------------------------------------------------------------------------------------------
// Content hashes: 128 bits in the manner of MurmurHash3, as 32 hex digits.
// ---------------------------------------------------------------------------------------------

uint64_t rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
// Final mixing of one half of the hash. The shifts carry high bits down and the multiplications
// carry low bits up. Each step can be undone, so two different inputs never give the same result
// here.
uint64_t fmix(uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

// The result is always 32 hex digits, which isCacheFileName relies on. It names the cached files
// and is stored in the manifest, so a change to any constant or step makes the existing cache and
// records stop matching.
std::string contentHash(const std::string& s) {
  const uint64_t c1 = 0x87c37b91114253d5ULL, c2 = 0x4cf5ad432745937fULL;
  uint64_t h1 = 0x5A4F4C54ULL, h2 = 0x4B49540AULL;
  const size_t blocks = s.size() / 16;
  for (size_t i = 0; i < blocks; ++i) {
    uint64_t k1, k2;
    std::memcpy(&k1, s.data() + i * 16, 8);
    std::memcpy(&k2, s.data() + i * 16 + 8, 8);
    k1 *= c1; k1 = rotl(k1, 31); k1 *= c2; h1 ^= k1;
    h1 = rotl(h1, 27); h1 += h2; h1 = h1 * 5 + 0x52dce729;
    k2 *= c2; k2 = rotl(k2, 33); k2 *= c1; h2 ^= k2;
    h2 = rotl(h2, 31); h2 += h1; h2 = h2 * 5 + 0x38495ab5;
  }
  // The last 0 to 15 bytes are put together by hand. With 20 bytes there is one block and a rest
  // of 4, which goes into k1; k2 stays 0, and a zero k2 leaves h2 as it was.
  uint64_t k1 = 0, k2 = 0;
  const size_t tail = blocks * 16, rest = s.size() - tail;
  for (size_t i = 0; i < rest; ++i) {
    uint64_t b = (uint8_t)s[tail + i];
    if (i < 8) k1 |= b << (8 * i);
    else k2 |= b << (8 * (i - 8));
  }
  k2 *= c2; k2 = rotl(k2, 33); k2 *= c1; h2 ^= k2;
  k1 *= c1; k1 = rotl(k1, 31); k1 *= c2; h1 ^= k1;
  // The tail is padded with zeros, so a text and the same text with a zero byte added can give
  // equal k1 and k2. Mixing in the length tells them apart.
  h1 ^= s.size();
  h2 ^= s.size();
  h1 += h2; h2 += h1;
  h1 = fmix(h1); h2 = fmix(h2);
  h1 += h2; h2 += h1;
  char hex[33];
  std::snprintf(hex, sizeof hex, "%016llx%016llx", (unsigned long long)h1, (unsigned long long)h2);
  return hex;
}

// A key of several parts; a part can hold any byte, its length keeps the parts apart.
std::string keyOf(const std::vector<std::string>& parts) {
  // A script whose hash is H is joined as "6:script;32:H;". Plain joining would let "ab" + "c" and
  // "a" + "bc" give the same key.
  std::string joined;
  for (const std::string& p : parts) joined += std::to_string(p.size()) + ":" + p + ";";
  return contentHash(joined);
}

// ---------------------------------------------------------------------------------------------
// Files and folders
// ---------------------------------------------------------------------------------------------

int64_t mtimeNs(const struct stat& st) { return (int64_t)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec; }

// Follows links, and returns false for a folder as well as for a missing file. On false, size and
// mtime are left as the caller set them, so callers must not read them unless they gave them a
// value before.
bool statFile(const std::string& path, int64_t* size, int64_t* mtime) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = (int64_t)st.st_size;
  *mtime = mtimeNs(st);
  return true;
}

bool isFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Uses lstat, so a link whose target is gone still counts as existing. commit needs this to remove
// such a link, and buildGame to refuse one in the place of the game folder.
bool pathExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

struct FolderItem {
  std::string name;
  bool folder = false;
};

// The entries of a folder in byte order of their names, without "." names (editor and system
// files); false when it cannot be read.
bool listFolder(const std::string& path, std::vector<FolderItem>& items) {
  items.clear();
  DIR* d = ::opendir(path.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    FolderItem item;
    item.name = e->d_name;
    struct stat st;
    std::string full = path + "/" + item.name;
    if (::stat(full.c_str(), &st) != 0) continue;  // a dangling link
    // Pipes, sockets and devices are left out, since opening one for reading could block the
    // build.
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) continue;
    item.folder = S_ISDIR(st.st_mode);
    items.push_back(item);
  }
  ::closedir(d);
  // readdir gives no fixed order. Sorting makes the messages and the order in which files are met
  // the same on each run.
  std::sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
  return true;
}

// The names are collected and the handle closed before anything is deleted, so the folder is not
// changed while it is being read and the recursion holds no open handles. Failures are ignored;
// what cannot be deleted stays.
void removeFolderTree(const std::string& path) {
  DIR* d = ::opendir(path.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  for (const std::string& n : names) {
    std::string full = path + "/" + n;
    struct stat st;
    // lstat keeps a link to a folder from being followed: the link itself is unlinked and its
    // target is left alone.
    if (::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) removeFolderTree(full);
    else ::unlink(full.c_str());
  }
  ::rmdir(path.c_str());
}

// Changes A to Z alone and ignores the locale, so the bytes of multi-byte UTF-8 characters pass
// through untouched.
std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c += 32;
  return s;
}

// The extension with its dot, in lower case; "" when none.
std::string extensionOf(const std::string& name) {
  // Only the last dot counts: "a.b.PNG" gives ".png". A dot at the very start does not begin an
  // extension, so ".loop" has none.
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? "" : lowerAscii(name.substr(dot));
}

// The counterpart of extensionOf with the same rule for dots, so stem and extension together make
// up the whole name, apart from the extension's case.
std::string stemOf(const std::string& name) {
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// ---------------------------------------------------------------------------------------------
// The build cache manifest
// ---------------------------------------------------------------------------------------------

struct InputRecord {
  // A recorded mtime of 0 means that the hash must not be reused. commit writes it for files
  // changed too close to the build, and hashSources checks for it.
  int64_t size = 0, mtime = 0;
  std::string hash;
};

// The state of an output as the last build left it. An mtime of -1 stands for a file whose state
// could not be read after it was put in place; the next build then normally finds a mismatch and
// writes it again.
struct OutputRecord {
  int64_t size = 0, mtime = 0;
  std::string signature;
};

// The maps keep their keys sorted, so equal content always gives equal manifest text. commit uses
// this to leave an unchanged manifest file alone.
struct Manifest {
  std::map<std::string, InputRecord> inputs;    // by path below the source folder
  std::map<std::string, OutputRecord> outputs;  // by file name in the game folder
};

// Paths may hold any byte but the field and line separators, which are escaped.
std::string escapeField(const std::string& s) {
  // The percent sign is escaped too, otherwise a name that holds "%09" would come back with a tab
  // in it. A name of "a", a tab and "b%" is stored as "a%09b%25".
  std::string out;
  for (char c : s) {
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", (unsigned char)c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

std::string unescapeField(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Two characters must follow the percent sign: in "%09" i is 0 and 2 < 3 holds. A sequence cut
    // off at the end of the text is copied as it stands.
    if (s[i] == '%' && i + 2 < s.size()) {
      out += (char)std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Empty fields are kept, so N tabs always give N + 1 fields, and an empty line gives one empty
// field. readManifest depends on this when it checks for exactly 5.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> f;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return f;
}

bool parseInt64(const std::string& s, int64_t* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  long long x = std::strtoll(s.c_str(), &end, 10);
  // The whole text must have been used: "12x" stops at the x and is refused. The caller's value is
  // written only after this check.
  if (errno != 0 || *end != 0) return false;
  *v = x;
  return true;
}

// An unreadable or foreign manifest reads as empty: everything is then built again.
Manifest readManifest(const std::string& path) {
  Manifest m;
  std::string text;
  if (readInputFile(path, text) != 0) return m;
  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (first) {
      if (line != kManifestHeader) return Manifest();
      first = false;
      continue;
    }
    std::vector<std::string> f = splitTabs(line);
    // A damaged line loses just its own record. The source it described is hashed again, or the
    // output written again, while the other records stay in use.
    if (f.size() != 5) continue;
    int64_t size = 0, mtime = 0;
    if (!parseInt64(f[1], &size) || !parseInt64(f[2], &mtime)) continue;
    if (f[0] == "input") m.inputs[unescapeField(f[4])] = {size, mtime, f[3]};
    else if (f[0] == "output") m.outputs[unescapeField(f[4])] = {size, mtime, f[3]};
  }
  return m;
}

// Writes the five fields in the order readManifest takes them apart: kind of record, size, time,
// hash or signature, name. The two must be changed together. Only the name needs escaping, as the
// others are numbers and hex digits.
std::string manifestText(const Manifest& m) {
  std::string t = std::string(kManifestHeader) + "\n";
  for (const auto& [rel, r] : m.inputs)
    t += "input\t" + std::to_string(r.size) + "\t" + std::to_string(r.mtime) + "\t" + r.hash + "\t" + escapeField(rel) + "\n";
  for (const auto& [file, r] : m.outputs)
    t += "output\t" + std::to_string(r.size) + "\t" + std::to_string(r.mtime) + "\t" + r.signature + "\t" +
         escapeField(file) + "\n";
  return t;
}

// ---------------------------------------------------------------------------------------------
// The build
// ---------------------------------------------------------------------------------------------

struct SourceFile {
  // The path doubles as the key of the manifest's input records, so a renamed file counts as a new
  // one and is hashed again.
  std::string rel;  // UTF-8 path below the source folder, "/" between folders
  // Taken by addSource before the content is read. If the file is changed later during the build,
  // the manifest holds the older time, and the next build sees the difference.
  int64_t size = 0, mtime = 0;
  std::string hash;  // "" until known
};

// Filled in stages: the scan sets the names, source, loop and encoding, applyNoRead sets noRead,
// computeKeys sets key, and stageOutputs or encodeEntry sets dataPath. For an output that is not
// rewritten, dataPath stays empty.
struct BuildEntry {
  std::string name;  // UTF-8 entry name ("\" between folders in ZIP archives)
  std::string sortName;  // CP932, upper-cased: the table order
  int source = -1;   // index into the sources
  int loop = -1;     // music: the NN.loop file, -1 none
  int encoding = STORE;
  bool noRead = false;
  std::string key;       // what the entry's bytes depend on
  std::string dataPath;  // where its bytes are when the archive is written
};

// The entries must be in their final order before computeKeys runs, since the signature covers the
// order as well as the contents.
struct BuildOutput {
  std::string file;  // name in the game folder
  int kind = 0;      // ARCHIVE_*, OUTPUT_ZIP or OUTPUT_CONFIG
  std::vector<BuildEntry> entries;
  std::string signature;
  bool rewrite = false;
  std::string config;  // OUTPUT_CONFIG: the bytes to write
};

// The whole state of one build. messages and result point to objects of buildGame's caller, which
// must outlive the Builder. old is what the last build recorded; commit collects the new records
// separately.
struct Builder {
  std::string src, out, cache, stage;
  std::vector<SourceFile> sources;
  std::vector<BuildOutput> outputs;
  Manifest old;
  std::string* messages = nullptr;
  GameBuildResult* result = nullptr;
  int64_t startNs = 0;
};

// "FILE:LINE: error: message" for a path below the source folder; 1, to return at once.
// "FILE:LINE: error: message", or "FILE: error: message" for the whole file (line 0).
std::string placeOf(const Builder& b, const std::string& rel, int line) {
  return b.src + "/" + rel + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
}

// Always returns 1, so that a caller can report and leave in one statement. encodeEntry ignores
// the value where it lists the diagnostics of a script, so that all of them are reported before it
// stops.
int fail(Builder& b, const std::string& rel, int line, const std::string& message) {
  *b.messages += placeOf(b, rel, line) + "error: " + message + "\n";
  return 1;
}

// Whether a file begins with an Ogg page (read without loading the whole movie).
bool startsWithOggPage(const std::string& path) {
  char head[4] = {};
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  size_t n = std::fread(head, 1, 4, f);
  std::fclose(f);
  return n == 4 && std::memcmp(head, "OggS", 4) == 0;
}

void warn(Builder& b, const std::string& rel, int line, const std::string& message) {
  *b.messages += placeOf(b, rel, line) + "warning: " + message + "\n";
}

std::string sourcePath(const Builder& b, int index) { return b.src + "/" + b.sources[index].rel; }

// Returns an index and not a pointer, because the vector may move its elements as it grows. The
// index is -1 when the path is missing or not a regular file, and nothing is added then.
int addSource(Builder& b, const std::string& rel) {
  SourceFile s;
  s.rel = rel;
  if (!statFile(b.src + "/" + rel, &s.size, &s.mtime)) return -1;
  b.sources.push_back(s);
  return (int)b.sources.size() - 1;
}

// The entry name in CP932; 1 with an error when the file name has characters Shift-JIS lacks.
int entryName(Builder& b, const std::string& rel, const std::string& utf8, std::string* cp932) {
  *cp932 = platUtf8ToCp932(utf8);
  // An extra "?" after the conversion is taken as a character that CP932 lacks. Comparing counts
  // lets a name with a real "?" pass: "a?b" has one before and one after. The byte 0x3F is never
  // the second half of a double-byte character, so it cannot be miscounted.
  if (std::count(cp932->begin(), cp932->end(), '?') != std::count(utf8.begin(), utf8.end(), '?') ||
      cp932->empty())
    return fail(b, rel, 0, "the file name cannot be written in Shift-JIS, as the engine's names are");
  return 0;
}

// Sorts the entries by their table names and refuses two files that give one name.
int sortEntries(Builder& b, BuildOutput& o) {
  // A stable sort leaves entries with equal names in scan order, so the error below names the two
  // files in the same order each time.
  std::stable_sort(o.entries.begin(), o.entries.end(), [](const BuildEntry& x, const BuildEntry& y) {
    return x.sortName < y.sortName;
  });
  // After sorting, equal names are neighbours, so comparing each entry with the one before it
  // finds every clash. "bg hall.png" and "BGHALL.jpg" both become BGHALL and are refused.
  for (size_t i = 1; i < o.entries.size(); ++i) {
    if (o.entries[i].sortName == o.entries[i - 1].sortName)
      return fail(b, b.sources[o.entries[i].source].rel, 0,
                  "this file and " + b.sources[o.entries[i - 1].source].rel + " both become the entry " +
                      platCp932ToUtf8(o.entries[i].sortName) + " of " + o.file +
                      " (names are looked up upper-cased and without blanks); rename one of them");
  }
  return 0;
}

// One folder of sources and the output its files go into.
struct FolderRule {
  const char* folder;
  // isOutputName reads this field as well, so a name listed here is one that commit may delete
  // when the build no longer makes it.
  const char* output;
  int kind;
  const char* extensions;  // "|.ext|.ext|"
  const char* notUsed;     // the warning for a file of another type
  // With true, files in subfolders are taken too and the folder names become part of the entry
  // name. With false, a subfolder gives a warning and is skipped.
  bool recursive;
  bool keepFileName;  // ZIP entries keep the file name; engine archives drop the extension
  int encoding;
};

// The order of the rows is the order in which outputs are scanned, staged and listed in the
// summary. Extensions must be in lower case and have a bar on both sides, since extensionOf lowers
// the file's extension and extensionAllowed looks for it between bars.
const FolderRule kFolderRules[] = {
    {"scripts", "zl_scr.zlt", ARCHIVE_SCRIPT, "|.s|", "not a script (scripts end in .S); not used", false, false,
     ENCODE_SCRIPT},
    {"pictures", "zl_gra.zlt", ARCHIVE_GRAPHICS, "|.png|.jpg|.jpeg|",
     "not a picture type the kit reads (PNG or JPEG); not used", false, false, ENCODE_PICTURE},
    {"movies", "zl_anim.zlt", ARCHIVE_MOVIE, "|.ogv|.mpg|", "not a movie type the kit stores (.ogv or .mpg); not used",
     false, false, STORE},
    {"voices", "zl_cv.zlt", OUTPUT_ZIP, "|.ogg|", "not a voice the kit stores (Ogg Vorbis, .ogg); not used", true, true,
     STORE},
    {"se", "zl_se.zlt", OUTPUT_ZIP, "|.ogg|", "not a sound effect the kit stores (Ogg Vorbis, .ogg); not used", true,
     true, STORE},
    {"sequences", "zl_jpg.zlt", OUTPUT_ZIP, "|.jpg|", "not a sequence frame the kit stores (JPEG, .jpg); not used", false,
     true, STORE},
};

bool extensionAllowed(const char* list, const std::string& ext) {
  // The bars on both sides make the match exact: ".jp" is not found in "|.jpg|", although the
  // letters are there.
  return !ext.empty() && std::strstr(list, ("|" + ext + "|").c_str()) != nullptr;
}

// Collects the files of rel (a folder below the source folder) into the output's entries.
int scanFolder(Builder& b, const FolderRule& rule, const std::string& rel, const std::string& prefix,
               BuildOutput& o) {
  // rel and prefix grow together, one as a path and the other as an entry name. For voices/a/b.ogg
  // the inner call has rel "voices/a" and prefix "a\", which gives the entry "a\b.ogg". At the top
  // level prefix is empty.
  std::vector<FolderItem> items;
  if (!listFolder(b.src + "/" + rel, items)) return fail(b, rel, 0, "cannot read the folder");
  for (const FolderItem& item : items) {
    std::string itemRel = rel + "/" + item.name;
    if (item.folder) {
      if (rule.recursive) {
        if (scanFolder(b, rule, itemRel, prefix + item.name + "\\", o) != 0) return 1;
      } else {
        warn(b, itemRel, 0, std::string("a folder inside ") + rule.folder + "/ is not used");
      }
      continue;
    }
    if (!extensionAllowed(rule.extensions, extensionOf(item.name))) {
      warn(b, itemRel, 0, rule.notUsed);
      continue;
    }
    BuildEntry e;
    // Scripts look names up upper-cased and without blanks ("@BG bg hall" asks for BGHALL).
    e.name = withoutBlanks(prefix + (rule.keepFileName ? item.name : stemOf(item.name)));
    std::string cp932;
    if (entryName(b, itemRel, e.name, &cp932) != 0) return 1;
    // Upper-casing is done on the CP932 form because sortEntries compares these bytes, and they
    // decide the order of the table.
    e.sortName = upperCaseText(cp932);
    e.source = addSource(b, itemRel);
    if (e.source < 0) return fail(b, itemRel, 0, "cannot read the file");
    e.encoding = rule.encoding;
    o.entries.push_back(e);
  }
  return 0;
}

// noread.txt: one script name a line ("#" comment lines), the scripts without read flags.
int applyNoRead(Builder& b, BuildOutput& scripts) {
  std::string text;
  if (readInputFile(b.src + "/noread.txt", text) != 0) return 0;  // optional
  // A UTF-8 byte order mark is dropped, or it would become part of the first line and hide a "#"
  // or spoil the name there.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  int lineNo = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    // The carriage return counts as a blank, so files with Windows line ends work too.
    size_t a = line.find_first_not_of(" \t\r"), z = line.find_last_not_of(" \t\r");
    if (a == std::string::npos || line[a] == '#') continue;
    line = line.substr(a, z - a + 1);
    // A name may be given with or without its extension: "intro.S" and "intro" mean the same
    // script.
    if (extensionOf(line) == ".s") line = stemOf(line);
    std::string wanted = upperCaseText(platUtf8ToCp932(line));
    bool found = false;
    for (BuildEntry& e : scripts.entries) {
      if (e.sortName == wanted) {
        e.noRead = true;
        found = true;
      }
    }
    // A name that matches nothing is a warning and not an error, so an entry left over from a
    // deleted script does not stop the build.
    if (!found) warn(b, "noread.txt", lineNo, "no script named " + line + " in scripts/");
  }
  return 0;
}

// music/: NN.wav (with an optional NN.loop) into zl_bgm.zlt, or NN.ogg into zl_ogm.zlt.
int scanMusic(Builder& b) {
  std::vector<FolderItem> items;
  if (!isFolder(b.src + "/music")) return 0;
  if (!listFolder(b.src + "/music", items)) return fail(b, "music", 0, "cannot read the folder");
  // Both kinds are collected side by side and the choice between them is checked at the end. Loops
  // are also kept aside first, because "01.loop" sorts before "01.wav" and is met before the track
  // it belongs to.
  BuildOutput wady, ogg;
  wady.file = "zl_bgm.zlt";
  wady.kind = ARCHIVE_MUSIC;
  ogg.file = "zl_ogm.zlt";
  ogg.kind = ARCHIVE_OGG_MUSIC;
  std::map<int, std::string> loops;  // track number -> loop file
  std::map<int, int> seen;           // track number -> source of its sound
  for (const FolderItem& item : items) {
    std::string rel = "music/" + item.name;
    if (item.folder) {
      warn(b, rel, 0, "a folder inside music/ is not used");
      continue;
    }
    std::string ext = extensionOf(item.name), stem = stemOf(item.name);
    if (ext != ".wav" && ext != ".ogg" && ext != ".loop") {
      warn(b, rel, 0, "not a music file the kit reads (NN.wav with an optional NN.loop, or NN.ogg); not used");
      continue;
    }
    // The engine asks for "M%02d" and "BGM%02d": the name must be the number written so.
    bool digits = stem.size() >= 2 && stem.size() <= 3 && std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The number is formatted again and compared with the name, which refuses surplus zeros: "007"
    // gives 7, then "07", which differs. "07" and "100" pass, while "7" already fails the length
    // check.
    int number = digits ? std::atoi(stem.c_str()) : -1;
    char formatted[8];
    std::snprintf(formatted, sizeof formatted, "%02d", number);
    if (!digits || stem != formatted)
      return fail(b, rel, 0, "music files are named by their track number, two digits (01" + ext + ")");
    if (ext == ".loop") {
      loops[number] = rel;
      continue;
    }
    // WAV and Ogg tracks share this map, so 01.wav next to 01.ogg is refused here. The check after
    // the loop catches the kinds being mixed under different numbers.
    if (seen.count(number))
      return fail(b, rel, 0, "track " + stem + " is also given by " + b.sources[seen[number]].rel);
    BuildEntry e;
    e.source = addSource(b, rel);
    if (e.source < 0) return fail(b, rel, 0, "cannot read the file");
    seen[number] = e.source;
    // Track 01 becomes "M01" from a WAV file and "BGM01" from an Ogg file.
    e.name = (ext == ".wav" ? "M" : "BGM") + stem;
    e.sortName = e.name;
    e.encoding = ext == ".wav" ? ENCODE_WADY : STORE;
    (ext == ".wav" ? wady : ogg).entries.push_back(e);
  }
  if (!wady.entries.empty() && !ogg.entries.empty())
    return fail(b, b.sources[ogg.entries[0].source].rel, 0,
                "music/ holds WAV and Ogg tracks; the engine plays only one kind (zl_ogm.zlt wins over zl_bgm.zlt)");
  for (const auto& [number, rel] : loops) {
    BuildEntry* track = nullptr;
    char name[8];
    std::snprintf(name, sizeof name, "M%02d", number);
    for (BuildEntry& e : wady.entries)
      if (e.name == name) track = &e;
    if (!track) {
      warn(b, rel, 0, "no WAV track of this number; not used");
      continue;
    }
    // The loop file becomes a source of its own, so its hash goes into the track's key and a
    // changed loop leads to a new encoding.
    track->loop = addSource(b, rel);
    if (track->loop < 0) return fail(b, rel, 0, "cannot read the file");
  }
  // Track numbers of equal width sort as their names; "M100" after "M99" by number.
  auto byNumber = [](const BuildEntry& x, const BuildEntry& y) {
    return x.name.size() != y.name.size() ? x.name.size() < y.name.size() : x.name < y.name;
  };
  for (BuildOutput* o : {&wady, &ogg}) {
    // An empty output is not added. If an earlier build made that archive, commit finds it missing
    // from the new list and removes it.
    if (o->entries.empty()) continue;
    std::sort(o->entries.begin(), o->entries.end(), byNumber);
    b.outputs.push_back(*o);
  }
  return 0;
}

// Decides which outputs exist and what goes into them, without reading file contents other than
// noread.txt. The order of steps fixes the order of the outputs: configuration first, then the
// folder rules with music after pictures.
int scanSources(Builder& b) {
  static const char* const known[] = {"game.ini", "noread.txt", "scripts", "pictures", "music",
                                      "movies",   "voices",     "se",      "sequences"};
  std::vector<FolderItem> top;
  if (!listFolder(b.src, top)) {
    *b.messages += b.src + ": error: cannot read the source folder\n";
    return 1;
  }
  for (const FolderItem& item : top) {
    bool isKnown = false;
    for (const char* k : known) isKnown = isKnown || item.name == k;
    if (!isKnown) warn(b, item.name, 0, "not part of a game source folder (see docs/game-source.md); not used");
  }

  BuildOutput config;
  config.file = "_CONFIG.ZLT";
  config.kind = OUTPUT_CONFIG;
  // The configuration gets an entry as well, so that game.ini is hashed and compared like any
  // other source. Its encoding stays STORE, but stageOutputs handles this kind before it looks at
  // encodings.
  BuildEntry ini;
  ini.name = "game.ini";
  ini.source = addSource(b, "game.ini");
  if (ini.source < 0) return fail(b, "game.ini", 0, "missing: the game configuration (see docs/game-source.md)");
  config.entries.push_back(ini);
  b.outputs.push_back(config);

  for (const FolderRule& rule : kFolderRules) {
    BuildOutput o;
    o.file = rule.output;
    o.kind = rule.kind;
    if (isFolder(b.src + "/" + rule.folder) && scanFolder(b, rule, rule.folder, "", o) != 0) return 1;
    if (sortEntries(b, o) != 0) return 1;
    if (rule.kind == ARCHIVE_SCRIPT) {
      bool hasStart = false;
      // sortName is already upper-cased, so _start.S, _START.s and other spellings all satisfy
      // this.
      for (const BuildEntry& e : o.entries) hasStart = hasStart || e.sortName == "_START";
      if (o.entries.empty())
        return fail(b, "scripts", 0, "no scripts (.S files); a game needs at least scripts/_start.S, the script the engine starts with");
      if (!hasStart) return fail(b, "scripts/_start.S", 0, "missing: the engine starts the game with the script _start");
      if (applyNoRead(b, o) != 0) return 1;
    }
    if (!o.entries.empty()) b.outputs.push_back(o);
    // Music has no row in the rules, because its two outputs and loop files need their own scan.
    // Hooking it to the graphics row places it between pictures and movies.
    if (rule.kind == ARCHIVE_GRAPHICS && scanMusic(b) != 0) return 1;
  }
  return 0;
}

// Content hashes of every source: from the manifest when size and time are as recorded.
int hashSources(Builder& b) {
  // On return each source has a hash, which computeKeys needs. An unchanged source folder is
  // mostly settled here by size and time, without opening the files.
  for (SourceFile& s : b.sources) {
    auto it = b.old.inputs.find(s.rel);
    if (it != b.old.inputs.end() && it->second.mtime != 0 && it->second.size == s.size &&
        it->second.mtime == s.mtime && !it->second.hash.empty()) {
      s.hash = it->second.hash;
      continue;
    }
    std::string data;
    if (readInputFile(b.src + "/" + s.rel, data) != 0) return fail(b, s.rel, 0, "cannot read the file");
    s.hash = contentHash(data);
  }
  return 0;
}

// The extensions must agree with isCacheFileName: a result with an extension unknown there would
// neither be moved into the cache nor cleaned out of it.
const char* cacheExtension(int encoding) {
  switch (encoding) {
    case ENCODE_SCRIPT: return ".cmp";
    case ENCODE_PICTURE: return ".pic";
    case ENCODE_WADY: return ".wady";
    default: return "";
  }
}

// An entry's key says what its bytes are made from, and an output's signature what the whole file
// is made from. Since names are not part of the key, a renamed picture keeps its cached encoding
// while its archive is written again.
void computeKeys(Builder& b) {
  for (BuildOutput& o : b.outputs) {
    std::string sig = std::string(kManifestHeader) + "\n" + o.file + "\n" + std::to_string(o.kind) + "\n";
    for (BuildEntry& e : o.entries) {
      const std::string& h = b.sources[e.source].hash;
      switch (e.encoding) {
        // The leading word keeps the encoders apart, so the same bytes used as a script and as a
        // picture do not share a key.
        case ENCODE_SCRIPT: e.key = keyOf({"script", h}); break;
        case ENCODE_PICTURE: e.key = keyOf({"picture", h}); break;
        // A track without a loop has an empty third part, so adding or removing the NN.loop file
        // changes the key.
        case ENCODE_WADY: e.key = keyOf({"wady", h, e.loop >= 0 ? b.sources[e.loop].hash : ""}); break;
        default: e.key = h; break;
      }
      // The read flag is in the signature but not in the key: a change to noread.txt rewrites the
      // script archive without compiling a script again.
      sig += e.name + "\t" + (e.noRead ? "no-read" : "-") + "\t" + e.key + "\n";
    }
    o.signature = contentHash(sig);
    auto it = b.old.outputs.find(o.file);
    int64_t size = 0, mtime = 0;
    // An output also counts as changed when the file itself was deleted or altered since the last
    // build. intact being true implies that it points to a record, which makes the use of it in
    // the next statement valid.
    bool intact = statFile(b.out + "/" + o.file, &size, &mtime) && it != b.old.outputs.end() &&
                  it->second.size == size && it->second.mtime == mtime;
    o.rewrite = !intact || it->second.signature != o.signature;
  }
}

// "START END" in sample frames on the first line that is not empty or a "#" comment.
int readLoop(Builder& b, int source, size_t frames, size_t* start, size_t* end) {
  // frames is the length of the track, known only after the WAV file is parsed, so loops are
  // checked during encoding and not during the scan. On success start and end satisfy start < end
  // <= frames, and lines after the first pair are not looked at.
  std::string text;
  const std::string& rel = b.sources[source].rel;
  if (readInputFile(sourcePath(b, source), text) != 0) return fail(b, rel, 0, "cannot read the file");
  int lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) eol = text.size();
    std::string line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNo;
    size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string::npos || line[a] == '#') continue;
    unsigned long long s = 0, e = 0;
    char extra = 0;
    // The third item catches text after the numbers: "100 200 x" gives 3 and is refused, "100"
    // gives 1. The search for "-" is needed because %llu accepts "-5" and turns it into a huge
    // number.
    if (std::sscanf(line.c_str(), " %llu %llu %c", &s, &e, &extra) != 2 || line.find('-') != std::string::npos)
      return fail(b, rel, lineNo, "a loop is two frame numbers START END");
    // END may equal the length: with 1000 frames "0 1000" is accepted, "0 1001" and "500 500" are
    // not.
    if (s >= e || e > frames)
      return fail(b, rel, lineNo,
                  "the loop must satisfy START < END <= " + std::to_string(frames) + " (the frames of the track)");
    *start = (size_t)s;
    *end = (size_t)e;
    return 0;
  }
  return fail(b, rel, 0, "empty; a loop is two frame numbers START END");
}

// Makes the entry's bytes into the staging folder; 1 at an error in its source.
int encodeEntry(Builder& b, BuildEntry& e) {
  // Called for entries with no result in the cache, so the counters in result show the work really
  // done and not the number of entries.
  const std::string& rel = b.sources[e.source].rel;
  std::string data, encoded, why;
  if (readInputFile(sourcePath(b, e.source), data) != 0) return fail(b, rel, 0, "cannot read the file");
  if (e.encoding == ENCODE_SCRIPT) {
    ScriptCompileOutput compiled;
    int status = compileScriptSource(data, compiled);
    // Diagnostics are passed on whether or not the compilation succeeded, so warnings of a good
    // script are shown too. Their text is CP932 and the messages are UTF-8.
    for (const CompileDiagnostic& d : compiled.diagnostics) {
      if (d.isError) fail(b, rel, d.line, platCp932ToUtf8(d.message));
      else warn(b, rel, d.line, platCp932ToUtf8(d.message));
    }
    if (status != 0) return 1;
    encoded = compiled.bytes;
    ++b.result->compiledScripts;
  } else if (e.encoding == ENCODE_PICTURE) {
    int picture = platPictureLoadMemory(data.data(), data.size());
    int width = 0, height = 0;
    if (picture < 0 || platPictureSize(picture, &width, &height) != 0) {
      platPictureFree(picture);
      return fail(b, rel, 0, "not a readable PNG or JPEG picture");
    }
    std::vector<uint8_t> out;
    // The encoder reads the pixels straight from the picture, so it must be freed after this call
    // and not before. From here on both outcomes pass the one call that frees it.
    int failed = encodePicture(platPicturePixels(picture), width, height, &out);
    platPictureFree(picture);
    if (failed)
      return fail(b, rel, 0, "the picture cannot be encoded (" + std::to_string(width) + "x" + std::to_string(height) +
                                 "; at most 16384 pixels a side)");
    encoded.assign(out.begin(), out.end());
    ++b.result->encodedPictures;
  } else if (e.encoding == ENCODE_WADY) {
    WavSound sound;
    if (parseWav((const uint8_t*)data.data(), data.size(), &sound, &why) != 0) return fail(b, rel, 0, why);
    size_t loopStart = 0, loopEnd = 0;
    // The samples of all channels lie in one array: 2000 samples in 2 channels are 1000 frames.
    // The test avoids a division by zero when there are no channels.
    size_t frames = sound.channels > 0 ? sound.samples.size() / sound.channels : 0;
    // Without a loop file both positions stay 0, a pair readLoop never returns, since it requires
    // START < END.
    if (e.loop >= 0 && readLoop(b, e.loop, frames, &loopStart, &loopEnd) != 0) return 1;
    std::vector<uint8_t> out;
    WadyEncodeResult r;
    if (encodeWady(sound, loopStart, loopEnd, &out, &r, &why) != 0) return fail(b, rel, 0, why);
    encoded.assign(out.begin(), out.end());
    ++b.result->encodedTracks;
  }
  // The result goes into the staging folder and not into the cache, so a build that fails later
  // leaves the cache without it. dataPath points to the staged file, from which the archive is
  // packed before commit moves it.
  e.dataPath = b.stage + "/" + e.key + cacheExtension(e.encoding);
  if (writeOutputFile(e.dataPath, encoded, why) != 0) return fail(b, rel, 0, why);
  return 0;
}

// For problems with a file in the game folder, where fail and its source path would point to the
// wrong place. It returns 1 for the same reason.
int reportOutputError(Builder& b, const BuildOutput& o, const std::string& message) {
  *b.messages += b.out + "/" + o.file + ": error: " + message + "\n";
  return 1;
}

// Writes every output that changed into the staging folder.
int stageOutputs(Builder& b) {
  for (BuildOutput& o : b.outputs) {
    // An output whose signature and file are unchanged is skipped whole: none of its entries is
    // looked up, encoded or read.
    if (!o.rewrite) continue;
    std::string staged = b.stage + "/" + o.file, error;
    if (o.kind == OUTPUT_CONFIG) {
      std::string ini, messages;
      const SourceFile& s = b.sources[o.entries[0].source];
      if (readInputFile(b.src + "/" + s.rel, ini) != 0) return fail(b, s.rel, 0, "cannot read the file");
      int status = buildConfigFromIni(ini, b.src + "/" + s.rel, o.config, messages);
      *b.messages += messages;
      if (status != 0) return 1;
      if (writeOutputFile(staged, o.config, error) != 0) return reportOutputError(b, o, error);
      continue;
    }
    for (BuildEntry& e : o.entries) {
      if (e.encoding == STORE) {
        e.dataPath = sourcePath(b, e.source);
        // The engine plays Ogg Theora movies only, whatever their name.
        if (o.file == "zl_anim.zlt" && !startsWithOggPage(e.dataPath))
          warn(b, b.sources[e.source].rel, 0, "not an Ogg Theora movie; the engine will not play it");
      } else {
        e.dataPath = b.cache + "/" + e.key + cacheExtension(e.encoding);
        int64_t size, mtime;
        // Finding the file is enough, because its name is the hash of everything it was made from.
        // Nothing inside it is compared.
        if (!statFile(e.dataPath, &size, &mtime) && encodeEntry(b, e) != 0) return 1;
      }
    }
    // All files of a ZIP output are held in memory together until it is written, so voices and
    // sequences need about as much memory as their files take.
    if (o.kind == OUTPUT_ZIP) {
      std::vector<PlatZipInput> entries;
      for (const BuildEntry& e : o.entries) {
        PlatZipInput z;
        z.name = platUtf8ToCp932(e.name);
        if (readInputFile(e.dataPath, z.data) != 0) return fail(b, b.sources[e.source].rel, 0, "cannot read the file");
        entries.push_back(std::move(z));
      }
      if (platZipWrite(staged, entries, error) != 0) return reportOutputError(b, o, error);
      continue;
    }
    std::vector<PackItem> items;
    for (const BuildEntry& e : o.entries) {
      PackItem item;
      item.path = e.dataPath;
      item.name = e.name;
      item.noRead = e.noRead;
      items.push_back(item);
    }
    std::vector<ArchiveInput> inputs;
    long long nextLine = 0;
    std::string bytes;
    // The three steps run in order and stop at the first that fails, so error holds that step's
    // message when it is reported.
    if (preparePackInputs(o.kind, items, 0, inputs, &nextLine, error) != 0 ||
        writeArchive(o.kind, inputs, bytes, error) != 0 || writeOutputFile(staged, bytes, error) != 0)
      return reportOutputError(b, o, error);
    if (o.kind == ARCHIVE_SCRIPT && nextLine > kReadFlagLines)
      *b.messages += b.out + "/" + o.file + ": warning: " + std::to_string(nextLine) +
                     " script lines; the read flags reach only " + std::to_string(kReadFlagLines) + "\n";
  }
  return 0;
}

// The three names written out are the outputs that have no row in kFolderRules. An output missing
// from both places would stay in the game folder after its sources are gone.
bool isOutputName(const std::string& file) {
  if (file == "_CONFIG.ZLT" || file == "zl_bgm.zlt" || file == "zl_ogm.zlt") return true;
  for (const FolderRule& rule : kFolderRules)
    if (file == rule.output) return true;
  return false;
}

bool isCacheFileName(const std::string& n) {
  size_t dot = n.find('.');
  // The dot must come right after 32 hex digits, the length contentHash gives. The manifest, the
  // staging folders and the staged archives therefore never match.
  if (dot != 32) return false;
  for (size_t i = 0; i < 32; ++i)
    if (!std::isxdigit((unsigned char)n[i])) return false;
  std::string ext = n.substr(dot);
  return ext == ".cmp" || ext == ".pic" || ext == ".wady";
}

// Moves the staged results into place; the manifest goes last, so an interrupted commit is
// seen by the next build as outputs that no longer match their records.
int commit(Builder& b) {
  std::vector<FolderItem> staged;
  listFolder(b.stage, staged);
  // Encoded results move first. If an output cannot be put in place afterwards, the finished
  // encodings are already in the cache and the next build can use them.
  for (const FolderItem& item : staged) {
    if (!isCacheFileName(item.name)) continue;
    if (::rename((b.stage + "/" + item.name).c_str(), (b.cache + "/" + item.name).c_str()) != 0) {
      *b.messages += b.cache + "/" + item.name + ": error: cannot write: " + std::strerror(errno) + "\n";
      return 1;
    }
  }
  Manifest next;
  for (BuildOutput& o : b.outputs) {
    if (o.rewrite) {
      std::string target = b.out + "/" + o.file;
      // Renaming replaces the old file in one step, so the game folder does not hold a
      // half-written archive under this name.
      if (::rename((b.stage + "/" + o.file).c_str(), target.c_str()) != 0)
        return reportOutputError(b, o, std::string("cannot write: ") + std::strerror(errno));
      b.result->written.push_back(o.file);
    }
    OutputRecord r;
    r.signature = o.signature;
    // Size and time are read after the rename, so they describe the file now in place. Outputs
    // that were not rewritten get a record too, otherwise the next build would write them again.
    if (!statFile(b.out + "/" + o.file, &r.size, &r.mtime)) r.mtime = -1;
    next.outputs[o.file] = r;
  }
  // Removes what the last build made and this one does not. When music changes from WAV to Ogg
  // files, zl_bgm.zlt is in the old list and not in the new one, and is deleted.
  for (const auto& [file, r] : b.old.outputs) {
    // The manifest is data in the game folder: only names a build makes are ever deleted.
    if (next.outputs.count(file) || !isOutputName(file)) continue;
    std::string path = b.out + "/" + file;
    // A file that is already gone is no error and is still listed as removed.
    if (pathExists(path) && ::unlink(path.c_str()) != 0) {
      *b.messages += path + ": error: cannot remove: " + std::strerror(errno) + "\n";
      return 1;
    }
    b.result->removed.push_back(file);
  }
  for (const SourceFile& s : b.sources) {
    InputRecord r{s.size, s.mtime, s.hash};
    // With a build started at second 100, a source changed at second 99 is recorded with time 0,
    // and one changed at second 50 keeps its time. Without this, a second change within one time
    // stamp and of equal size would go unnoticed.
    if (s.mtime >= b.startNs - kRacyNs) r.mtime = 0;  // hashed again next time
    next.inputs[s.rel] = r;
  }
  std::string text = manifestText(next), oldText, error;
  std::string manifestPath = b.cache + "/" + kManifestName;
  if ((readInputFile(manifestPath, oldText) != 0 || oldText != text) &&
      writeOutputFile(manifestPath, text, error) != 0) {
    *b.messages += manifestPath + ": error: " + error + "\n";
    return 1;
  }
  // Cached results no entry uses any more.
  std::set<std::string> used;
  // Entries of outputs that were not rewritten count as used too, so their cached results remain
  // for a later build that needs them.
  for (const BuildOutput& o : b.outputs)
    for (const BuildEntry& e : o.entries)
      if (e.encoding != STORE) used.insert(e.key + cacheExtension(e.encoding));
  std::vector<FolderItem> cached;
  listFolder(b.cache, cached);
  for (const FolderItem& item : cached)
    if (!item.folder && isCacheFileName(item.name) && !used.count(item.name))
      ::unlink((b.cache + "/" + item.name).c_str());
  return 0;
}

std::string trimSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Makes the folder and its missing parents; the ones made are added to made (outermost first).
bool makeFolderChain(const std::string& path, std::vector<std::string>& made) {
  // Tries each leading part of the path in turn. For "a/b/c" with only "a" present, made becomes
  // "a/b", "a/b/c". The empty part before a leading slash is skipped. On failure made still lists
  // what was created, so that the caller can undo it.
  size_t i = 0;
  while (i <= path.size()) {
    size_t next = path.find('/', i);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(0, next);
    i = next + 1;
    if (part.empty()) continue;
    if (isFolder(part)) continue;
    if (::mkdir(part.c_str(), 0755) != 0) return false;
    made.push_back(part);
  }
  return true;
}

}  // namespace

// Nothing is written until all sources are scanned and hashed, so a mistake found there leaves the
// disk untouched. From the making of the cache folder on, each way out must clean up what was
// made.
int buildGame(const std::string& srcIn, const std::string& outIn, GameBuildResult& result, std::string& messages) {
  result = GameBuildResult();
  Builder b;
  b.src = trimSlashes(srcIn);
  b.out = trimSlashes(outIn);
  b.cache = b.out + "/" + kCacheFolder;
  b.messages = &messages;
  b.result = &result;
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  // Taken before any source is looked at, so a file changed while the build runs has a later time
  // and falls under the kRacyNs rule in commit.
  b.startNs = (int64_t)now.tv_sec * 1000000000LL + now.tv_nsec;

  if (!isFolder(b.src)) {
    messages += b.src + ": error: not a folder\n";
    return 1;
  }
  if (pathExists(b.out) && !isFolder(b.out)) {
    messages += b.out + ": error: the game folder is a file\n";
    return 1;
  }
  b.old = readManifest(b.cache + "/" + kManifestName);
  if (scanSources(b) != 0 || hashSources(b) != 0) return 1;
  computeKeys(b);

  // Everything is made in a staging folder inside the cache first; on an error the folders this
  // build made are removed again and the game folder is as it was.
  std::vector<std::string> made;
  if (!makeFolderChain(b.cache, made)) {
    messages += b.cache + ": error: cannot make the folder: " + std::strerror(errno) + "\n";
    // Goes from the innermost folder outwards, because rmdir removes empty folders only. The
    // message is put together first, as rmdir may change errno.
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
    return 1;
  }
  std::string stageTemplate = b.cache + "/stage-XXXXXX";
  // mkdtemp writes the final name over the X characters, so it needs a writable buffer with a
  // closing zero byte.
  std::vector<char> buf(stageTemplate.begin(), stageTemplate.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) {
    messages += b.cache + ": error: cannot make a staging folder: " + std::strerror(errno) + "\n";
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
    return 1;
  }
  b.stage = buf.data();
  int status = stageOutputs(b);
  if (status == 0) status = commit(b);
  // Runs after success and failure alike, and before the folders below are removed, since the
  // cache folder is not empty while the staging folder exists.
  removeFolderTree(b.stage);
  if (status != 0)
    for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
  return status;
}

// "up to date" depends on files written or removed and not on the counters. One changed script
// gives "OUT: compiled 1 script, encoded 0 pictures and 0 tracks; wrote zl_scr.zlt".
std::string buildSummary(const std::string& out, const GameBuildResult& r) {
  std::string s = trimSlashes(out) + ": ";
  if (r.written.empty() && r.removed.empty()) return s + "up to date";
  auto count = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  s += "compiled " + count(r.compiledScripts, "script", "scripts") + ", encoded " +
       count(r.encodedPictures, "picture", "pictures") + " and " + count(r.encodedTracks, "track", "tracks");
  if (!r.written.empty()) {
    s += "; wrote";
    for (const std::string& f : r.written) s += " " + f;
  }
  if (!r.removed.empty()) {
    s += "; removed";
    for (const std::string& f : r.removed) s += " " + f;
  }
  return s;
}

// argv[0] is the command word, so SRC and OUT make three. The status is 2 for wrong usage, 1 for a
// failed build and 0 for success, with or without warnings.
int kitBuild(int argc, const char* const* argv) {
  if (argc != 3) {
    std::fputs("usage: zoltkit build SRC OUT\n", stderr);
    return 2;
  }
  GameBuildResult result;
  std::string messages;
  int status = buildGame(argv[1], argv[2], result, messages);
  // Printed before the status is looked at, because a successful build can have warnings as well.
  std::fputs(messages.c_str(), stderr);
  if (status != 0) return 1;
  // The lint's findings are warnings here; the compiler's own were printed by the build.
  LintOptions options;
  options.compilerDiagnostics = false;
  std::vector<LintFinding> findings;
  std::string error;
  if (lintSource(argv[1], options, findings, error) == 0)
    for (const LintFinding& f : findings) {
      // Works on a copy whose isError is cleared, so the line is printed as a warning. The
      // findings do not affect the status: the build is already in place.
      LintFinding w = f;
      w.isError = false;
      std::fprintf(stderr, "%s\n", lintFindingText(argv[1], w).c_str());
    }
  std::printf("%s\n", buildSummary(argv[2], result).c_str());
  return 0;
}
