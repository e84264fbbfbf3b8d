// Writing the kit's output files: never a half-written file under the final name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes data to a temporary file beside utf8Path, flushes it and renames it over the path;
// 0 success, 1 with a message in error.
int writeOutputFile(const std::string& utf8Path, const std::string& data, std::string& error);
// Reads a whole file (UTF-8 path); 0 success, 1 when it cannot be read.
int readInputFile(const std::string& utf8Path, std::string& out);
// The same for byte vectors.
int writeOutputFile(const std::string& utf8Path, const std::vector<uint8_t>& data, std::string& error);
int readInputFile(const std::string& utf8Path, std::vector<uint8_t>& out);
