// PNG and JPEG loading on arbitrary bytes, as the engine loads a loose picture (into a picture,
// then a texture) and as the kit's picture encoder reads its input and encodes it.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/picture_format.h"
#include "picture_encoder.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platSetGraphicsMode(64, 48);
    return platStart() == 0;
  }();
  if (!ready) return 0;
  int picture = platPictureLoadMemory(data, size);
  if (picture < 0) return 0;
  int width = 0, height = 0;
  if (platPictureSize(picture, &width, &height) != 0 || width <= 0 || height <= 0) std::abort();
  // Small pictures only: the encoder's optimal parse is slow on large ones.
  if ((int64_t)width * height <= 4096) {
    int texture = platTextureFromPicture(picture);
    platTextureFree(texture);
    std::vector<uint8_t> encoded;
    if (encodePicture(platPicturePixels(picture), width, height, &encoded) != 0) std::abort();
  }
  platPictureFree(picture);
  return 0;
}
