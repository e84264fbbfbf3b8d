/*
 * Checks a game source folder and reports broken references, text that does not fit its window and
 * files that nothing uses. lintSource first gathers the names each resource folder offers, then
 * reads the configuration and compiles the scripts, and keeps it all in one Linter that the checks
 * share. Definition scripts are read before ordinary ones, because a script's sets and click maps
 * can be looked up only once those names are known. The checks also record each name they meet,
 * and the closing passes report what was never recorded. buildGraph can turn the same decoded
 * records into a graph of the story. The functions at the end format findings as text or JSON and
 * run the command.
 */
#include "lint.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "base/config.h"
#include "base/config_fields.h"
#include "base/field_rules.h"
#include "base/set_definitions.h"
#include "base/text_case.h"
#include "config_ini.h"
#include "graphics/image_cache.h"
#include "output_file.h"
#include "platform/platform.h"
#include "script/compiled_format.h"
#include "script/expressions.h"
#include "script_compiler.h"
#include "text/string_drawing.h"

namespace {

// Changes A to Z and no other byte, so the bytes of a UTF-8 name outside ASCII stay as they are.
std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c += 32;
  return s;
}

// The extension comes back in lower case with its dot: "Rain.OGG" gives ".ogg". A name without a
// dot, or whose single dot comes first, gives "".
std::string extensionOf(const std::string& name) {
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? "" : lowerAscii(name.substr(dot));
}

// Cuts at the last dot only, so "a.b.png" becomes "a.b". The tests match those of extensionOf, so
// a name without an extension comes back whole.
std::string stemOf(const std::string& name) {
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The name a script looks a file up by: CP932, upper-cased, without blanks.
std::string lookupName(const std::string& utf8) { return upperCaseText(withoutBlanks(platUtf8ToCp932(utf8))); }

// stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
// examined counts as none.
bool isFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Files below a folder ("." names skipped), as paths relative to it, in byte order.
void listFiles(const std::string& root, const std::string& sub, bool recursive, std::vector<std::string>& out) {
  DIR* d = ::opendir((root + (sub.empty() ? "" : "/" + sub)).c_str());
  // A folder that is missing or cannot be opened adds no names and is no error, which lets a game
  // leave out folders it does not need.
  if (!d) return;
  // The names are gathered and the folder closed before the recursion below, so one directory
  // handle is open at a time however deep the tree is.
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  ::closedir(d);
  // readdir gives no fixed order. Sorting makes the findings the same on each run and settles
  // which of two files with one lookup name is kept by NameSet::add.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    // The path is kept relative to root, with "/" between folders, because callers put their own
    // folder name in front of it.
    std::string rel = sub.empty() ? n : sub + "/" + n;
    if (isFolder(root + "/" + rel)) {
      if (recursive) listFiles(root, rel, true, out);
    } else {
      out.push_back(rel);
    }
  }
}

// Names of one kind of resource: lookup name -> the file that gives it.
struct NameSet {
  std::map<std::string, std::string> files;  // lookup name -> path below the source folder
  std::map<std::string, std::string> shown;  // lookup name -> the name as the author wrote it
  bool has(const std::string& n) const { return files.count(n) != 0; }
  // emplace does not overwrite, so the first file with a lookup name wins in both maps. With a.jpg
  // and a.png in pictures/, the sorted listing brings a.jpg first and "A" stands for that file.
  void add(const std::string& name, const std::string& shownName, const std::string& rel) {
    files.emplace(name, rel);
    shown.emplace(name, shownName);
  }
};

// Levenshtein distance with a single row: the number of bytes to insert, delete or replace to turn
// a into b. "AB" and "B" are 1 apart. It compares bytes, so one wrong double-byte character can
// cost 2.
int editDistance(const std::string& a, const std::string& b) {
  std::vector<int> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = (int)j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // diag keeps the value up and to the left, from the row before, which row[j - 1] no longer
    // holds once it has been overwritten.
    int diag = row[0];
    row[0] = (int)i;
    for (size_t j = 1; j <= b.size(); ++j) {
      int up = row[j];
      // The three choices are a deletion, an insertion and a replacement, the last free when the
      // bytes agree. up was saved first because this line destroys the value that the next column
      // needs as diag.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// " (did you mean bg_dusk?)" for the nearest name, when one is near enough to be a typing slip.
std::string nearest(const std::string& wanted, const std::map<std::string, std::string>& shown) {
  int best = 1 << 30;
  std::string bestName;
  for (const auto& [name, display] : shown) {
    int d = editDistance(wanted, name);
    // The strict comparison keeps the first of equally near names in map order, so the suggestion
    // does not change between runs.
    if (d < best) {
      best = d;
      bestName = display;
    }
  }
  // A third of the name's bytes may differ, but at least 2: a name of 5 bytes allows 2, one of 12
  // allows 4. With no names to compare, bestName stays empty and nothing is suggested.
  int allowed = std::max(2, (int)wanted.size() / 3);
  if (bestName.empty() || best > allowed) return "";
  return "; did you mean " + bestName + "?";
}

std::string utf8(const std::string& cp932) { return platCp932ToUtf8(cp932); }

// Source text in Shift-JIS, as the compiler reads it: UTF-8 that converts cleanly is converted.
std::string asCp932(const std::string& text) {
  // Pure ASCII is the same in both encodings, so it needs no conversion.
  if (std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; })) return text;
  std::string converted = platUtf8ToCp932(text);
  // A "?" in the result that the source did not have is taken as a character that failed to
  // convert. The counts then differ, and the text is kept as it stands, as text already in
  // Shift-JIS.
  return std::count(converted.begin(), converted.end(), '?') == std::count(text.begin(), text.end(), '?') ? converted : text;
}

// One script that compiled, with what the later passes need: records for the reference checks and
// the graph, sourceLines for checks that must name a line of a definition script.
struct ScriptInfo {
  std::string name;  // lookup name
  // Path below the source folder, such as "scripts/intro.s", and the file name that findings
  // carry.
  std::string rel;
  bool definition = false;
  CompiledScript compiled;
  std::vector<ScriptRecord> records;
  std::vector<std::string> sourceLines;  // CP932 as the compiler read them
  std::map<std::string, int> labels;     // label -> line (from 1)
};

// A jump or call target split in two by splitTarget.
struct Reference {
  std::string target;  // script lookup name
  std::string label;   // "" none
};

