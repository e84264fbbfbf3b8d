// The picture decoder on arbitrary bytes, and on encoder output with a few bytes changed: it
// must fail or succeed cleanly, and an unchanged encoder result must decode to its pixels.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/picture_format.h"
#include "picture_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> raw;
  decodePictureBytes(data, size, nullptr, &raw);
  if (size <= 4) return 0;

  // Second reading: the input's tail is a small picture, its first bytes say what to change.
  const int width = 1 + data[0] % 12, height = 1 + data[1] % 8;
  const size_t need = (size_t)width * height * 4;
  std::vector<uint8_t> pixels(need);
  for (size_t i = 0; i < need; ++i) pixels[i] = data[4 + i % (size - 4)] & (data[2] | 0x0F);
  std::vector<uint8_t> entry;
  if (encodePicture(pixels.data(), width, height, &entry) != 0) __builtin_trap();
  if (decodePictureBytes(entry.data(), entry.size(), nullptr, &raw) != 0 || raw != pixels) __builtin_trap();
  for (size_t i = 0; i + 1 < size && i < 16; i += 2) entry[data[i] * 131u % entry.size()] ^= data[i + 1];
  decodePictureBytes(entry.data(), entry.size(), nullptr, &raw);
  entry.resize(entry.size() * data[3] / 256);
  decodePictureBytes(entry.data(), entry.size(), nullptr, &raw);
  return 0;
}
