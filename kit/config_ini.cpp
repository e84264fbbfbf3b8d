/*
 * Converts between ini text and the fixed-size binary configuration file, in both directions.
 * Building starts from an all-zero image, resolves each key to a layout field or to a raw offset,
 * checks the value and writes its bytes in line order, so a later line overrides an earlier one.
 * Dumping writes the non-zero fields as keys, runs that text through the builder again and adds
 * byte lines wherever the result differs from the input. The dump therefore depends on the builder
 * accepting what it writes, and a change to one side's syntax needs the other to follow. The
 * command at the end reads and writes the files around these two conversions and can also print a
 * table of the keys.
 */
#include "config_ini.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "base/config_layout.h"
#include "output_file.h"
#include "platform/platform.h"

namespace {

// Strips spaces and tabs but no line-end characters; the builder removes a trailing "\r" itself
// before it trims.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

// Changes ASCII letters only, so the bytes of multi-byte UTF-8 characters pass through unaltered.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c += 32;
  return s;
}

// Returns at least one part, also for an empty string, so callers may read parts[0] without a
// check. Empty parts are kept: "1,,2" gives "1", "" and "2", and the number parser then rejects
// the middle one.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Decimal, "$" or "0x" hexadecimal, with an optional sign. Values far beyond 32 bits are
// clamped so that the range check reports them.
bool parseNumber(const std::string& text, int64_t* value, bool* hex) {
  std::string s = trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  *hex = false;
  // The sign comes before the prefix: "-$10" parses, "$-10" does not, because "-" is no digit.
  if (i < s.size() && s[i] == '$') {
    *hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    *hex = true;
    i += 2;
  }
  // Nothing is left after the sign or prefix: "", "-", "$" and "0x" are no numbers.
  if (i >= s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d = c >= '0' && c <= '9' ? c - '0'
            : *hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : *hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                            : -1;
    if (d < 0) return false;
    // The clamp after each digit keeps v at 2^40 or below, so the next multiplication by 16 stays
    // far inside 64 bits however long the text is.
    v = v * (*hex ? 16 : 10) + d;
    if (v > (int64_t)1 << 40) v = (int64_t)1 << 40;
  }
  *value = negative ? -v : v;
  if (negative) *hex = false;  // "-$10" is the number -16
  return true;
}

// Turns a parsed number into the bits stored for the type, or gives the error message.
bool numberBits(int type, int64_t v, bool hex, uint32_t* bits, std::string& error) {
  int width = configTypeWidth(type, 0);
  // Worked out in 64 bits because a 4-byte type needs 2^32 - 1, which a signed 32-bit int cannot
  // hold.
  int64_t unsignedMax = ((int64_t)1 << (8 * width)) - 1;
  bool isSigned = type == CONFIG_INT8 || type == CONFIG_INT16 || type == CONFIG_INT32;
  // For int8 the width is 1, which gives -128 to 127; an unsigned type starts at 0 and ends at
  // unsignedMax.
  int64_t lo = isSigned ? -((int64_t)1 << (8 * width - 1)) : 0;
  int64_t hi = isSigned ? ((int64_t)1 << (8 * width - 1)) - 1 : unsignedMax;
  // A hexadecimal value is a bit pattern: $FFFF is a valid int16 (-1).
  if (hex && v >= 0 && v <= unsignedMax) {
    *bits = (uint32_t)v;
    return true;
  }
  // Decimal values end up here, as do hexadecimal ones too large for the width. For int16, 65535
  // is refused although $FFFF was accepted above, and $10000 is refused as well.
  if (v < lo || v > hi) {
    error = "value " + std::to_string(v) + " is out of range for " + configTypeName(type, 0) + " (" +
            std::to_string(lo) + " to " + std::to_string(hi) + ")";
    return false;
  }
  *bits = (uint32_t)v;
  return true;
}