// State of one run. The collecting steps fill the name sets, the checks read them and fill the
// used and reached sets, and the last part of lintSource compares the two. Names held here are
// upper-cased lookup names, so they can be compared directly.
struct Linter {
  std::string src;
  // Points at the caller's list, which must outlive the Linter. lintSource sets it before the
  // first add.
  std::vector<LintFinding>* findings = nullptr;
  NameSet pictures, scripts, sounds, voices, movies, sequences;
  std::set<int> tracks;
  // Held by pointer so that the address findScript returns does not depend on where the vector
  // keeps its elements.
  std::vector<std::unique_ptr<ScriptInfo>> infos;
  // definitionTokens holds more than real resource names. It serves only to keep a file from being
  // reported as unused, so extra entries cost nothing but a missed warning.
  std::set<std::string> usedPictures, usedSounds, usedVoices, setNames, mapNames, definitionTokens;
  std::set<std::string> reachedScripts;
  // Pairs of script lookup name and label, since two scripts may have labels of the same name.
  std::set<std::pair<std::string, std::string>> reachedLabels;
  // Stays false when game.ini is missing or does not build. The checks of text widths and page
  // lengths are then skipped, because their measures would be 0.
  bool haveConfig = false;
  // readConfig fills this with a memcpy of the array's whole size, so it must be no longer than
  // the engine's own table of values.
  int values[262] = {};
  int fontSize = 0, screenWidth = 640;

  void add(const std::string& rel, int line, const std::string& message, bool error = false) {
    LintFinding f;
    f.file = rel;
    f.line = line;
    f.isError = error;
    f.message = message;
    findings->push_back(f);
  }
};

void collectFolder(Linter& l, const char* folder, const char* extensions, bool recursive, bool keepExtension,
                   NameSet& set) {
  std::vector<std::string> files;
  listFiles(l.src + "/" + folder, "", recursive, files);
  for (const std::string& rel : files) {
    std::string ext = extensionOf(rel);
    // The bars around the extension force a whole match: ".jp" is not found in
    // "|.png|.jpg|.jpeg|", though it is a part of ".jpg".
    if (ext.empty() || !std::strstr(extensions, ("|" + ext + "|").c_str())) continue;
    std::string name = keepExtension ? rel : stemOf(rel);
    std::string asLookedUp = name;
    // Scripts write subfolders with a backslash. The file "rain/soft.ogg" is therefore entered as
    // "RAIN\SOFT".
    std::replace(asLookedUp.begin(), asLookedUp.end(), '/', '\\');
    set.add(lookupName(asLookedUp), stemOf(rel), std::string(folder) + "/" + rel);
  }
}

