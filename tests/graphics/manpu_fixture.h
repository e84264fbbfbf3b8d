// Manpu tests in-process: a headless platform, a graphics archive of small pictures and
// definition lines handed to the manpu subsystem directly.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archives.h"
#include "base/config.h"
#include "base/engine_state.h"
#include "base/options.h"
#include "base/variables.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "picture_encoder.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "support/test_support.h"

// Paints small pictures in memory, encodes them and packs them into one graphics archive for manpu
// tests. The colour functions answer for one pixel at a time, so a test can work out the value it
// expects. The archive bytes are built on first use and shared by later tests. The fixture writes
// them to a temporary game folder, then opens them on a headless platform. Because engine state is
// global, setup resets it and teardown clears it before the platform stops.
struct Bgra {
  int b, g, r, a;
};

// "M1".."M3", "N1".."N3": 8 x 8 pictures of one colour each. "QUAD": 40 x 20 in four coloured
// quarters. "SHEET": 30 x 20 cut into 3 x 2 cells of grey 10, 20, ... 60.
inline Bgra solidColour(char letter, int k) {
  // Keep k at 3 or below: 80 * 3 is 240, while 80 * 4 is 320 and would become 64 when stored as a
  // byte.
  return letter == 'M' ? Bgra{0, 0, 80 * k, 255} : Bgra{80 * k, 0, 0, 255};
}
inline Bgra quadPixel(int x, int y) {
  bool right = x >= 20, bottom = y >= 10;
  if (!right && !bottom) return {0, 0, 255, 255};  // red
  if (right && !bottom) return {0, 255, 0, 255};   // green
  if (!right && bottom) return {255, 0, 0, 255};   // blue
  return {0, 255, 255, 255};                       // yellow
}
inline Bgra sheetPixel(int x, int y) {
  // Cells count row by row from 0: pixel (25, 12) is in cell 1 * 3 + 2 = 5, so its grey is 60.
  int cell = (y / 10) * 3 + x / 10;
  int v = 10 * (cell + 1);
  return {v, v, v, 255};
}

inline std::string encodedPicture(int w, int h, const std::function<Bgra(int, int)>& f) {
  std::vector<uint8_t> px((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Bgra c = f(x, y);
      uint8_t* p = &px[((size_t)y * w + x) * 4];
      // Four bytes a pixel, blue first, rows from the top without padding.
      p[0] = (uint8_t)c.b, p[1] = (uint8_t)c.g, p[2] = (uint8_t)c.r, p[3] = (uint8_t)c.a;
    }
  std::vector<uint8_t> out;
  EXPECT_EQ(encodePicture(px.data(), w, h, &out), 0);
  return std::string(out.begin(), out.end());
}

inline const std::string& manpuPictureArchive() {
  static std::string bytes;
  if (!bytes.empty()) return bytes;
  std::vector<ArchiveInput> in;
  auto add = [&](const std::string& name, const std::string& data) {
    ArchiveInput a;
    a.name = name;
    a.data = data;
    in.push_back(a);
  };
  for (char letter : {'M', 'N'})
    for (int k = 1; k <= 3; ++k)
      add(std::string(1, letter) + std::to_string(k), encodedPicture(8, 8, [=](int, int) { return solidColour(letter, k); }));
  add("QUAD", encodedPicture(40, 20, quadPixel));
  add("SHEET", encodedPicture(30, 20, sheetPixel));
  add("CHA", encodedPicture(160, 320, [](int, int) { return Bgra{140, 180, 220, 255}; }));
  add("PARTF", encodedPicture(40, 30, [](int, int) { return Bgra{0, 200, 0, 255}; }));
  // Both gradients stay within a byte: red ends at 40 + 159 = 199 and blue at 60 + 119 = 179.
  add("BGM", encodedPicture(800, 600, [](int x, int y) { return Bgra{60 + y / 5, 90, 40 + x / 5, 255}; }));
  // A drop: blue, rounder at the bottom, transparent around it.
  add("DROP", encodedPicture(16, 24, [](int x, int y) {
    int dx = x - 8, dy = y - 15;
    // Above row 15 the half-width grows with y, from 0 at the tip to 7 at row 14; below, a circle
    // of radius 8 takes over.
    bool in = y < 15 ? (dx < 0 ? -dx : dx) * 15 <= y * 8 : dx * dx + dy * dy <= 64;
    return in ? Bgra{255, 160, 60, 255} : Bgra{0, 0, 0, 0};
  }));
  add("STAR", encodedPicture(12, 12, [](int x, int y) {
    bool in = (x >= 4 && x < 8) || (y >= 4 && y < 8);
    return in ? Bgra{0, 230, 255, 255} : Bgra{0, 0, 0, 0};
  }));
  std::string error;
  EXPECT_EQ(writeArchive(ARCHIVE_GRAPHICS, in, bytes, error), 0) << error;
  return bytes;
}

struct ManpuFixture : testing::Test {
  TempDir game;
  int W = 800, H = 600;

  void SetUp() override {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platSetGameFolder(game.path);
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_EQ(platStart(), 0);
    ASSERT_EQ(platSetGraphicsMode(W, H), 0);
    resetEngineState();
    resetInterpreter();
    clearAllVariables();
    gConfig = GameConfig();
    gEngine.gameMode = 1;
    gEngine.screenWidth = W;
    gEngine.screenHeight = H;
    writeStartArchive(game.path);
    // Must be on disk before openArchives runs.
    writeFile(game.file("zl_gra.zlt"), manpuPictureArchive());
    ASSERT_EQ(openArchives(), 0);
    resetSpritePositions();
  }
  void TearDown() override {
    // Stopping the slots releases their textures, so it comes before platShutdown.
    clearObjects();
    setManpuDefinitions({});
    clearScene();
    clearSprites();
    resetComposition();
    resetImageCaches();
    closeArchives();
    resetInterpreter();
    platShutdown();
    platSetGameFolder(".");
  }
  // One frame of the machine as the frame driver runs it.
  void step(int frames = 1) {
    for (int k = 0; k < frames; ++k) stepManpus();
  }
  // Refers to the live global slot, so a kept reference shows later steps too; n is not checked.
  const ManpuSlot& slot(int n = 0) { return gManpus[n]; }
};