// Stores the low bytes of the value, lowest byte first. An int16 of -2 arrives as 0xFFFFFFFE and
// is stored as FE FF. The offset is not checked here, so the caller must pass one whose full width
// lies inside raw.
void putNumber(std::string& raw, int offset, int type, uint32_t bits) {
  int width = configTypeWidth(type, 0);
  for (int i = 0; i < width; ++i) raw[offset + i] = (char)((bits >> (8 * i)) & 0xFF);
}

size_t countOf(const std::string& s, char c) {
  size_t n = 0;
  for (char x : s) n += x == c;
  return n;
}

// Converts a UTF-8 text value for a field of `width` bytes; false with the message.
bool textBytes(const std::string& value, int width, std::string* out, std::string& error) {
  std::string v = value;
  // One outer pair of quotes is removed, which lets a text keep spaces at its ends, since the
  // value was trimmed before. Quotes further inside stay as they are and need no escaping; a
  // single lone quote is kept as text.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (!platIsValidUtf8(v)) {
    error = "text is not valid UTF-8";
    return false;
  }
  std::string cp = platUtf8ToCp932(v);
  // More question marks after the conversion than before mean that some character was replaced by
  // "?". Comparing the counts lets a text contain question marks of its own. The byte 0x3F never
  // occurs inside a multi-byte character in either encoding, so counting bytes is enough.
  if (countOf(cp, '?') > countOf(v, '?')) {
    error = "text \"" + v + "\" holds characters that Shift-JIS cannot store";
    return false;
  }
  // Zero is what putText pads with, so a zero inside the text could not be told from the padding.
  if (cp.find('\0') != std::string::npos) {
    error = "text holds a zero byte";
    return false;
  }
  // The limit counts Shift-JIS bytes, not characters: five full-width characters take 10 bytes. A
  // text may fill the width exactly, and then no zero byte follows it.
  if ((int)cp.size() > width) {
    error = "text of " + std::to_string(cp.size()) + " bytes is too long for its width of " +
            std::to_string(width) + " bytes";
    return false;
  }
  *out = cp;
  return true;
}

// Writes the full width and fills the rest with zeros, so a shorter text set by a later line
// leaves no tail of the earlier one. The caller has checked that cp fits.
void putText(std::string& raw, int offset, int width, const std::string& cp) {
  for (int i = 0; i < width; ++i) raw[offset + i] = i < (int)cp.size() ? cp[i] : '\0';
}

// Accepts plain digits without a sign. The limit of six digits keeps the result at 999999 or less,
// so the int cannot overflow. On failure *index keeps its old value, which lets a caller preset
// it.
bool parseIndex(const std::string& s, int* index) {
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *index = v;
  return true;
}

// "at.OFFSET.TYPE" → offset, type, width; false with the message.
bool parseGenericKey(const std::vector<std::string>& parts, int* offset, int* type, int* width, std::string& error) {
  if (parts.size() != 3) {
    error = "the generic form is at.OFFSET.int8|uint8|int16|uint16|int32|textN";
    return false;
  }
  int64_t off = 0;
  bool hex = false;
  // The offset goes through the number parser, so it may be hexadecimal: "at.$10.int16" means
  // offset 16.
  if (!parseNumber(parts[1], &off, &hex) || off < 0) {
    error = "bad offset \"" + parts[1] + "\"";
    return false;
  }
  std::string t = lower(parts[2]);
  static const struct { const char* name; int type; } kinds[] = {
      {"int8", CONFIG_INT8}, {"uint8", CONFIG_UINT8}, {"int16", CONFIG_INT16},
      {"uint16", CONFIG_UINT16}, {"int32", CONFIG_INT32}};
  *type = -1;
  for (const auto& k : kinds)
    if (t == k.name) *type = k.type;
  // The fixed types bring their own width, while "textN" takes it from the digits: "text16" is a
  // text of 16 bytes. "text" alone and "text0" are refused.
  if (*type >= 0) {
    *width = configTypeWidth(*type, 0);
  } else if (t.size() > 4 && t.compare(0, 4, "text") == 0 && parseIndex(t.substr(4), width) && *width > 0) {
    *type = CONFIG_TEXT;
  } else {
    error = "unknown type \"" + parts[2] + "\" (int8, uint8, int16, uint16, int32 or textN)";
    return false;
  }
  // The whole value has to fit, not just its first byte: in a 4096-byte file an int16 may start at
  // 4094 but not at 4095. The sum is taken in 64 bits, and parseNumber's clamp keeps a huge offset
  // from overflowing it before the cast to int below.
  if (off + *width > kConfigFileSize) {
    error = "offset " + std::to_string(off) + " with " + std::to_string(*width) +
            " bytes is outside the 4096-byte file";
    return false;
  }
  *offset = (int)off;
  return true;
}

