// A scratch folder for fuzz targets that must read their input from a file, removed at exit.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& fuzzScratchFolder() {
  static std::string path;
  if (path.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zolt-fuzz-XXXXXX";
    if (!::mkdtemp(&tmpl[0])) std::abort();
    path = tmpl;
    std::atexit([] { std::filesystem::remove_all(path); });
  }
  return path;
}

// Writes bytes to a file of the scratch folder (folders made first); its path.
inline std::string fuzzScratchFile(const std::string& name, const void* data, size_t size) {
  std::string path = fuzzScratchFolder() + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) std::abort();
  return path;
}
