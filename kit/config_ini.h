// "_CONFIG.ZLT" from and to a game.ini: one "key = value" a line, the keys of the layout table
// and the generic "at.OFFSET.TYPE" form.
#pragma once

#include <string>

// Builds the 4096 bytes from UTF-8 ini text. Diagnostics ("FILE:LINE: error: ...", warnings
// too) are appended to messages, FILE being fileLabel. 0 success, 1 when any error was found
// (out is then empty).
int buildConfigFromIni(const std::string& iniText, const std::string& fileLabel, std::string& out,
                       std::string& messages);
// The ini text (UTF-8) that builds exactly these bytes back: the non-zero fields by key, then
// any byte no key reproduces in the generic form. Shorter input counts as zero-filled.
std::string dumpConfigToIni(const std::string& bytes);
// A Markdown table of every key: key, offset, type, configuration value, meaning.
std::string configKeysTable();
// zoltkit config build|dump|keys ...; argv[0] is "config". Returns the process status.
int kitConfig(int argc, const char* const* argv);