// Labels for the numbers of a four-number field, used in error messages and in the key table.
// Fields with an indexed key are described by position and size, those without an index by two
// corners.
const char* valueNames(const ConfigField& f) {
  if (f.values != 4) return "";
  return f.firstIndex >= 0 ? "x, y, width, height" : "x1, y1, x2, y2";
}

// Names of the configuration values the layout uses; "value.N" stays accepted for each. An
// array name is written name.1 to name.COUNT.
struct ValueName {
  const char* name;
  int index;  // the configuration value [N] of the first element
  int count;  // 1 for a single value
  const char* meaning;
  const char* unit;
  const char* fallback;  // what 0 means
};

// The index ranges must not overlap, because nameForValue takes the first row that covers an
// index. An array occupies count values in a row: quickButtonX covers 53 to 68, so quickButtonY
// starts at 69. Names are matched without regard to case, so two names must differ in more than
// that.
const ValueName kValueNames[] = {
    {"messageColumnWidth", 17, 1, "message window: width of a full-width character (a half-width one takes half)", "pixels", "0: must be set"},
    {"messageLineHeight", 18, 1, "message window: distance from one text line to the next", "pixels", "0: must be set"},
    {"messageCharsPerLine", 19, 1, "message window: full-width characters a line holds; longer lines break onto the next", "characters", "0: one a line"},
    {"messageLinesPerPage", 20, 1, "message window: text lines a page holds", "lines", "0: one"},
    {"messageWindowWidth", 21, 1, "message window: width (the size of its picture sys_tw)", "pixels", "0: must be set"},
    {"messageWindowHeight", 22, 1, "message window: height", "pixels", "0: must be set"},
    {"messageWindowX", 23, 1, "message window: left edge on the screen", "pixels", "0"},
    {"messageWindowY", 24, 1, "message window: top edge on the screen", "pixels", "0"},
    {"messageTextWidth", 25, 1, "message window: width of the text area (also the width of choice buttons without sys_sel)", "pixels", "0"},
    {"messageTextHeight", 26, 1, "message window: height of the text area", "pixels", "0"},
    {"messageX", 27, 1, "message window: where the text starts inside the window, x", "pixels", "0"},
    {"messageY", 28, 1, "message window: where the text starts inside the window, y", "pixels", "0"},
    {"fullColumnWidth", 29, 1, "full-screen text: width of a full-width character", "pixels", "0"},
    {"fullLineHeight", 30, 1, "full-screen text: distance from one text line to the next", "pixels", "0"},
    {"fullCharsPerLine", 31, 1, "full-screen text: full-width characters a line holds", "characters", "0: one a line"},
    {"fullLinesPerPage", 32, 1, "full-screen text: text lines a page holds", "lines", "0: one"},
    {"fullWindowWidth", 33, 1, "full-screen text: window width", "pixels", "0"},
    {"fullWindowHeight", 34, 1, "full-screen text: window height", "pixels", "0"},
    {"fullWindowX", 35, 1, "full-screen text: window x (the text itself starts at the screen origin)", "pixels", "0"},
    {"fullWindowY", 36, 1, "full-screen text: window y", "pixels", "0"},
    {"fullTextWidth", 37, 1, "full-screen text: width of the text area", "pixels", "0"},
    {"fullTextHeight", 38, 1, "full-screen text: height of the text area", "pixels", "0"},
    {"fullX", 39, 1, "full-screen text: where the text starts, x", "pixels", "0"},
    {"fullY", 40, 1, "full-screen text: where the text starts, y", "pixels", "0"},
    {"namePlateStyle", 41, 1, "name plate: 0 the plate picture sys_np with the name, other values the name alone", "choice", "0"},
    {"nameCentred", 42, 1, "name plate: non-zero centres the name in its picture", "switch", "0"},
    {"namePlateX", 45, 1, "name plate: position relative to the message window, x", "pixels", "0"},
    {"namePlateY", 46, 1, "name plate: position relative to the message window, y (negative: above it)", "pixels", "0"},
    {"namePictureWidth", 47, 1, "name plate: width of the name picture", "pixels", "0"},
    {"namePictureHeight", 48, 1, "name plate: height of the name picture", "pixels", "0"},
    {"nameOffsetX", 49, 1, "name plate: where the name starts inside the plate, x", "pixels", "0"},
    {"nameOffsetY", 50, 1, "name plate: where the name starts inside the plate, y", "pixels", "0"},
    {"quickButtonsOnScreen", 52, 1, "window buttons: non-zero places them from the screen origin, else from the window's", "switch", "0"},
    {"quickButtonX", 53, 16, "window buttons: x of button N (1 to 16)", "pixels", "0"},
    {"quickButtonY", 69, 16, "window buttons: y of button N (1 to 16)", "pixels", "0"},
    {"clickIconPingPong", 85, 1, "click-wait icon: non-zero runs its frames forth and back", "switch", "0"},
    {"clickIconFrames", 86, 1, "click-wait icon: frames in the strip sys_clickw", "frames", "0: no icon"},
    {"clickIconTicks", 87, 1, "click-wait icon: screen frames each icon frame is shown", "frames", "0"},
    {"clickIconX", 88, 1, "click-wait icon: position in the message window, x", "pixels", "0"},
    {"clickIconY", 89, 1, "click-wait icon: position in the message window, y", "pixels", "0"},
    {"textIndent", 91, 1, "message text: lines start two columns in (an opening bracket at 0)", "switch", "0"},
    {"autoLineCount", 92, 1, "message text: characters a line and lines a page follow from the text area and the character size", "switch", "0"},
    {"autoTiming", 93, 1, "message text: the auto mode waits by the characters shown", "switch", "0"},
    {"autoWrap", 97, 1, "message text: 1 wraps message lines automatically", "switch", "0"},
    {"choiceCentreY", 193, 1, "choices: the line the buttons are centred on", "pixels", "0: the screen's middle, or above the window"},
    {"choiceLeft", 194, 1, "choices: left edge of the buttons", "pixels", "0: centred"},
    {"choiceGap", 195, 1, "choices: gap between two buttons", "pixels", "0: 20"},
};

