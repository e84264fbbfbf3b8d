// Archive entries for games that scenario tests build by hand: a named entry, and a picture of
// one colour in the engine's format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "picture_encoder.h"

inline ArchiveInput entry(const std::string& name, const std::string& data) {
  ArchiveInput a;
  a.name = name;
  a.data = data;
  return a;
}

inline std::string solid(int w, int h, uint32_t argb) {
  std::vector<uint8_t> px((size_t)w * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = (uint8_t)argb, px[i + 1] = (uint8_t)(argb >> 8), px[i + 2] = (uint8_t)(argb >> 16);
    px[i + 3] = (uint8_t)(argb >> 24);
  }
  std::vector<uint8_t> out;
  encodePicture(px.data(), w, h, &out);
  return std::string(out.begin(), out.end());
}