// Splits text at "," and ":" into trimmed fields.
std::vector<std::string> fieldsOf(const std::string& text) {
  // There is at least one field, even for empty text, so callers may read f[0] unchecked. "GRA:A,
  // B" gives "GRA", "A" and "B". Working byte by byte is sound here, since neither separator can
  // be the second byte of a Shift-JIS character.
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ',' || c == ':') {
      out.push_back(withoutBlanks(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(withoutBlanks(cur));
  return out;
}

// A solid colour is no picture file: the engine reads every name of "S" and three or four more
// characters so ("SFFF", "SNOW").
bool isSolidColour(const std::string& n) {
  // Only the yes or no is wanted; the colour parts are dropped.
  int r, g, b, a;
  return parseColourName(n, &r, &g, &b, &a);
}

// Takes a name as a script gives it. An empty name or "-" asks for no picture, and a colour needs
// no file. Set names must have been collected before the first call, or each "#" name would be
// reported as missing.
void checkPicture(Linter& l, const ScriptInfo& s, int line, const std::string& name) {
  if (name.empty() || name == "-" || isSolidColour(name)) return;
  // "#" marks a set, which is looked up among the expanded set names and not among the files. The
  // pictures a set is made of are recorded by checkSetDefinitions.
  if (name[0] == '#') {
    if (!l.setNames.count(name))
      l.add(s.rel, line,
            "no set " + utf8(name) + " in _sprset or _bgset" + nearest(name, [&] {
              std::map<std::string, std::string> m;
              for (const std::string& n : l.setNames) m[n] = utf8(n);
              return m;
            }()));
    return;
  }
  // Recorded before the test, so the used set also holds names without a file. That does no harm,
  // as the later pass walks the files and asks whether each was used.
  l.usedPictures.insert(name);
  if (!l.pictures.has(name))
    l.add(s.rel, line, "no picture " + utf8(name) + " in pictures/" + nearest(name, l.pictures.shown));
}

void checkSound(Linter& l, const ScriptInfo& s, int line, const std::string& raw) {
  std::string name = raw;
  // A script may write the extension, but the lookup names are stored without it. extensionOf
  // lowers the case, so an upper-cased "RAIN.OGG" is cut to "RAIN" as well.
  if (extensionOf(name) == ".ogg") name = stemOf(name);
  if (name.empty()) return;
  l.usedSounds.insert(name);
  if (!l.sounds.has(name)) l.add(s.rel, line, "no sound " + utf8(name) + " in se/" + nearest(name, l.sounds.shown));
}

void checkVoice(Linter& l, const ScriptInfo& s, int line, const std::string& raw) {
  // Same treatment as in checkSound, against the files of voices/.
  std::string name = raw;
  if (extensionOf(name) == ".ogg") name = stemOf(name);
  if (name.empty()) return;
  l.usedVoices.insert(name);
  if (!l.voices.has(name)) l.add(s.rel, line, "no voice " + utf8(name) + " in voices/" + nearest(name, l.voices.shown));
}

// Splits at the first ":" or ",": "CH2:ROOF" gives target "CH2" and label "ROOF", while "CH2"
// alone leaves the label empty, which stands for the script's start.
Reference splitTarget(const std::string& t) {
  Reference r;
  size_t colon = t.find_first_of(":,");
  r.target = colon == std::string::npos ? t : t.substr(0, colon);
  if (colon != std::string::npos) r.label = t.substr(colon + 1);
  return r;
}

// Returns null when no compiled script has the name. The pointer belongs to l.infos.
const ScriptInfo* findScript(const Linter& l, const std::string& name) {
  for (const auto& s : l.infos)
    if (s->name == name) return s.get();
  return nullptr;
}

// Reads a definition script's own references: the pictures its sets are made of.
void checkSetDefinitions(Linter& l, const ScriptInfo& s) {
  // Set by a PREFIX line and put in front of the part names after it, until another PREFIX line
  // replaces it.
  std::string prefixPicture;
  bool inSets = false;
  for (size_t i = 0; i < s.sourceLines.size(); ++i) {
    std::string t = upperCaseText(s.sourceLines[i]);
    // npos is the largest size_t, so the smaller of the two is the first comment mark that is
    // really there, and npos remains only when the line has neither.
    size_t cut = std::min(t.find(";;"), t.find("//"));
    if (cut != std::string::npos) t = t.substr(0, cut);
    t = withoutBlanks(t);
    // Computed from the index in sourceLines, which keeps blank and comment lines so that the
    // numbers agree with the author's file.
    const int line = (int)i + 1;
    if (t.empty() || t[0] == ';') continue;
    if (t.compare(0, 5, "#RULE") == 0) {
      // A rule line starts a new section. Lines under rules other than these four are passed over
      // until the next rule line.
      inSets = t == "#RULE_SPR" || t == "#RULE_SPR2" || t == "#RULE_BG" || t == "#RULE_BG2";
      continue;
    }
    if (!inSets || t == "{" || t == "}" || t == "#END") continue;
    if (t[0] == '#') continue;  // a set's name
    std::vector<std::string> f = fieldsOf(t);
    if (f[0] == "PREFIX") {
      // The prefix is the third field. After "PREFIX:X,NA_", a line "BODY:0,01" names the picture
      // "NA_01".
      prefixPicture = f.size() > 2 ? f[2] : "";
      continue;
    }
    std::string picture;
    if (f[0] == "BODY" || f[0] == "FACE" || f[0] == "PARTS") {
      if (f.size() > 2) picture = prefixPicture + f[2];
    } else {
      // Lines of other kinds start with a full picture name, so the prefix is not put in front.
      picture = f[0];
    }
    if (picture.empty() || isSolidColour(picture)) continue;
    l.usedPictures.insert(picture);
    if (!l.pictures.has(picture))
      l.add(s.rel, line, "no picture " + utf8(picture) + " in pictures/" + nearest(picture, l.pictures.shown));
  }
}

// The click maps' pictures: "GRA:" and "GPARTS:" name them (numbers among them are effects and
// flags), "OBJ:CONDITION,NAME,X,Y" one more.
void checkMapDefinitions(Linter& l, const ScriptInfo& s) {
  for (size_t i = 0; i < s.sourceLines.size(); ++i) {
    std::string t = upperCaseText(s.sourceLines[i]);
    size_t cut = std::min(t.find(";;"), t.find("//"));
    if (cut != std::string::npos) t = t.substr(0, cut);
    t = withoutBlanks(t);
    // A blank line gives a single empty field, which matches none of the kinds below and so adds
    // no names.
    std::vector<std::string> f = fieldsOf(t);
    std::vector<std::string> names;
    if (f[0] == "GRA" || f[0] == "GPARTS") names.assign(f.begin() + 1, f.end());
    else if (f[0] == "OBJ" && f.size() > 2) names.push_back(f[2]);
    for (const std::string& n : names) {
      // Fields made only of digits and the field "F" are not names. Without this test they would
      // be reported as missing pictures.
      if (n.empty() || std::all_of(n.begin(), n.end(), [](char c) { return std::isdigit((unsigned char)c); }) ||
          n == "F" || isSolidColour(n))
        continue;
      l.usedPictures.insert(n);
      if (!l.pictures.has(n))
        l.add(s.rel, (int)i + 1, "no picture " + utf8(n) + " in pictures/" + nearest(n, l.pictures.shown));
    }
  }
}

// Every field of every definition line: the system screens and maps name pictures and sounds
// in layouts of their own, so a name found there counts as used.
void collectDefinitionTokens(Linter& l, const ScriptInfo& s) {
  // Works on the compiled strings and not on the source lines, as no line number is needed for
  // names that are only counted as used.
  for (const std::string& line : s.compiled.strings) {
    std::vector<std::string> fields = fieldsOf(upperCaseText(line));
    for (const std::string& f : fields) {
      l.definitionTokens.insert(f);
      // A selection tree's level background brings its companions by name.
      for (const char* suffix : {"_ONM", "_CLICK", "_MASK"}) l.definitionTokens.insert(f + suffix);
    }
    // A manpu's "GRA_C:NAME,N" names its frames NAME1.. (N up to 9), NAME01.. (to 99), NAME001..
    if (fields.size() >= 3 && fields[0] == "GRA_C") {
      int n = std::atoi(fields[2].c_str());
      // The cap of 255 keeps a mistyped, huge count from filling the set. The width of the number
      // follows n and not k: with n at 12 the first name ends in "01", with n at 9 it ends in "1".
      for (int k = 1; k <= n && k <= 255; ++k) {
        char number[8];
        std::snprintf(number, sizeof number, n <= 9 ? "%d" : n <= 99 ? "%02d" : "%03d", k);
        l.definitionTokens.insert(fields[1] + number);
      }
    }
  }
  // Click map names are the ":NAME" lines of _MAP.
  if (s.name == "_MAP")
    for (const std::string& line : s.compiled.strings)
      if (!line.empty() && line[0] == ':') l.mapNames.insert(upperCaseText(withoutBlanks(line.substr(1))));
}

// A string operand holds an index into the script's string table. Another kind of operand or an
// index outside the table gives "", which the checks treat as no name given.
std::string stringAt(const ScriptInfo& s, const ScriptOperand& op) {
  if (op.kind != 's' || op.value < 0 || (size_t)op.value >= s.compiled.strings.size()) return "";
  return s.compiled.strings[(size_t)op.value];
}

// The tags of a message line ("[CV nana02]"): upper-cased name and argument, double-byte aware.
std::vector<std::pair<std::string, std::string>> tagsOf(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> tags;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = (unsigned char)text[i];
    if (c == '[') {
      size_t k = i + 1;
      while (k < text.size() && text[k] != ']') {
        unsigned char b = (unsigned char)text[k];
        // A lead byte takes its second byte with it, because that second byte can have the value
        // of "]" and would end the tag too early.
        k += ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
      }
      // A "[" that is never closed ends the scan. Tags found before it are still returned.
      if (k >= text.size()) break;
      std::string body = upperCaseText(text.substr(i + 1, k - i - 1));
      // Without a blank the whole body is the name and the argument is empty. "[CV nana02]" gives
      // "CV" and "NANA02".
      size_t space = body.find(' ');
      tags.push_back({body.substr(0, space), space == std::string::npos ? "" : body.substr(space + 1)});
      i = k + 1;
      continue;
    }
    // Steps over whole characters outside tags too, since the second byte of one may equal "[".
    i += ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
  }
  return tags;
}

// Words of a message line: a run of Latin letters and digits is one, and so is each full-width
// character (Japanese has no blanks between words); tags are not counted.
int wordsOf(const std::string& text) {
  // "It's [CV A]ok" counts 2 words: the apostrophe belongs to the first, the tag is skipped, and
  // "ok" starts the second.
  int words = 0;
  bool inWord = false;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = (unsigned char)text[i];
    if (c == '[') {
      size_t close = text.find(']', i);
      if (close == std::string::npos) break;
      i = close + 1;
      inWord = false;
      continue;
    }
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      // A lead byte at the very end of the text has no second byte; 0 stands in for it so that
      // nothing is read past the end.
      unsigned char d = i + 1 < text.size() ? (unsigned char)text[i + 1] : 0;
      // Full-width punctuation and blanks (row 0x81) are no words.
      if (!(c == 0x81 && d >= 0x40)) ++words;
      inWord = false;
      i += 2;
      continue;
    }
    // Lead bytes were handled above, so bytes from 0xA6 up are in practice half-width katakana. A
    // run of them counts as one word, as Latin letters do.
    bool letter = std::isalnum(c) || c == '\'' || c >= 0xA6;
    if (letter && !inWord) ++words;
    inWord = letter;
    ++i;
  }
  return words;
}

