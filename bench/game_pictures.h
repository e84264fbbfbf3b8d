// Shared by the game-screen benchmarks: a game folder of generated pictures, opened headless.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archives.h"
#include "base/engine_state.h"
#include "picture_encoder.h"
#include "platform/platform.h"

// Builds a small game folder for a benchmark. Pictures are computed from their pixel coordinates,
// encoded and named as archive entries; the caller collects them and passes them on to be written
// beside a one-entry script archive and opened. The folder stays on disk, and its path is returned
// so that the caller can delete it.
inline ArchiveInput benchPicture(const std::string& name, int w, int h, int alphaEdge) {
  std::vector<uint8_t> px((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[((size_t)y * w + x) * 4];
      p[0] = (uint8_t)(x * 3), p[1] = (uint8_t)(y * 5), p[2] = (uint8_t)(x ^ y);
      // With alphaEdge 4, a 99 x 99 picture is clear in rows and columns 0 to 3 and opaque in the
      // other 95 x 95 pixels; 0 makes it wholly opaque.
      p[3] = alphaEdge > 0 && (x < alphaEdge || y < alphaEdge) ? 0 : 255;
    }
  std::vector<uint8_t> out;
  encodePicture(px.data(), w, h, &out);
  ArchiveInput a;
  a.name = name;
  a.data.assign(out.begin(), out.end());
  return a;
}

// Writes the archives to a temporary folder and opens the game at w x h.
inline std::string openBenchGame(const std::vector<ArchiveInput>& pictures, int w, int h) {
  // A writable array, because mkdtemp puts the folder's final name into it.
  char pattern[] = "/tmp/zolt_bench_XXXXXX";
  std::string folder = mkdtemp(pattern);
  std::string bytes, error;
  ArchiveInput start;
  start.name = "_START";
  start.data = std::string("x");
  writeArchive(ARCHIVE_SCRIPT, {start}, bytes, error);
  std::ofstream(folder + "/zl_scr.zlt", std::ios::binary) << bytes;
  writeArchive(ARCHIVE_GRAPHICS, pictures, bytes, error);
  std::ofstream(folder + "/zl_gra.zlt", std::ios::binary) << bytes;
  PlatformOptions o;
  o.headless = true;
  platConfigure(o);
  platSetGameFolder(folder);
  platStart();
  platSetGraphicsMode(w, h);
  gEngine.gameMode = 1;
  gEngine.screenWidth = w;
  gEngine.screenHeight = h;
  openArchives();
  return folder;
}