// The configuration value a named key stands for; -1 when the key is no value name.
int valueForName(const std::vector<std::string>& parts) {
  // Array names count from 1: "quickButtonY.3" gives 69 + 3 - 1 = 71. A single value takes no
  // index, so "messageX.1" is not a value name. The result -1 is not yet an error; the builder
  // goes on to look the key up in the layout.
  for (const ValueName& v : kValueNames) {
    if (lower(v.name) != lower(parts[0])) continue;
    if (v.count == 1) return parts.size() == 1 ? v.index : -1;
    int n = 0;
    if (parts.size() != 2 || !parseIndex(parts[1], &n) || n < 1 || n > v.count) return -1;
    return v.index + n - 1;
  }
  return -1;
}

// The key a dump writes for configuration value [index]: its name, or "" when it has none.
std::string nameForValue(int index) {
  // The reverse of valueForName: 71 becomes "quickButtonY.3" and 27 becomes "messageX".
  for (const ValueName& v : kValueNames)
    if (index >= v.index && index < v.index + v.count)
      return v.count == 1 ? v.name : std::string(v.name) + "." + std::to_string(index - v.index + 1);
  return "";
}

}  // namespace

// Returns 0 with the finished image in out, or 1 with out empty if any line was bad. Bad lines are
// skipped rather than ending the run, so one pass reports the errors of the whole file. Text is
// appended to messages, which may hold warnings even on success.
int buildConfigFromIni(const std::string& iniText, const std::string& fileLabel, std::string& out,
                       std::string& messages) {
  out.clear();
  // Every byte no key sets stays zero; the dump relies on this when it leaves zero fields out.
  std::string raw(kConfigFileSize, '\0');
  std::string text = iniText;
  // A UTF-8 byte order mark would otherwise become part of the first key or hide a comment sign on
  // the first line.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::vector<std::string> lines = split(text, '\n');
  std::map<std::string, int> seen;  // key → line
  int errors = 0;
  for (size_t n = 0; n < lines.size(); ++n) {
    const int lineNo = (int)n + 1;
    std::string where = fileLabel + ":" + std::to_string(lineNo) + ": ";
    auto fail = [&](const std::string& message) {
      messages += where + "error: " + message + "\n";
      ++errors;
    };
    std::string line = lines[n];
    // This has to come before trim, which stops at a "\r" and would leave the spaces in front of
    // it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = trim(line);
    // Comment signs count only at the start of a line; a ";" or "#" after a value belongs to that
    // value.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    // Splits at the first "=", so a text value may contain more of them.
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      fail("expected KEY = VALUE");
      continue;
    }
    std::string key = trim(line.substr(0, eq));
    std::string value = trim(line.substr(eq + 1));
    std::vector<std::string> parts = split(key, '.');
    std::string error;
    // A named value is the same key as its value.N.
    int named = valueForName(parts);
    // From here on a named key takes the same path as its numbered form: "messageX" continues as
    // "value" with index "27".
    if (named >= 0) parts = {"value", std::to_string(named)};

    // Gives both spellings of a named value one identity, so "messageX" followed by "value.27"
    // draws the warning. Other keys are compared by their lowercase text. An "at." key that covers
    // the bytes of a field counts as a different key: no warning appears, and the later line still
    // overwrites the earlier one.
    std::string identity = named >= 0 ? "value." + std::to_string(named) : lower(key);
    if (seen.count(identity)) {
      messages += where + "warning: " + key + " is set again (first on line " +
                  std::to_string(seen[identity]) + "); the later value wins\n";
    } else {
      seen[identity] = lineNo;
    }

    // Raw offsets bypass the layout table, so they can reach bytes that no field holds.
    if (lower(parts[0]) == "at") {
      int offset = 0, type = 0, width = 0;
      if (!parseGenericKey(parts, &offset, &type, &width, error)) {
        fail(error);
        continue;
      }
      if (type == CONFIG_TEXT) {
        std::string cp;
        if (!textBytes(value, width, &cp, error)) fail(error);
        else putText(raw, offset, width, cp);
        continue;
      }
      int64_t v = 0;
      bool hex = false;
      uint32_t bits = 0;
      if (!parseNumber(value, &v, &hex)) fail("bad number \"" + value + "\"");
      else if (!numberBits(type, v, hex, &bits, error)) fail(error);
      else putNumber(raw, offset, type, bits);
      continue;
    }

    if (parts.size() > 2) {
      fail("unknown key \"" + key + "\"");
      continue;
    }
    // -1 stands for a key without an index. parseIndex never yields a negative number, so the two
    // cases cannot be confused.
    int index = -1;
    if (parts.size() == 2 && !parseIndex(parts[1], &index)) {
      fail("unknown key \"" + key + "\"");
      continue;
    }
    int element = 0;
    int at = findConfigField(parts[0], index, &element);
    bool wholeArray = false;
    if (at < 0 && index == -1) {
      // "key = a, b, c" fills a plain array of numbers from its first element.
      int matches = 0;
      for (int i = 0; i < kConfigFieldCount; ++i) {
        if (lower(kConfigFields[i].key) == lower(parts[0])) {
          ++matches;
          at = i;
        }
      }
      // A bare key fills an array only if exactly one layout row has that name and its elements
      // are single numbers. With several rows the starting point would be unclear, and with texts
      // or number groups the commas could not be assigned to elements, so those keys need an
      // index.
      const ConfigField* f = matches ? &kConfigFields[at] : nullptr;
      if (matches == 1 && f->type != CONFIG_TEXT && f->values == 1) {
        wholeArray = true;
      } else if (matches > 0) {
        fail(key + " needs an index (" + key + ".N)");
        continue;
      }
    }
    if (at < 0) {
      fail("unknown key \"" + key + "\"");
      continue;
    }
    const ConfigField& f = kConfigFields[at];
    if (f.type == CONFIG_TEXT) {
      // The text is not split at commas, unlike numbers, so it may contain them.
      std::string cp;
      if (!textBytes(value, f.width, &cp, error)) fail(error);
      else putText(raw, configValueOffset(f, element, 0), f.width, cp);
      continue;
    }
    std::vector<std::string> items = split(value, ',');
    int expected = wholeArray ? f.count : f.values;
    // A field of several numbers needs exactly that many. A plain array takes from one number up
    // to its count: three numbers for 16 elements set the first three and leave the others as they
    // were. An empty value still gives one empty item, which fails below as a bad number.
    if ((f.values > 1 && (int)items.size() != expected) || (int)items.size() > expected) {
      if (f.values > 1)
        fail(key + " takes " + std::to_string(f.values) + " numbers (" + valueNames(f) + ")");
      else
        fail("too many values for " + key + " (at most " + std::to_string(expected) + ")");
      continue;
    }
    // All items are parsed before any is stored, and the loop stops at the first bad one, so a
    // line adds at most one error here and writes nothing if it fails.
    std::vector<uint32_t> bits(items.size());
    bool good = true;
    for (size_t i = 0; i < items.size() && good; ++i) {
      int64_t v = 0;
      bool hex = false;
      if (!parseNumber(items[i], &v, &hex)) {
        fail("bad number \"" + trim(items[i]) + "\"");
        good = false;
      } else if (!numberBits(f.type, v, hex, &bits[i], error)) {
        fail(error);
        good = false;
      }
    }
    if (!good) continue;
    for (size_t i = 0; i < items.size(); ++i) {
      // For a whole array, item i is element i; otherwise the element is fixed by the key and item
      // i is one of the numbers inside it.
      int offset = wholeArray ? configValueOffset(f, (int)i, 0) : configValueOffset(f, element, (int)i);
      putNumber(raw, offset, f.type, bits[i]);
    }
  }
  if (errors > 0) return 1;
  // Looks at the finished bytes rather than at the keys, so volumes set through "at." lines count
  // too. This is a warning and does not change the status.
  bool silent = true;
  for (int i = 1545; i <= 1549; ++i) silent = silent && raw[i] == 0;
  if (silent)
    messages += fileLabel +
                ": warning: the default volumes volumeMaster to volumeFifth ([209] to [213]) are all 0;"
                " every sound would be silent\n";
  out = raw;
  return 0;
}

