// A scene played by the whole engine, headless, with frames saved by --shot: background,
// sprites, overlay and an object, then a crossfade to another background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "base/options.h"
#include "core/main_loop.h"
#include "picture_encoder.h"
#include "platform/platform.h"
#include "support/golden.h"
#include "support/test_support.h"

namespace {

std::string solidPicture(int w, int h, uint32_t argb, int margin) {
  std::vector<uint8_t> px((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool in = x >= margin && x < w - margin && y >= margin;
      uint32_t c = in ? argb : 0;
      uint8_t* p = &px[((size_t)y * w + x) * 4];
      p[0] = (uint8_t)c, p[1] = (uint8_t)(c >> 8), p[2] = (uint8_t)(c >> 16), p[3] = (uint8_t)(c >> 24);
      if (in && (x / 50 + y / 50) % 2) p[1] = (uint8_t)(p[1] / 2);  // a pattern to see placement by
    }
  std::vector<uint8_t> out;
  encodePicture(px.data(), w, h, &out);
  return std::string(out.begin(), out.end());
}

TEST(SceneRun, ShotsOfAScriptedSceneAndItsCrossfade) {
  TempDir dir;
  isolateProcess(dir);
  std::string game = dir.file("game");
  makeMinimalGame(game,
                  "@BG BG1,0\n@SPR 0,CHA,CHA\n@OVR S0004,0\n@OBJ_SET 0,OBJ,40,40,0\n"
                  "@SLEEP 100\n@BG BG2,2\n@SLEEP 1000\n@END\n",
                  1);
  auto in = [](const std::string& name, const std::string& data) {
    ArchiveInput a;
    a.name = name;
    a.data = data;
    return a;
  };
  std::string bytes, error;
  ASSERT_EQ(writeArchive(ARCHIVE_GRAPHICS,
                         {in("BG1", solidPicture(800, 600, 0xFF3060A0u, 0)),
                          in("BG2", solidPicture(800, 600, 0xFFA06030u, 0)),
                          in("CHA", solidPicture(200, 400, 0xFFE0C0A0u, 10)),
                          in("OBJ", solidPicture(64, 64, 0xFFFF00FFu, 0))},
                         bytes, error),
            0)
      << error;
  writeFile(game + "/zl_gra.zlt", bytes);
  EngineOptions o;
  o.headless = true;
  o.frames = 40;
  o.gameDir = game;
  o.dumpState = dir.file("state.json");
  o.shots = {{4, dir.file("scene.png")}, {16, dir.file("crossfade.png")}, {39, dir.file("after.png")}};
  ASSERT_EQ(runEngine(o), 0);
  EXPECT_NE(readFile(dir.file("state.json")).find("\"gameMode\": 1"), std::string::npos);
  PlatformOptions p;
  p.headless = true;
  platConfigure(p);
  platStart();
  for (const char* name : {"scene", "crossfade", "after"}) {
    int shot = platPictureLoadFile(dir.file(std::string(name) + ".png"));
    ASSERT_GE(shot, 0) << name;
    EXPECT_EQ(compareGolden(std::string("run_") + name, shot), "") << name;
  }
  platShutdown();
}

}  // namespace

// Headless with neither an event script nor --frames nothing can answer a waiting page: the run
// ends after ten seconds of game time at the wait instead of spinning on. A page that goes on by
// itself is not cut short, and with --frames the run keeps to its count.
TEST(SceneRun, HeadlessWithoutInputEndsWhenTheGameWaitsForThePlayer) {
  TempDir dir;
  isolateProcess(dir);
  std::string game = dir.file("game");
  makeMinimalGame(game, "@SLEEP 12000\nひとつめのページ。\n=\n!V1=1\n@END\n", 1);
  EngineOptions o;
  o.headless = true;
  o.gameDir = game;
  o.dumpState = dir.file("state.json");
  ASSERT_EQ(runEngine(o), 0);
  std::string state = readFile(o.dumpState);
  const int frames = std::stoi(field(state, "frameCounter"));
  // 12 s of sleep (750 passes), the page typed, then 625 passes of waiting.
  EXPECT_GT(frames, 750 + 625);
  EXPECT_LT(frames, 750 + 625 + 200);
  EXPECT_EQ(bankValue(state, "V", 1), 0) << "the page was never clicked";

  o.frames = 3000;
  ASSERT_EQ(runEngine(o), 0);
  EXPECT_EQ(std::stoi(field(readFile(o.dumpState), "frameCounter")), 3000);
}
