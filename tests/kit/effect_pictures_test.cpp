// The pictures of docs/effects/: each kind of transition halfway from one solid colour to
// another, as the engine draws it. ZOLT_UPDATE_DOCS=1 writes them; otherwise they must match.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kit_test_util.h"
#include "platform/platform.h"

namespace {

// Old scene S248 (32, 64, 128), new scene SFC4 (240, 192, 64).
constexpr int kOld[3] = {32, 64, 128}, kNew[3] = {240, 192, 64};

// How far the screen is from the old colour to the new one, 0 to 1: the mean of each pixel's
// position on the line between them (a wipe's share of the area, a fade's blend).
double newShare(int picture) {
  int w = 0, h = 0;
  platPictureSize(picture, &w, &h);
  const uint8_t* px = platPicturePixels(picture);
  double sum = 0, len = 0;
  for (int k = 0; k < 3; ++k) len += (double)(kNew[k] - kOld[k]) * (kNew[k] - kOld[k]);
  for (int i = 0; i < w * h; ++i) {
    const uint8_t* p = px + 4 * i;
    int rgb[3] = {p[2], p[1], p[0]};
    double dot = 0;
    for (int k = 0; k < 3; ++k) dot += (double)(rgb[k] - kOld[k]) * (kNew[k] - kOld[k]);
    sum += std::min(1.0, std::max(0.0, dot / len));
  }
  return sum / (w * h);
}

}  // namespace

TEST(EffectPictures, EachKindOfTransitionHalfwayMatchesTheDocs) {
  const bool update = std::getenv("ZOLT_UPDATE_DOCS") != nullptr;
  const int effects[] = {1, 11, 12, 15, 17, 19, 20, 22, 23};
  KitTempDir dir;
  for (int effect : effects) {
    SCOPED_TRACE(effect);
    std::string src = dir / ("src" + std::to_string(effect)), game = dir / ("game" + std::to_string(effect));
    writeFile(src + "/game.ini", "gameName = Effects\nscreenSizeCode = 4\nscreenWidth = 320\nscreenHeight = 180\n"
                                 "volumeMaster = 255\n");
    writeFile(src + "/scripts/_start.S", "@BG S248,0\n@SLEEP 100\n@BG SFC4," + std::to_string(effect) +
                                             "\n@SLEEP 10000\n@END\n");
    KitRun r = runKit({"build", src, game});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> argv = {builtProgram("zolt"), "--headless", "--seed", "1", "--frames", "90"};
    for (int f = 0; f < 90; ++f) argv.insert(argv.end(), {"--shot", std::to_string(f) + ":" + game + "/f" + std::to_string(f) + ".png"});
    argv.push_back(game);
    std::string out;
    ASSERT_EQ(runProgram(argv, {"XDG_RUNTIME_DIR=" + dir.path, "ZOLT_SETTINGS_DIR=" + (dir / "settings"),
                                "XDG_DATA_HOME=" + (dir / "data"), "XDG_CACHE_HOME=" + (dir / "cache")},
                         &out),
              0)
        << out;
    // The first frame at least 40 % of the way: halfway, as near as a frame gets.
    int chosen = -1;
    for (int f = 0; f < 90 && chosen < 0; ++f) {
      int p = platPictureLoadFile(game + "/f" + std::to_string(f) + ".png");
      if (p < 0) continue;
      double share = newShare(p);
      platPictureFree(p);
      if (share >= 0.4) chosen = f;
    }
    ASSERT_GE(chosen, 0) << "the transition never reached the new scene";
    std::string made = readFile(game + "/f" + std::to_string(chosen) + ".png");
    int p = platPictureLoadFile(game + "/f" + std::to_string(chosen) + ".png");
    double share = newShare(p);
    platPictureFree(p);
    EXPECT_LT(share, 0.9) << "a frame inside the transition, not its end (frame " << chosen << ")";
    std::string doc = std::string(ZOLT_SOURCE_DIR) + "/docs/effects/effect_" + std::to_string(effect) + ".png";
    if (update) {
      std::filesystem::create_directories(std::filesystem::path(doc).parent_path());
      writeFile(doc, made);
      continue;
    }
    int expected = platPictureLoadFile(doc), actual = platPictureLoadFile(game + "/f" + std::to_string(chosen) + ".png");
    ASSERT_GE(expected, 0) << doc << " is missing (ZOLT_UPDATE_DOCS=1 makes it)";
    int w = 0, h = 0;
    platPictureSize(actual, &w, &h);
    EXPECT_EQ(std::memcmp(platPicturePixels(expected), platPicturePixels(actual), (size_t)w * h * 4), 0) << doc;
    platPictureFree(expected);
    platPictureFree(actual);
  }
}
