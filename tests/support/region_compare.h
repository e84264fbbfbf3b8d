// Region comparisons of a frame with source pictures, for scenario tests that check what the
// player sees against the game's own pictures rather than frames the engine made.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"

struct Box {
  int x1, y1, x2, y2;
};

// Pixels of the box where a and b differ by more than 2 in a colour channel; b is read at the
// box moved by (-bx, -by), for pictures smaller than the screen. -1 for a box outside either.
inline long differing(int a, int b, Box box, int bx = 0, int by = 0) {
  int aw = 0, ah = 0, bw = 0, bh = 0;
  if (platPictureSize(a, &aw, &ah) != 0 || platPictureSize(b, &bw, &bh) != 0) return -1;
  if (box.x1 < 0 || box.y1 < 0 || box.x2 > aw || box.y2 > ah || box.x2 - bx > bw || box.y2 - by > bh ||
      box.x1 < bx || box.y1 < by)
    return -1;
  const uint8_t* p = platPicturePixels(a);
  const uint8_t* q = platPicturePixels(b);
  long bad = 0;
  for (int y = box.y1; y < box.y2; ++y)
    for (int x = box.x1; x < box.x2; ++x) {
      const uint8_t* s = p + ((size_t)y * aw + x) * 4;
      const uint8_t* t = q + ((size_t)(y - by) * bw + (x - bx)) * 4;
      for (int c = 0; c < 3; ++c)
        if (std::abs(s[c] - t[c]) > 2) {
          ++bad;
          break;
        }
    }
  return bad;
}

// Pictures loaded for a test, freed with it; demo() reads one of demo/pictures.
struct Pictures {
  std::vector<int> held;
  ~Pictures() {
    for (int p : held) platPictureFree(p);
  }
  int load(const std::string& path) {
    int p = platPictureLoadFile(path);
    if (p >= 0) held.push_back(p);
    return p;
  }
  int demo(const std::string& name) { return load(std::string(ZOLT_SOURCE_DIR) + "/demo/pictures/" + name + ".png"); }
};
