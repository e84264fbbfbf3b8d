// zoltkit pack, list, extract and which: the engine's archives and the platform's ZIP archives.
#pragma once

#include <string>
#include <vector>

#include "archive/archive_format.h"

// One file to pack, as the command line or a manifest line gives it.
struct PackItem {
  std::string path;     // UTF-8
  std::string name;     // UTF-8; "" = from the file name
  int entryKind = -1;   // additions: -1 = told by the contents
  int lines = -1;       // scripts: -1 = read from the compiled script
  bool noRead = false;  // scripts: lineBase -1, no read flags
};

// Source lines of a compiled script: its header's line count, at least one more than the
// highest line of its records. 0 success, 1 when the bytes are not a compiled script.
int compiledScriptLines(const std::string& compiled, int* lines);
// Entry kind of an addition told by its bytes (Ogg, MPEG, compiled script, picture); -1 unknown.
int detectEntryKind(const std::string& data);
// Reads the items and makes the archive inputs: names, entry kinds and line bases (a running
// sum of source lines from firstLine). *nextLine is the sum after the last script.
int preparePackInputs(int kind, const std::vector<PackItem>& items, int firstLine,
                      std::vector<ArchiveInput>& inputs, long long* nextLine, std::string& error);
// A name from an archive as a relative path below the output folder ("\" taken as "/");
// false for "..", absolute paths, drive letters, control characters and empty names.
bool safeRelativePath(const std::string& utf8Name, std::string* relative);

// The commands; argv[0] is the command's name. Each returns the process status.
int kitPack(int argc, const char* const* argv);
int kitList(int argc, const char* const* argv);
int kitExtract(int argc, const char* const* argv);
int kitWhich(int argc, const char* const* argv);
