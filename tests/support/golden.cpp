/*
 * Decides whether a picture matches its stored PNG, giving "" for success and a readable reason
 * otherwise, so a test can compare the result with "". With the update variable set to exactly "1"
 * it saves the picture and compares nothing. Otherwise sizes are checked before pixels, because
 * one byte count bounds the reads of both buffers, and only the picture loaded here is freed.
 */
#include "support/golden.h"

#include <cstdlib>
#include <cstdio>
#include <filesystem>

#include "platform/platform.h"

std::string compareGolden(const std::string& name, int picture, int tolerance) {
  std::string path = std::string(ZOLT_SOURCE_DIR) + "/tests/golden/" + name + ".png";
  const char* update = std::getenv("ZOLT_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return platPictureSavePng(picture, path) == 0 ? "" : "cannot write " + path;
  }
  int golden = platPictureLoadFile(path);
  if (golden < 0) return "no golden frame " + path + " (run with ZOLT_UPDATE_GOLDEN=1)";
  int w = 0, h = 0, gw = 0, gh = 0;
  platPictureSize(picture, &w, &h);
  platPictureSize(golden, &gw, &gh);
  std::string why;
  if (w != gw || h != gh) {
    why = "size " + std::to_string(w) + "x" + std::to_string(h) + " against " + std::to_string(gw) + "x" +
          std::to_string(gh);
  } else {
    const uint8_t* a = platPicturePixels(picture);
    const uint8_t* b = platPicturePixels(golden);
    long bad = 0;
    size_t first = 0;
    for (size_t i = 0, n = (size_t)w * h * 4; i < n; ++i) {
      if ((i & 3) == 3) continue;  // the screen's alpha is not part of the picture
      if (std::abs(a[i] - b[i]) > tolerance && bad++ == 0) first = i;
    }
    if (bad > 0) {
      char text[160];
      // first is a byte index, four to a pixel: at width 100, 1208 is pixel 302, shown as (2, 3).
      std::snprintf(text, sizeof text, "%ld channels differ; first at (%zu, %zu): %d against %d", bad,
                    first / 4 % w, first / 4 / w, a[first], b[first]);
      why = text;
    }
  }
  platPictureFree(golden);
  return why;
}
