// Textures: drawable pictures, sharing pixels with the picture they came from.
#include <cstring>

#include "platform/handle_table.h"
#include "platform/internal.h"

namespace {

// Hands out handles to textures whose pixels are shared by reference until someone writes. The
// serial marks a state of the pixels: storing, asking for write access and copying from the back
// buffer each give a new one, while a shared copy keeps the serial it had. Writers therefore go
// through textureBufferForWrite, which detaches the buffer before handing it out.
struct Texture {
  bool rule = false;
  uint64_t serial = 0;
  PixelBuffer buf;
};

HandleTable<Texture> textures;
uint64_t lastSerial = 0;

Texture* find(int handle) { return textures.find(handle); }

int store(const PixelBuffer& buf, bool rule) {
  Texture t;
  t.rule = rule;
  t.serial = ++lastSerial;
  t.buf = buf;
  return textures.store(std::move(t));
}

}  // namespace

const PixelBuffer* textureBuffer(int texture) {
  Texture* t = find(texture);
  return t ? &t->buf : nullptr;
}

uint64_t textureSerial(int texture) {
  Texture* t = find(texture);
  // Serials start at 1, so 0 can stand for no texture.
  return t ? t->serial : 0;
}

bool textureIsRule(int texture) {
  Texture* t = find(texture);
  return t && t->rule;
}

PixelBuffer* textureBufferForWrite(int texture) {
  Texture* t = find(texture);
  if (!t) return nullptr;
  detachBuffer(t->buf);
  // Renewed once per call, before the caller writes, so later writes through a kept pointer do not
  // show in the serial.
  t->serial = ++lastSerial;
  return &t->buf;
}

void texturesFreeAll() {
  summaryTextureFreed();
  textures.releaseAll();
}

int platTextureFromPicture(int picture) {
  const PixelBuffer* b = pictureBuffer(picture);
  return b ? store(*b, false) : -1;
}

int platTextureShare(int texture) {
  Texture* t = find(texture);
  if (!t) return -1;
  Texture copy = *t;
  // Goes past the local store(), which would give a new serial although the pixels are the same.
  return textures.store(std::move(copy));
}

int platTextureRule(int picture) {
  const PixelBuffer* b = pictureBuffer(picture);
  if (!b) return -1;
  if (b->depth == 8 || !b->pixels) return store(*b, true);
  // A rule reads only the blue byte of a 32-bit picture: keep those, a quarter of the memory
  // to read at every drawn frame of a rule fade.
  PixelBuffer rule;
  rule.width = b->width;
  rule.height = b->height;
  rule.depth = 8;
  size_t n = (size_t)b->width * b->height;
  rule.pixels = std::make_shared<std::vector<uint8_t>>(n);
  const uint8_t* from = b->data();
  uint8_t* to = rule.pixels->data();
  for (size_t i = 0; i < n; ++i) to[i] = from[4 * i];
  rule.palette = std::make_shared<std::vector<uint32_t>>(256);
  // Entry i is an opaque grey of level i: 0x80 gives 0xFF808080.
  for (uint32_t i = 0; i < 256; ++i) (*rule.palette)[i] = 0xFF000000u | i << 16 | i << 8 | i;
  return store(rule, true);
}

int platTextureLoadFile(const std::string& enginePath) {
  std::string data;
  if (platReadFile(enginePath, data) != 0) return -1;
  int picture = platPictureLoadMemory(data.data(), data.size());
  int texture = platTextureFromPicture(picture);
  // The texture holds its own reference to the pixels, so they outlive the temporary picture.
  platPictureFree(picture);
  return texture;
}

int platTextureBlank(int width, int height) {
  int picture = platPictureCreate(width, height);
  int texture = platTextureFromPicture(picture);
  platPictureFree(picture);
  return texture;
}

int platTextureCopyBackBuffer(int texture, int x1, int y1, int x2, int y2) {
  Texture* t = find(texture);
  if (!t || t->buf.depth != 32) return -1;
  // Go through a picture that takes over the texture's pixels, then hand them back.
  int picture = pictureFromBuffer(t->buf);
  // With this reference dropped, the texture no longer counts as a sharer of the pixels while the
  // picture is written.
  t->buf.pixels.reset();
  int r = platPictureCopyBackBuffer(picture, x1, y1, x2, y2);
  // Done even when the copy failed, because the texture has no pixels at this point.
  t->buf = *pictureBuffer(picture);
  t->serial = ++lastSerial;
  platPictureFree(picture);
  return r == 0 ? 0 : -1;
}

int platTextureSize(int texture, int* width, int* height) {
  Texture* t = find(texture);
  if (width) *width = t ? t->buf.width : 0;
  if (height) *height = t ? t->buf.height : 0;
  return t ? 0 : -1;
}

void platTextureFree(int texture) {
  // Reported only for a handle that is found, so freeing one twice is not counted twice.
  if (find(texture)) summaryTextureFreed();
  textures.release(texture);
}

int platTextureCount() { return textures.live(); }