// Fields marked hex are printed as a bit pattern, which numberBits takes back even for a signed
// type: an int32 of -1 becomes $FFFFFFFF. The number is padded to six digits, or to eight above
// 0xFFFFFF, so 255 becomes $0000FF.
static std::string numberText(const ConfigField& f, int64_t v) {
  if (f.hex) {
    char buf[16];
    std::snprintf(buf, sizeof buf, (uint32_t)v > 0xFFFFFF ? "$%08X" : "$%06X", (unsigned)(uint32_t)v);
    return buf;
  }
  return std::to_string(v);
}

// A text the ini can carry and that converts back to the same bytes.
static bool printableText(const std::string& cp, std::string* utf8) {
  // A line break inside a text would end the ini line early, so texts with control characters are
  // left to the byte lines.
  for (unsigned char c : cp)
    if (c < 0x20 || c == 0x7F) return false;
  *utf8 = platCp932ToUtf8(cp);
  // The bytes are converted there and back because several Shift-JIS codes can stand for one
  // character; such a text would come back with different bytes.
  return platUtf8ToCp932(*utf8) == cp && platIsValidUtf8(*utf8);
}

// Turns a configuration file into ini text from which buildConfigFromIni restores the same bytes.
// Fields that are zero or empty are left out, since the builder starts from zeros.
std::string dumpConfigToIni(const std::string& bytes) {
  // The buffer starts as zeros, so a short input reads as if padded with them; bytes beyond the
  // file size are ignored.
  uint8_t raw[kConfigFileSize] = {};
  std::memcpy(raw, bytes.data(), bytes.size() < sizeof raw ? bytes.size() : sizeof raw);
  std::string ini;
  for (int i = 0; i < kConfigFieldCount; ++i) {
    const ConfigField& f = kConfigFields[i];
    for (int e = 0; e < f.count; ++e) {
      std::string key = f.key;
      if (f.firstIndex >= 0) key += "." + std::to_string(f.firstIndex + e);
      // Prefers the descriptive name where kValueNames has one. The builder maps it back to the
      // same value.
      if (std::string(f.key) == "value" && f.configIndex >= 0 && !nameForValue(f.configIndex + e).empty())
        key = nameForValue(f.configIndex + e);
      if (f.type == CONFIG_TEXT) {
        std::string cp = configReadText(raw, configValueOffset(f, e, 0), f.width), utf8;
        // A text that is skipped here is not lost: its bytes differ from the rebuilt image and
        // come out as byte lines below.
        if (!cp.empty() && printableText(cp, &utf8)) ini += key + " = \"" + utf8 + "\"\n";
        continue;
      }
      std::string line;
      bool any = false;
      for (int v = 0; v < f.values; ++v) {
        int64_t n = configReadNumber(raw, configValueOffset(f, e, v), f.type);
        // A group is written whole as soon as one of its numbers is non-zero, because the builder
        // insists on the full count.
        any = any || n != 0;
        line += (v ? ", " : "") + numberText(f, n);
      }
      if (any) ini += key + " = " + line + "\n";
    }
  }
  // Whatever the keys do not give back (bytes no field holds, bytes after a text's end, texts
  // the ini cannot carry) follows byte by byte.
  std::string rebuilt, ignored;
  // Uses the real builder, so the comparison shows what reading this text back would give. Its
  // messages, such as the warning about silent volumes, are dropped.
  if (buildConfigFromIni(ini, "dump", rebuilt, ignored) != 0) {
    // Never expected; the byte form alone still gives the file back.
    ini.clear();
    rebuilt.assign(kConfigFileSize, '\0');
  }
  // These lines must follow the keys, because the later line wins when both touch a byte. A byte 5
  // that holds 200 but was rebuilt as 0 gives "at.5.uint8 = 200".
  for (int i = 0; i < kConfigFileSize; ++i)
    if ((uint8_t)rebuilt[i] != raw[i])
      ini += "at." + std::to_string(i) + ".uint8 = " + std::to_string(raw[i]) + "\n";
  return ini;
}