// The columns (half-widths) a line of text takes, markup left out, as the engine counts them.
int columnsOf(const std::string& text) { return visibleLength(text); }

// Walks one ordinary script in order, checks the names its records give and counts the lines of
// the current page. It also fills the used names and reached labels, so it must run for each
// ordinary script before the passes that report unused files and labels.
void checkReferences(Linter& l, ScriptInfo& s) {
  // A missing operand reads as "", so the cases below need no test of their own for short records.
  auto str = [&](const ScriptRecord& r, size_t i) { return i < r.operands.size() ? stringAt(s, r.operands[i]) : ""; };
  // Kept at 1 or more because the message check divides by it; without a configuration the table
  // holds 0.
  const int perLine = std::max(1, l.values[kCfgCharsPerLine]);
  const int columnWidth = l.values[kCfgColumnWidth];
  const int linesPerPage = std::max(1, l.values[kCfgLinesPerPage]);
  int pageLines = 0;
  bool pageReported = false;
  for (const ScriptRecord& r : s.records) {
    // Records count lines from 0, findings from 1.
    const int line = r.line + 1;
    switch (r.opcode) {
      case kOpBg: case kOpBgKeep: case kOpOvr: case kOpFace:
        checkPicture(l, s, line, str(r, 1));
        break;
      case kOpMask: case kOpGraEntry: case kOpScroll: case kOpSaveThmb: case kOpChgTw:
        checkPicture(l, s, line, str(r, 0));
        break;
      case kOpMfade: case kOpChar: case kOpObjSet:
        checkPicture(l, s, line, str(r, 1));
        break;
      case kOpSeenFlag:
        checkPicture(l, s, line, str(r, 1));
        checkPicture(l, s, line, str(r, 2));
        break;
      case kOpSpr:
        // The pictures start at the third operand and run to the end, however many there are.
        for (size_t i = 2; i < r.operands.size(); ++i) checkPicture(l, s, line, stringAt(s, r.operands[i]));
        break;
      case kOpSync:
        // A timed sprite (T), background (B) or face (F) names its picture.
        if (r.operands.size() > 2 && (r.operands[1].value == 1 || r.operands[1].value == 2 || r.operands[1].value == 5))
          checkPicture(l, s, line, str(r, 2));
        break;
      case kOpSe: case kOpSeLoop: case kOpLpseFi: case kOpLpseXf:
        checkSound(l, s, line, str(r, 0));
        break;
      case kOpCv:
        checkVoice(l, s, line, str(r, 0));
        break;
      // One operand may name two voices joined by a dot: "NANA01.YUI03" is checked as "NANA01" and
      // then "YUI03".
      case kOpBgcv: {
        std::string both = str(r, 0);
        size_t dot = both.find('.');
        checkVoice(l, s, line, both.substr(0, dot));
        if (dot != std::string::npos) checkVoice(l, s, line, both.substr(dot + 1));
        break;
      }
      case kOpMusic:
        // Track numbers of 0 and below name no file and are not looked up.
        if (!r.operands.empty() && r.operands[0].value > 0 && !l.tracks.count(r.operands[0].value)) {
          char n[16];
          std::snprintf(n, sizeof n, "%02d", (int)r.operands[0].value);
          l.add(s.rel, line, std::string("no music track ") + n + " in music/ (music/" + n + ".wav or music/" + n + ".ogg)");
        }
        break;
      case kOpAnim: {
        std::string name = str(r, 0);
        std::string stem = extensionOf(name).empty() ? name : stemOf(name);
        // A picture sequence is named by the start of its frames' names.
        bool sequence = false;
        // The name "EV01" matches a frame called "EV01_000", since only the start is compared. One
        // matching frame is enough for a sequence.
        for (const auto& [frame, rel] : l.sequences.files) sequence = sequence || frame.compare(0, stem.size(), stem) == 0;
        if (!name.empty() && !l.movies.has(stem) && !sequence)
          l.add(s.rel, line, "no movie " + utf8(stem) + " in movies/" + nearest(stem, l.movies.shown));
        // A full-screen sequence plays the effect of its own name alongside.
        if (sequence) l.usedSounds.insert(stem);
        break;
      }
      case kOpClickMap: {
        // A click map starts the count of lines afresh, as CLS does, so text before it does not
        // add to the page after it.
        pageLines = 0;
        pageReported = false;
        std::string name = str(r, 0);
        if (!name.empty() && !l.mapNames.count(name)) {
          std::map<std::string, std::string> shown;
          for (const std::string& n : l.mapNames) shown[n] = utf8(n);
          l.add(s.rel, line, "no click map " + utf8(name) + " in _MAP" + nearest(name, shown));
        }
        break;
      }
      case kOpJmp: case kOpCall: case kOpCall2: {
        // A JMP has its target in the second operand, because the first tells JMP from CHAIN; the
        // calls have theirs in the first.
        Reference ref = splitTarget(str(r, r.opcode == kOpJmp ? 1 : 0));
        if (ref.target.empty()) break;
        const ScriptInfo* target = findScript(l, ref.target);
        if (!target) {
          l.add(s.rel, line, "no script " + utf8(ref.target) + " in scripts/" + nearest(ref.target, l.scripts.shown));
          break;
        }
        if (!ref.label.empty()) {
          // Marked as reached even when the test below finds no such label. The passes at the end
          // walk the labels that exist, so the extra entry changes nothing there.
          l.reachedLabels.insert({ref.target, ref.label});
          if (!target->labels.count(ref.label)) {
            std::map<std::string, std::string> shown;
            for (const auto& [n, ln] : target->labels) shown[n] = utf8(n);
            l.add(s.rel, line, "no label " + utf8(ref.label) + " in " + target->rel + nearest(ref.label, shown));
          }
        }
        break;
      }
      case kOpGo:
        // GO stays within its script, so the label is paired with the script's own name.
        l.reachedLabels.insert({s.name, str(r, 0)});
        break;
      case kOpCase: {
        // Choices are drawn centred on the button; a text wider than it is not drawn at all.
        std::string text = str(r, 0);
        // A CANCEL entry is not measured, and without a configuration there is no font size to
        // measure with.
        if (text.empty() || upperCaseText(text) == "CANCEL" || !l.haveConfig) break;
        int button = 0;
        std::string buttonName = "sys_sel";
        auto it = l.pictures.files.find("SYS_SEL");
        if (it != l.pictures.files.end()) {
          int p = platPictureLoadFile(l.src + "/" + it->second), w = 0, h = 0;
          if (p >= 0 && platPictureSize(p, &w, &h) == 0) button = w;
          platPictureFree(p);
        }
        // Without a readable SYS_SEL picture the width comes from the text area or, when that is
        // not set, from half the screen.
        if (button == 0) {
          button = l.values[kCfgTextAreaWidth] > 0 ? l.values[kCfgTextAreaWidth] : l.screenWidth / 2;
          buttonName = "the default button";
        }
        // Columns are half-widths, hence the division by 2, done last so that an odd count is not
        // cut short. At font size 24 a text of 20 columns takes 28 * 20 / 2 = 280 pixels.
        const int width = (l.fontSize + 4) * columnsOf(text) / 2;
        if (width > button)
          l.add(s.rel, line,
                "the choice text is " + std::to_string(width) + " pixels wide at font size " +
                    std::to_string(l.fontSize) + ", wider than " + buttonName + " (" + std::to_string(button) +
                    " pixels): the engine does not draw it");
        break;
      }
      case kOpText: {
        const std::string text = str(r, 0);
        // Tags inside a message name resources too. Without this loop a voice played only from a
        // message would be reported as unused.
        for (const auto& [name, arg] : tagsOf(text)) {
          if (name == "CV") checkVoice(l, s, line, withoutBlanks(arg));
          else if (name == "SE") checkSound(l, s, line, withoutBlanks(arg));
          else if (name == "BG" || name == "FACE" || name == "SPR") checkPicture(l, s, line, withoutBlanks(fieldText(arg, 0)));
        }
        if (!l.haveConfig) break;
        const int columns = columnsOf(text);
        // Rounds up, as perLine counts full-width characters and a line holds twice as many
        // columns. With 20 a line, 40 columns give 79 / 40 = 1 and 41 give 80 / 40 = 2. An empty
        // message still takes one line.
        const int wraps = std::max(1, (columns + 2 * perLine - 1) / (2 * perLine));
        if (columns > 2 * perLine)
          l.add(s.rel, line,
                "the message line is " + std::to_string(columns / 2) + " characters (" +
                    std::to_string(columns * columnWidth / 2) + " pixels) wide; the window holds " +
                    std::to_string(perLine) + " a line (" + std::to_string(perLine * columnWidth) +
                    " pixels), so the engine breaks it over " + std::to_string(wraps) + " lines");
        pageLines += wraps;
        // Reported once for a page, at the first line that does not fit. Without pageReported each
        // later message of the page would repeat it.
        if (pageLines > linesPerPage && !pageReported) {
          l.add(s.rel, line,
                "the page has " + std::to_string(pageLines) + " lines here; the window holds " +
                    std::to_string(linesPerPage) + " (start a new page with @CLS)");
          pageReported = true;
        }
        break;
      }
      // The page is cleared by CLS and when a choice ends; a label may be reached from one.
      case kOpCls: case kOpLabel: case kOpSelect:
        pageLines = 0;
        pageReported = false;
        break;
      default: break;
    }
  }
}

