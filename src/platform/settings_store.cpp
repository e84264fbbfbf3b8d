// The settings store that stands in for the registry: one small UTF-8 ini file per section.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/internal.h"

// Reads and writes named values without a cache: a get parses the whole section file, and a set
// parses it, changes one value and writes everything back. sectionFile finds the file for both,
// under rootFolder. Callers deal in CP932 while paths and contents are UTF-8, so names are
// converted on the way in and text values both ways.
static std::string settingsRoot;

void platSetSettingsRoot(const std::string& utf8Path) { settingsRoot = utf8Path; }

// The first source that is set and not empty wins; it is looked up again at each access.
static std::string rootFolder() {
  if (!settingsRoot.empty()) return settingsRoot;
  if (const char* env = std::getenv("ZOLT_SETTINGS_DIR"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/zolt";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/zolt";
  return "/tmp/zolt-settings";
}

// A key or section name must not climb out of the store: "/" and ".." become "_".
static std::string safeName(const std::string& cp932) {
  // Converted first, since a CP932 character may have the byte of "\" as its second half; in UTF-8
  // that byte is always the character itself.
  std::string s = platCp932ToUtf8(cp932);
  for (char& c : s)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  // With separators gone only a whole name can be special: ".." becomes "_.." and an empty name
  // "_".
  if (s.empty() || s == "." || s == "..") s = "_" + s;
  return s;
}

static std::string sectionFile(const std::string& key, const std::string& section) {
  std::string k = key;
  const std::string prefix = "Software\\";
  if (k.compare(0, prefix.size(), prefix) == 0) k = k.substr(prefix.size());
  return rootFolder() + "/" + safeName(k) + "/" + safeName(section) + ".ini";
}

static std::map<std::string, std::string> readSection(const std::string& file) {
  std::map<std::string, std::string> values;
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return values;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    size_t eq = s.find('=');
    if (eq == std::string::npos) continue;
    // Split at the first "=", so "a=b=c" gives a the value "b=c"; of repeated names the last line
    // wins.
    values[s.substr(0, eq)] = s.substr(eq + 1);
  }
  std::fclose(f);
  return values;
}

static void makeFolders(const std::string& file) {
  // Makes only the parents: "/a/b/c.ini" creates "/a" and "/a/b". A folder that exists already
  // fails harmlessly.
  for (size_t i = 1; i < file.size(); ++i)
    if (file[i] == '/') ::mkdir(file.substr(0, i).c_str(), 0755);
}

static int writeValue(const std::string& key, const std::string& section, const std::string& name,
                      const std::string& utf8Value) {
  std::string file = sectionFile(key, section);
  std::map<std::string, std::string> values = readSection(file);
  std::string n = platCp932ToUtf8(name);
  std::string v = utf8Value;
  // A line break would end the entry early and leave the rest to be read as another line.
  for (char& c : v)
    if (c == '\n' || c == '\r') c = ' ';
  values[n] = v;
  std::string data;
  for (auto& [k, val] : values) data += k + "=" + val + "\n";
  makeFolders(file);
  return writeDiskFileAtomic(file, data);
}

int platSettingsGetInt(const std::string& key, const std::string& section, const std::string& name,
                       int defaultValue) {
  auto values = readSection(sectionFile(key, section));
  auto it = values.find(platCp932ToUtf8(name));
  // An empty value counts as missing here, while platSettingsGetText returns it as empty text.
  if (it == values.end() || it->second.empty()) return defaultValue;
  char* end = nullptr;
  long v = std::strtol(it->second.c_str(), &end, 10);
  // The number must reach the end of the value: "12" gives 12, "12px" the default.
  return (end && *end == '\0') ? (int)v : defaultValue;
}

std::string platSettingsGetText(const std::string& key, const std::string& section,
                                const std::string& name, const std::string& defaultValue) {
  auto values = readSection(sectionFile(key, section));
  auto it = values.find(platCp932ToUtf8(name));
  if (it == values.end()) return defaultValue;
  return platUtf8ToCp932(it->second);
}

int platSettingsSetInt(const std::string& key, const std::string& section, const std::string& name,
                       int value) {
  return writeValue(key, section, name, std::to_string(value));
}

int platSettingsSetText(const std::string& key, const std::string& section,
                        const std::string& name, const std::string& value) {
  return writeValue(key, section, name, platCp932ToUtf8(value));
}