// Builds the key reference as Markdown from the same tables the builder and the dump use, so a new
// row in either table appears here without further work.
std::string configKeysTable() {
  std::string md = "| Key | Offset | Type | Value | Meaning |\n|---|---|---|---|---|\n";
  for (int i = 0; i < kConfigFieldCount; ++i) {
    const ConfigField& f = kConfigFields[i];
    std::string key = f.key, offset = std::to_string(f.offset), type = configTypeName(f.type, f.width);
    if (f.firstIndex >= 0) {
      key += f.count > 1 ? "." + std::to_string(f.firstIndex) + " to ." + std::to_string(f.firstIndex + f.count - 1)
                         : "." + std::to_string(f.firstIndex);
      // The offset of an array reads as the first offset plus the stride times n, with n counted
      // from 0 and not from the index shown in the key.
      if (f.count > 1) offset += " + " + std::to_string(f.stride) + "n";
    }
    if (f.values > 1) type = std::to_string(f.values) + " x " + type + " (" + valueNames(f) + ")";
    std::string value;
    if (f.configIndex >= 0) {
      // An indexed field spans one configuration value per element, one without an index spans one
      // per number: four numbers starting at value 10 read "[10] to [13]".
      int last = f.configIndex + (f.firstIndex >= 0 ? f.count : f.values) - 1;
      value = "[" + std::to_string(f.configIndex) + "]";
      if (last > f.configIndex) value += " to [" + std::to_string(last) + "]";
    }
    md += "| `" + key + "` | " + offset + " | " + type + " | " + value + " | " + f.meaning + " |\n";
  }
  md += "\nNamed values (each the same key as its value.N):\n\n"
        "| Name | Value | Meaning | Unit | Default |\n|---|---|---|---|---|\n";
  // An array name shows its whole span: quickButtonX appears as ".1 to .16" with "[53] to [68]".
  for (const ValueName& v : kValueNames) {
    std::string name = v.name, value = "[" + std::to_string(v.index) + "]";
    if (v.count > 1) {
      name += ".1 to ." + std::to_string(v.count);
      value += " to [" + std::to_string(v.index + v.count - 1) + "]";
    }
    md += "| `" + name + "` | " + value + " | " + v.meaning + " | " + v.unit + " | " + v.fallback + " |\n";
  }
  return md;
}