void readConfig(Linter& l) {
  std::string ini, bytes, messages;
  // A source folder without game.ini is accepted here without a finding; haveConfig then stays
  // false.
  if (readInputFile(l.src + "/game.ini", ini) != 0) return;
  // The result must hold at least 4096 bytes, because parseConfiguration is given a bare pointer
  // and no length.
  if (buildConfigFromIni(ini, "game.ini", bytes, messages) != 0 || bytes.size() < 4096) return;
  // parseConfiguration fills the engine's global; the kit keeps what it had.
  std::unique_ptr<GameConfig> saved(new GameConfig(gConfig));
  parseConfiguration((const uint8_t*)bytes.data());
  // Copied out while the engine's global still holds this game's settings. Everything wanted from
  // gConfig must be read before it is restored further down.
  std::memcpy(l.values, gConfig.values, sizeof l.values);
  // As the window does when it opens: line counts from the text area and the character size.
  int* v = l.values;
  // A text area 500 wide with columns of 24 gives 500 / 24 - 1 = 19 characters a line; one 130
  // high with lines of 30 gives (130 - 10) / 30 = 4 lines. A size of 0 leaves the count as
  // configured and avoids a division by zero.
  if (v[kCfgAutoLineCount] != 0) {
    if (v[kCfgColumnWidth] > 0) v[kCfgCharsPerLine] = v[kCfgTextAreaWidth] / v[kCfgColumnWidth] - 1;
    if (v[kCfgLineHeight] > 0) v[kCfgLinesPerPage] = (v[kCfgTextAreaHeight] - 10) / v[kCfgLineHeight];
  }
  // The player's FONT_ADJ is not known here: the game's own size, in the engine's range.
  l.fontSize = std::clamp(gConfig.fontSize > 0 ? gConfig.fontSize : gConfig.fontSizeBase, kMinMessageFontSize,
                          kMaxMessageFontSize);
  l.screenWidth = gConfig.screenWidth;
  // There is no return between the parse and this line, so the caller's configuration is put back
  // on each path that changed it.
  gConfig = *saved;
  l.haveConfig = true;
  if (l.values[kCfgColumnWidth] == 0 || l.values[kCfgLineHeight] == 0 || l.values[kCfgCharsPerLine] == 0 ||
      l.values[kCfgLinesPerPage] == 0 || l.values[kCfgWindowWidth] == 0 || l.values[kCfgWindowHeight] == 0)
    l.add("game.ini", 0,
          "the message window's layout is left at 0 (messageColumnWidth, messageLineHeight, messageCharsPerLine, "
          "messageLinesPerPage, messageWindowWidth and messageWindowHeight must all be set): the text would stack "
          "in the screen's top-left corner; zoltkit config keys lists them");
  else if (v[kCfgTextAreaWidth] > 0 && v[kCfgCharsPerLine] * v[kCfgColumnWidth] > v[kCfgTextAreaWidth])
    l.add("game.ini", 0,
          "a full line is " + std::to_string(v[kCfgCharsPerLine] * v[kCfgColumnWidth]) +
              " pixels wide (messageCharsPerLine " + std::to_string(v[kCfgCharsPerLine]) + " x messageColumnWidth " +
              std::to_string(v[kCfgColumnWidth]) + "), wider than the text area (messageTextWidth " +
              std::to_string(v[kCfgTextAreaWidth]) + "): long lines run past it");
}

