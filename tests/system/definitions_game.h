// A game built by the kit from tests/fixtures/definitions (game.ini, "_system", "_sys_mes") with
// what a test adds: its own "_start", lines for the definitions, pictures, voices and effects.
// The game is then played headless in this process.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/options.h"
#include "core/main_loop.h"
#include "kit/kit_test_util.h"
#include "platform/platform.h"
#include "support/test_support.h"
#include "system/system_definitions.h"

inline const std::string kDefinitionFixtures = std::string(ZOLT_SOURCE_DIR) + "/tests/fixtures/definitions/";
inline const std::string kSoundFixtureFolder = std::string(ZOLT_SOURCE_DIR) + "/tests/fixtures/sound/";

struct DefinitionGame {
  TempDir dir;
  std::string src, game;

  DefinitionGame() {
    isolateProcess(dir);
    // The glyph atlas and the system file of each run go to folders of this test.
    ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
    src = dir.file("src");
    game = dir.file("game");
    std::filesystem::copy(kDefinitionFixtures, src, std::filesystem::copy_options::recursive);
  }

  // The definitions fill records of lower layers; later tests of this process start from none.
  ~DefinitionGame() { resetSystemDefinitions(); }

  std::string path(const std::string& name) const { return src + "/" + name; }
  // Adds text at the end of a source file (UTF-8; the kit stores scripts as Shift-JIS).
  void append(const std::string& name, const std::string& text) { writeFile(path(name), readFile(path(name)) + text); }
  void replace(const std::string& name, const std::string& text) { writeFile(path(name), text); }
  void remove(const std::string& name) { std::filesystem::remove(path(name)); }
  void start(const std::string& script) { replace("scripts/_start.S", script); }
  // A sound file of the fixtures under voices/ or se/.
  void sound(const std::string& fixture, const std::string& target) {
    writeFile(path(target), readFile(kSoundFixtureFolder + fixture));
  }
  // A w x h picture of one colour (0xAARRGGBB) as pictures/NAME.png.
  void picture(const std::string& nameUtf8, int w, int h, uint32_t argb) {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platStart();
    int p = platPictureCreate(w, h);
    platPictureFill(p, argb);
    std::filesystem::create_directories(path("pictures"));
    EXPECT_EQ(platPictureSavePng(p, path("pictures/" + nameUtf8 + ".png")), 0);
    platPictureFree(p);
    platShutdown();
  }
  void build() {
    KitRun r = runKit({"build", src, game});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // Plays the built game for a number of frames; extra options may be set by the caller.
  EngineOptions options(int frames) const {
    EngineOptions o;
    o.headless = true;
    o.frames = frames;
    o.gameDir = game;
    o.dumpState = dir.file("state.json");
    return o;
  }
  std::string run(EngineOptions o) {
    EXPECT_EQ(runEngine(o), 0);
    return readFile(o.dumpState);
  }
};
