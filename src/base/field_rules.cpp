#include "base/field_rules.h"

#include <cstdint>

#include "base/text_case.h"
#include "platform/platform.h"

const char* const kEndOfList = "_EOL_";

bool isBlankChar(char c) { return c == ' ' || c == '\t'; }
bool isFieldSeparator(char c) { return c == ',' || c == ':'; }

// Finds field n: sets [begin, end) and returns 1, or 0 when the text is blank only, -1 when the
// field does not exist (or the text is empty).
static int locateField(const std::string& text, int n, size_t& begin, size_t& end) {
  if (text.empty() || n < 0) return -1;
  size_t i = 0;
  while (i < text.size() && isBlankChar(text[i])) ++i;
  if (i == text.size()) return 0;
  for (int passed = 0; passed < n; ++passed) {
    while (i < text.size() && !isFieldSeparator(text[i])) ++i;
    if (i >= text.size()) return -1;
    ++i;                                  // past the separator
    if (i >= text.size()) return -1;      // a separator as the last character opens no field
  }
  begin = i;
  while (i < text.size() && !isFieldSeparator(text[i])) ++i;
  end = i;
  return 1;
}

std::string fieldText(const std::string& text, int n) {
  size_t b = 0, e = 0;
  if (locateField(text, n, b, e) != 1) return "";
  return text.substr(b, e - b);
}

std::string fieldTextOrEnd(const std::string& text, int n) {
  size_t b = 0, e = 0;
  int found = locateField(text, n, b, e);
  if (found < 0) return kEndOfList;
  if (found == 0) return "";
  return text.substr(b, e - b);
}

int fieldNumber(const std::string& text, int n) { return numberOf(fieldText(text, n)); }

int fieldCount(const std::string& text) {
  int n = 0;
  size_t b = 0, e = 0;
  while (locateField(text, n, b, e) == 1) ++n;
  return n;
}

static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int numberOf(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && isBlankChar(text[i])) ++i;
  if (i == text.size()) return 0;
  bool negative = false, hex = false;
  if (text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  }
  if (!hex && (i >= text.size() || text[i] < '0' || text[i] > '9')) return 0;
  uint32_t value = 0;  // unsigned so that long digit runs wrap instead of overflowing
  for (; i < text.size(); ++i) {
    int d = hex ? hexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) break;
    value = value * (hex ? 16u : 10u) + (uint32_t)d;
  }
  if (negative) value = 0u - value;
  return (int)(int32_t)value;
}

std::string trimBlanks(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && isBlankChar(text[b])) ++b;
  while (e > b && isBlankChar(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::string withoutBlanks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!isBlankChar(c)) out += c;
  return out;
}

// ";" and "/" are below 0x40, so they never occur as the second byte of a double-byte character.
std::string withoutComment(const std::string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if ((text[i] == ';' && text[i + 1] == ';') || (text[i] == '/' && text[i + 1] == '/'))
      return text.substr(0, i);
  }
  return text;
}

// Splits "a\b/c" at both kinds of separator into components.
static void splitComponents(const std::string& path, std::string& head, std::string& name) {
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) {
    head.clear();
    name = path;
  } else {
    head = path.substr(0, cut);
    name = path.substr(cut + 1);
  }
}

std::string diskCasePath(const std::string& input) {
  std::string path = input.substr(0, input.find('\0'));
  if (path.empty()) return path;
  if (path.back() == '\\') return diskCasePath(path.substr(0, path.size() - 1)) + "\\";
  if (path.size() == 2 && path[1] == ':') return upperCaseText(path);
  if (!platFileExists(path) && !platFolderExists(path)) return path;
  // The disk path names each component as stored; its last component is this one's spelling.
  std::string disk = platDiskPath(path);
  std::string diskHead, diskName, head, name;
  splitComponents(disk, diskHead, diskName);
  splitComponents(path, head, name);
  std::string spelled = platUtf8ToCp932(diskName);
  if (name == "." || name == ".." || name.empty()) spelled = name;
  if (head.empty()) return path.find_first_of("\\/") == 0 ? "\\" + spelled : spelled;
  return diskCasePath(head) + "\\" + spelled;
}