// Line i of the source ends up at index i - 1, blank lines included. A final line break adds no
// empty line, and the "\r" of a Windows line end is dropped.
void splitLines(const std::string& text, std::vector<std::string>& lines) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
}

// Gives -1 for a script or label without a node. buildGraph passes that on to its edge helper,
// which drops the edge.
int nodeOf(StoryGraph& g, std::map<std::pair<std::string, std::string>, int>& index, const std::string& script,
           const std::string& label) {
  auto it = index.find({script, label});
  return it == index.end() ? -1 : it->second;
}

// Works in two passes. The first makes nodes for the scripts and labels, so that in the second a
// jump forward or into another script finds its target. Choices and the points after them get
// their nodes during the second pass.
void buildGraph(Linter& l, StoryGraph& g) {
  std::map<std::pair<std::string, std::string>, int> index;
  // Returns an index and not a reference, as g.nodes grows all through the second pass and may
  // move its elements.
  auto addNode = [&](const std::string& script, const std::string& label, const std::string& rel, int line,
                     const char* kind) {
    StoryNode n;
    n.script = script;
    n.label = label;
    n.file = rel;
    n.line = line;
    n.kind = kind;
    g.nodes.push_back(n);
    return (int)g.nodes.size() - 1;
  };
  for (const auto& s : l.infos) {
    if (s->definition) continue;
    index[{s->name, ""}] = addNode(s->name, "", s->rel, 1, "script");
    for (const auto& [label, line] : s->labels) index[{s->name, label}] = addNode(s->name, label, s->rel, line, "label");
  }
  auto edge = [&](int from, int to, const std::string& kind, int line, const std::string& text = "",
                  const std::string& condition = "") {
    // Jumps to targets that do not exist are left out of the graph; checkReferences is what
    // reports them.
    if (from < 0 || to < 0) return;
    StoryEdge e;
    e.from = from;
    e.to = to;
    e.kind = kind;
    e.line = line;
    e.text = text;
    e.condition = condition;
    g.edges.push_back(e);
  };
  // A selection in progress: its node, the case being read, the cases that run on past the block.
  struct Case {
    std::string text, condition;
    int line = 0;
    bool jumped = false;
  };
  // open turns true at the first case. A jump between the start of the block and that case does
  // not yet belong to a choice.
  struct Selection {
    int node = -1;
    bool open = false;
    Case current;
    std::vector<Case> runOn;
  };
  for (const auto& s : l.infos) {
    if (s->definition) continue;
    // The node that text and plain jumps are counted to. It moves on at labels and after an
    // outermost selection.
    int current = index[{s->name, ""}];
    // A stack, since a case may hold a selection of its own. The last element is the innermost
    // block.
    std::vector<Selection> selections;
    std::string ifCondition;
    int ifLine = -1;
    // Adds a jump from the right place. Inside an open case the edge starts at the choice node and
    // carries the case's text and line; elsewhere it starts at current.
    auto jump = [&](int to, const std::string& kind, int line) {
      std::string condition = ifLine == line ? ifCondition : "";
      if (!selections.empty() && selections.back().open) {
        Selection& sel = selections.back();
        std::string c = sel.current.condition;
        if (!condition.empty()) c = c.empty() ? condition : c + " and " + condition;
        edge(sel.node, to, "CASE", sel.current.line, sel.current.text, c);
        // A jump under a condition may not be taken, so the case can still run on past the block.
        // Only one without a condition marks the case as finished.
        if (condition.empty()) sel.current.jumped = true;
        return;
      }
      edge(current, to, kind, line, "", condition);
    };
    for (const ScriptRecord& r : s->records) {
      auto str = [&](size_t i) { return i < r.operands.size() ? stringAt(*s, r.operands[i]) : std::string(); };
      const int line = r.line + 1;
      switch (r.opcode) {
        case kOpLabel: {
          if (r.operands.empty() || (size_t)r.operands[0].value >= s->compiled.labelNames.size()) break;
          // The entry exists already: the first pass made nodes from the labels map, which was
          // filled from these same records with the same test on the index.
          int next = index[{s->name, upperCaseText(s->compiled.labelNames[(size_t)r.operands[0].value])}];
          // Labels inside a selection add no NEXT edge and leave current alone, so text after them
          // still counts for the node before the selection.
          if (selections.empty()) {
            edge(current, next, "NEXT", line);  // play runs on into the label
            current = next;
          }
          break;
        }
        case kOpText:
          g.nodes[current].words += wordsOf(str(0));
          break;
        case kOpIf:
          ifCondition = r.operands.empty() ? "" : expressionText(r.operands[0].expr.data(), r.operands[0].expr.size());
          ifLine = line;
          break;
        case kOpSelect: case kOpClickMap: case kOpSwitch: case kOpCjmp: {
          const char* kinds[] = {"SELECT", "CLICKMAP", "SWITCH", "CJMP"};
          const char* kind = kinds[r.opcode == kOpSelect ? 0 : r.opcode == kOpClickMap ? 1 : r.opcode == kOpSwitch ? 2 : 3];
          int node = addNode(s->name, "", s->rel, line, "choice");
          g.nodes[node].choiceKind = kind;
          // Called before the new selection is pushed, so the edge into this choice comes from the
          // enclosing case or from current and not from the choice itself.
          jump(node, kind, line);
          Selection sel;
          sel.node = node;
          selections.push_back(sel);
          break;
        }
        case kOpCase: {
          if (selections.empty()) break;
          Selection& sel = selections.back();
          // A new case ends the one before it. If that one did not jump, play passes on to the end
          // of the block, and the case is kept until then.
          if (sel.open && !sel.current.jumped) sel.runOn.push_back(sel.current);
          sel.open = true;
          sel.current = Case();
          sel.current.text = utf8(str(0));
          if (upperCaseText(sel.current.text) == "CANCEL") sel.current.text = "CANCEL (right click)";
          sel.current.condition =
              r.operands.size() > 1 ? expressionText(r.operands[1].expr.data(), r.operands[1].expr.size()) : "";
          // V0=V0 holds whatever V0 is, so the edge is shown without a condition.
          if (sel.current.condition == "V0=V0") sel.current.condition = "";
          sel.current.line = line;
          break;
        }
        case kOpBlockClose: {
          // Other kinds of block close with the same opcode; popping for them would end a
          // selection too early.
          if (r.operands.empty() || r.operands[0].value != kBlockSelection || selections.empty()) break;
          // Copied before the pop, which destroys the stack's own element.
          Selection sel = selections.back();
          selections.pop_back();
          if (sel.open && !sel.current.jumped) sel.runOn.push_back(sel.current);
          // When each case has jumped away, nothing runs on past the block, so no node is made for
          // the point after it.
          if (sel.runOn.empty()) break;
          // Play goes on after the block: a node of its own, so the jumps after it show the routes.
          int after = addNode(s->name, "", s->rel, line, "after");
          for (const Case& c : sel.runOn) edge(sel.node, after, "CASE", c.line, c.text, c.condition);
          if (selections.empty()) current = after;
          else selections.back().node = after;
          break;
        }
        case kOpJmp: case kOpCall: case kOpCall2: {
          // The operand layout is the one checkReferences relies on: a JMP's target comes second,
          // a call's first.
          Reference ref = splitTarget(str(r.opcode == kOpJmp ? 1 : 0));
          const char* kind = r.opcode == kOpCall ? "CALL" : r.opcode == kOpCall2 ? "CALL2"
                             : (!r.operands.empty() && r.operands[0].value) ? "CHAIN" : "JMP";
          int to = nodeOf(g, index, ref.target, ref.label);
          // Calls add their edge without going through jump, so a case that holds only a call is
          // not marked as finished and still runs on to the node after the block.
          if (r.opcode == kOpJmp) jump(to, kind, line);
          else edge(!selections.empty() && selections.back().open ? selections.back().node : current, to, kind, line,
                    "", ifLine == line ? ifCondition : "");
          break;
        }
        case kOpGo:
          jump(nodeOf(g, index, s->name, str(0)), "GO", line);
          break;
        default: break;
      }
    }
  }
}

}  // namespace

