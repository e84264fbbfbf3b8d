// The game screens in-process: a headless platform of a chosen size, a graphics archive of
// pictures made for the test and the gothic font for the text they draw.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archives.h"
#include "base/config.h"
#include "base/config_fields.h"
#include "base/engine_state.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "graphics/objects.h"
#include "graphics/sprites.h"
#include "graphics/manpu_fixture.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "support/script_fixture.h"
#include "support/test_support.h"
#include "text/glyph_atlas.h"

struct GamePicture {
  std::string name;
  int w, h;
  std::function<Bgra(int, int)> pixel;
};

// The pixel of a picture (B, G, R, A) at (x, y).
inline Bgra pixelAt(int picture, int x, int y) {
  int w = 0, h = 0;
  platPictureSize(picture, &w, &h);
  const uint8_t* p = platPicturePixels(picture) + ((size_t)y * w + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

struct GameFixture : testing::Test {
  TempDir game;
  int W = 800, H = 600;

  // Opens the game of that screen size with the pictures in its graphics archive.
  void open(int w, int h, const std::vector<GamePicture>& pictures) {
    W = w, H = h;
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platSetGameFolder(game.path);
    ASSERT_EQ(platStart(), 0);
    ASSERT_EQ(platSetGraphicsMode(W, H), 0);
    resetEngineState();
    resetInterpreter();
    clearAllVariables();
    gConfig = GameConfig();
    gConfig.values[kCfgColumnWidth] = 24;
    gEngine.gameMode = 1;
    gEngine.screenWidth = W;
    gEngine.screenHeight = H;
    writeStartArchive(game.path);
    std::vector<ArchiveInput> in;
    for (const GamePicture& p : pictures) {
      ArchiveInput a;
      a.name = p.name;
      a.data = encodedPicture(p.w, p.h, p.pixel);
      in.push_back(a);
    }
    std::string bytes, error;
    ASSERT_EQ(writeArchive(ARCHIVE_GRAPHICS, in, bytes, error), 0) << error;
    writeFile(game.file("zl_gra.zlt"), bytes);
    ASSERT_EQ(openArchives(), 0);
    resetSpritePositions();
    FontSettings f;
    f.name = kFontGothic;
    f.size = 20;
    setGlyphFont(f);
    opened = true;
  }
  void TearDown() override {
    if (!opened) return;
    freeGlyphAtlas();
    clearObjects();
    clearScene();
    clearSprites();
    resetComposition();
    resetImageCaches();
    closeArchives();
    resetInterpreter();
    platShutdown();
    platSetGameFolder(".");
  }
  bool opened = false;
};
