// The script compiler: source text (Shift-JIS, or UTF-8 with or without a byte-order mark) to
// the compiled script format, with diagnostics that point at the source line.
#pragma once

#include <string>
#include <vector>

struct CompileDiagnostic {
  int line = 0;          // as an author counts: the first line is 1 (0: the whole file)
  bool isError = false;  // false: a warning
  std::string message;   // CP932
};

struct ScriptCompileOutput {
  std::string bytes;  // the compiled file; empty when there were errors
  std::vector<CompileDiagnostic> diagnostics;
  int errors = 0;
  int warnings = 0;
  bool definition = false;  // the source was a definition script ("#RULE...")
};

// Compiles one source file's bytes; 0 when it compiled without error, 1 otherwise.
int compileScriptSource(const std::string& source, ScriptCompileOutput& out);
// "FILE:LINE: error|warning: message" in UTF-8 (FILE as given, LINE left out when 0).
std::string formatDiagnostic(const std::string& file, const CompileDiagnostic& d);
// Default output path of a source: its path with the last character replaced by "CMP".
std::string compiledPathFor(const std::string& sourcePath);
// zoltkit compile IN.S [OUT]: diagnostics on stderr; 0 success, 1 errors (no file written),
// 2 usage or file trouble.
int runCompileCommand(int argc, const char* const* argv);