// Returns 1 with error set when the folder has no scripts folder, otherwise 0, however many
// findings there are. Callers must look at findings to learn the outcome. graph may be null when
// no story graph is wanted.
int lintSource(const std::string& srcIn, const LintOptions& options, std::vector<LintFinding>& findings,
               std::string& error, StoryGraph* graph) {
  findings.clear();
  Linter l;
  l.src = srcIn;
  while (l.src.size() > 1 && l.src.back() == '/') l.src.pop_back();
  l.findings = &findings;
  if (!isFolder(l.src + "/scripts")) {
    error = l.src + ": no scripts folder; not a game source folder";
    return 1;
  }
  // Sounds and voices are searched in subfolders too, while the other kinds must lie directly in
  // their folder.
  collectFolder(l, "pictures", "|.png|.jpg|.jpeg|", false, false, l.pictures);
  collectFolder(l, "se", "|.ogg|", true, false, l.sounds);
  collectFolder(l, "voices", "|.ogg|", true, false, l.voices);
  collectFolder(l, "movies", "|.ogv|.mpg|", false, false, l.movies);
  collectFolder(l, "sequences", "|.jpg|", false, false, l.sequences);
  collectFolder(l, "scripts", "|.s|", false, false, l.scripts);
  {
    std::vector<std::string> music;
    // Tracks are known by the number their name starts with: "07.ogg" gives 7, so "7.wav" would be
    // the same track. A name without a leading number gives 0, which the check of music does not
    // look up.
    listFiles(l.src + "/music", "", false, music);
    for (const std::string& m : music)
      if (extensionOf(m) == ".wav" || extensionOf(m) == ".ogg") l.tracks.insert(std::atoi(stemOf(m).c_str()));
  }
  readConfig(l);

  // Compile every script; definition scripts give the sets and the click maps.
  for (const auto& [name, rel] : l.scripts.files) {
    auto info = std::make_unique<ScriptInfo>();
    info->name = name;
    info->rel = rel;
    std::string text;
    // A file that cannot be read gets an error, and the run goes on with the other scripts.
    if (readInputFile(l.src + "/" + rel, text) != 0) {
      l.add(rel, 0, "cannot read the file", true);
      continue;
    }
    ScriptCompileOutput out;
    compileScriptSource(text, out);
    // Added before the test below, so a script that fails to compile still shows its diagnostics,
    // provided the options ask for them.
    if (options.compilerDiagnostics)
      for (const CompileDiagnostic& d : out.diagnostics) l.add(rel, d.line, utf8(d.message), d.isError);
    info->definition = out.definition;
    std::string why;
    // A script without usable compiled output does not enter l.infos, so the later passes do not
    // see it.
    if (out.bytes.empty() || readCompiledScript(out.bytes, info->compiled, why) != 0) continue;
    decodeAllRecords(info->compiled, info->records, why);
    // A UTF-8 byte order mark would stick to the first line, and a rule or name there would not be
    // recognised.
    std::string source = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
    splitLines(asCp932(source), info->sourceLines);
    for (const ScriptRecord& r : info->records)
      if (r.opcode == kOpLabel && !r.operands.empty() && (size_t)r.operands[0].value < info->compiled.labelNames.size())
        info->labels[upperCaseText(info->compiled.labelNames[(size_t)r.operands[0].value])] = r.line + 1;
    l.infos.push_back(std::move(info));
  }
  // The set definitions live in a global, so they are cleared before use to keep sets from an
  // earlier run out, and again once their names are copied.
  resetSetDefinitions();
  std::vector<std::string> sprites, backgrounds;
  for (const auto& s : l.infos) {
    if (!s->definition) continue;
    collectDefinitionTokens(l, *s);
    if (s->name == "_SPRSET") sprites = s->compiled.strings;
    if (s->name == "_BGSET") backgrounds = s->compiled.strings;
  }
  // The second argument selects the kind, 0 for sprites and 1 for backgrounds, and must agree with
  // the one given to collectSetNames below.
  expandSetDefinitions(sprites, 0);
  expandSetDefinitions(backgrounds, 1);
  // Brought to the same form as the names in scripts, upper-cased and without blanks, or
  // checkPicture would not find them.
  for (const std::string& n : collectSetNames(gSets.spriteSets, 0)) l.setNames.insert(upperCaseText(withoutBlanks(n)));
  for (const std::string& n : collectSetNames(gSets.backgroundSets, 1))
    l.setNames.insert(upperCaseText(withoutBlanks(n)));
  resetSetDefinitions();
  for (const auto& s : l.infos)
    if (s->definition && (s->name == "_SPRSET" || s->name == "_BGSET")) checkSetDefinitions(l, *s);
  for (const auto& s : l.infos)
    if (s->definition && s->name == "_MAP") checkMapDefinitions(l, *s);
  for (const auto& s : l.infos)
    if (!s->definition) checkReferences(l, *s);

  // Scripts nothing reaches: from _start along JMP, CHAIN, CALL and CALL2. Scripts named "_..."
  // are the engine's own (called by name) and definition scripts have no code.
  std::vector<std::string> todo = {"_START"};
  while (!todo.empty()) {
    std::string name = todo.back();
    todo.pop_back();
    // insert tells whether the name is new. Scripts that jump to each other in a circle would
    // otherwise keep the loop going for ever.
    if (!l.reachedScripts.insert(name).second) continue;
    const ScriptInfo* s = findScript(l, name);
    // Targets without a compiled script, the empty name among them, end their branch here.
    if (!s) continue;
    for (const ScriptRecord& r : s->records) {
      if (r.opcode != kOpJmp && r.opcode != kOpCall && r.opcode != kOpCall2) continue;
      size_t i = r.opcode == kOpJmp ? 1 : 0;
      if (i < r.operands.size()) todo.push_back(splitTarget(stringAt(*s, r.operands[i])).target);
    }
  }
  for (const auto& s : l.infos) {
    if (s->definition || s->name[0] == '_') continue;
    if (!l.reachedScripts.count(s->name))
      l.add(s->rel, 0, "no JMP, CHAIN or CALL reaches this script from _start; the player never sees it");
    for (const auto& [label, line] : s->labels)
      if (!l.reachedLabels.count({s->name, label}))
        l.add(s->rel, line,
              "no GO, JMP or CALL goes to the label " + utf8(label) + " (write " + utf8(s->name) + ":" + utf8(label) +
                  " to jump here from another script)");
  }
  // These scripts are exempt from the test for being reached, but their labels are still checked.
  // The message leaves out the hint about jumping in from another script.
  for (const auto& s : l.infos) {
    if (s->definition || s->name[0] != '_') continue;
    for (const auto& [label, line] : s->labels)
      if (!l.reachedLabels.count({s->name, label}))
        l.add(s->rel, line, "no GO, JMP or CALL goes to the label " + utf8(label));
  }

  // Files nothing uses: the engine's own window pictures and system sounds, and names the
  // definition scripts mention, count as used.
  static const char* const kEnginePictures[] = {"SYS_CLICKW", "SYS_NP", "SYS_SEL", "SYS_SEL2",
                                                "SYS_TW",     "SYS_TW2", "SYS_TW_FACE", "WIN_PARTS"};
  for (const char* p : kEnginePictures) l.usedPictures.insert(p);
  // Pictures the battle, the side menu and the selection tree load by names of their own.
  static const char* const kEnginePrefixes[] = {"BT_", "BTL_NUM", "DAM_L", "DAM_R", "SIDEM_", "CP01", "ST_EXIT", "PG_"};
  for (const auto& [name, rel] : l.pictures.files)
    for (const char* p : kEnginePrefixes)
      if (name.compare(0, std::strlen(p), p) == 0) l.usedPictures.insert(name);
  for (const auto& [name, rel] : l.pictures.files)
    if (isSolidColour(name))
      l.add(rel, 0,
            "scripts can never show this picture: the engine reads the name " + utf8(name) +
                " (S and three or four characters) as a solid colour; rename the file");
  // Pictures with a colour's name were reported just above and are not reported twice. A name
  // starting with "SYS_" is exempt even when it is not in the list.
  for (const auto& [name, rel] : l.pictures.files)
    if (!isSolidColour(name) && !l.usedPictures.count(name) && !l.definitionTokens.count(name) && name.compare(0, 4, "SYS_") != 0)
      l.add(rel, 0, "no script or set uses this picture");
  // Sounds whose names start with "SSE" are exempt, as are names found in a definition script.
  for (const auto& [name, rel] : l.sounds.files)
    if (!l.usedSounds.count(name) && !l.definitionTokens.count(name) && name.compare(0, 3, "SSE") != 0)
      l.add(rel, 0, "no script plays this sound");
  for (const auto& [name, rel] : l.voices.files)
    if (!l.usedVoices.count(name) && !l.definitionTokens.count(name)) l.add(rel, 0, "no script plays this voice");

  // Brings the findings of one file together in line order. The sort is stable, so several on one
  // line stay in the order they were found, the compiler's first.
  std::stable_sort(findings.begin(), findings.end(), [](const LintFinding& a, const LintFinding& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  if (graph) {
    *graph = StoryGraph();
    buildGraph(l, *graph);
  }
  return 0;
}

std::string lintFindingText(const std::string& src, const LintFinding& f) {
  std::string s = src;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s + "/" + f.file + (f.line > 0 ? ":" + std::to_string(f.line) : std::string()) + ": " +
         (f.isError ? "error: " : "warning: ") + f.message;
}

namespace {
std::string jsonText(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += (char)c;
    }
  }
  return out + "\"";
}
}  // namespace