static const char* kConfigUsage =
    "usage: zoltkit config build IN.ini OUT\n"
    "       zoltkit config dump FILE\n"
    "       zoltkit config keys\n";

// Here argv[0] is the word "config" and argv[1] the action, so "config build IN.ini OUT" has argc
// 4. Returns 0 on success, 1 when reading, building or writing fails, and 2 for a wrong call.
int kitConfig(int argc, const char* const* argv) {
  std::string sub = argc >= 2 ? argv[1] : "";
  if (sub == "build" && argc == 4) {
    std::string ini, out, messages, error;
    if (readInputFile(argv[2], ini) != 0) {
      std::fprintf(stderr, "zoltkit: cannot read %s\n", argv[2]);
      return 1;
    }
    int status = buildConfigFromIni(ini, argv[2], out, messages);
    // Printed before the status is checked, because a successful build can carry warnings too.
    std::fputs(messages.c_str(), stderr);
    // Returning here means the output file is not touched when the ini has errors.
    if (status != 0) return 1;
    if (writeOutputFile(argv[3], out, error) != 0) {
      std::fprintf(stderr, "zoltkit: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (sub == "dump" && argc == 3) {
    std::string bytes;
    if (readInputFile(argv[2], bytes) != 0) {
      std::fprintf(stderr, "zoltkit: cannot read %s\n", argv[2]);
      return 1;
    }
    // A wrong size is reported but does not stop the dump. The warning goes to stderr, which keeps
    // the ini text on stdout usable when it is redirected to a file.
    if (bytes.size() != kConfigFileSize)
      std::fprintf(stderr, "%s: warning: %zu bytes instead of 4096; %s\n", argv[2], bytes.size(),
                   bytes.size() < kConfigFileSize ? "the rest reads as zero" : "only the first 4096 are read");
    std::fputs(dumpConfigToIni(bytes).c_str(), stdout);
    return 0;
  }
  if (sub == "keys" && argc == 2) {
    std::fputs(configKeysTable().c_str(), stdout);
    return 0;
  }
  // Also reached by a known action with the wrong number of arguments, since each branch above
  // checks argc as well.
  std::fputs(kConfigUsage, stderr);
  return 2;
}