std::string lintFindingsJson(const std::string& src, const std::vector<LintFinding>& findings) {
  std::string s = src;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  // The separator goes before an item and not after it, so no comma is left at the end. An empty
  // list gives "[]".
  std::string out = "[";
  for (size_t i = 0; i < findings.size(); ++i) {
    const LintFinding& f = findings[i];
    out += std::string(i ? ",\n " : "\n ") + "{\"file\": " + jsonText(s + "/" + f.file) +
           ", \"line\": " + std::to_string(f.line) + ", \"severity\": " + (f.isError ? "\"error\"" : "\"warning\"") +
           ", \"message\": " + jsonText(f.message) + "}";
  }
  return out + (findings.empty() ? "]\n" : "\n]\n");
}

// Exit status: 0 without findings, 1 with at least one, warnings included, and 2 when the command
// line is wrong or lintSource refuses the folder.
int kitLint(int argc, const char* const* argv) {
  bool json = false;
  std::string src;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) json = true;
    else if (src.empty()) src = argv[i];
    else src = "\n";
  }
  // A second folder argument sets src to "\n", which marks too many arguments and leads to the
  // usage text as a missing one does.
  if (src.empty() || src == "\n") {
    std::fputs("usage: zoltkit lint [--json] SRC\n", stderr);
    return 2;
  }
  std::vector<LintFinding> findings;
  std::string error;
  if (lintSource(src, LintOptions(), findings, error) != 0) {
    // Errors about the run itself go to stderr, so the output on stdout holds findings only and
    // can be read by another program.
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (json) {
    std::fputs(lintFindingsJson(src, findings).c_str(), stdout);
  } else {
    for (const LintFinding& f : findings) std::printf("%s\n", lintFindingText(src, f).c_str());
  }
  return findings.empty() ? 0 : 1;
}
