// Pictures in memory: 32-bit B, G, R, A (or 8-bit with palette), and PNG / JPEG files.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <csetjmp>
#include <vector>

#include <jpeglib.h>

#include "platform/internal.h"

const unsigned char* findBuiltinResource(const char* name, size_t* size);

namespace {

struct Picture {
  bool used = false;
  int width = 0, height = 0, depth = 32;
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> palette;
};

std::vector<Picture> pictures;

Picture* find(int handle) {
  if (handle < 0 || handle >= (int)pictures.size() || !pictures[handle].used) return nullptr;
  return &pictures[handle];
}

int allocate(int width, int height, int depth) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return -1;
  Picture p;
  p.used = true;
  p.width = width;
  p.height = height;
  p.depth = depth;
  p.pixels.assign((size_t)width * height * (depth / 8), 0);
  if (depth == 8) p.palette.assign(256, 0);
  for (size_t i = 0; i < pictures.size(); ++i)
    if (!pictures[i].used) {
      pictures[i] = std::move(p);
      return (int)i;
    }
  pictures.push_back(std::move(p));
  return (int)pictures.size() - 1;
}

int decodePng(const void* data, size_t size) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return -1;
  image.format = PNG_FORMAT_BGRA;
  int h = allocate((int)image.width, (int)image.height, 32);
  if (h < 0) {
    png_image_free(&image);
    return -1;
  }
  if (!png_image_finish_read(&image, nullptr, pictures[h].pixels.data(), 0, nullptr)) {
    platPictureFree(h);
    return -1;
  }
  return h;
}

struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

void jpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

int decodeJpeg(const void* data, size_t size) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  volatile int handle = -1;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    platPictureFree(handle);
    return -1;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, static_cast<const unsigned char*>(data), (unsigned long)size);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  handle = allocate((int)info.output_width, (int)info.output_height, 32);
  if (handle < 0) {
    jpeg_destroy_decompress(&info);
    return -1;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pictures[handle].pixels.data() + (size_t)info.output_scanline * info.output_width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  int h = handle;
  uint8_t* p = pictures[h].pixels.data();
  for (size_t i = 3; i < pictures[h].pixels.size(); i += 4) p[i] = 255;
  return h;
}

}  // namespace

int platPictureCreate(int width, int height) { return allocate(width, height, 32); }
int platPictureCreate8(int width, int height) { return allocate(width, height, 8); }

void platPictureFree(int picture) {
  if (Picture* p = find(picture)) *p = Picture();
}

void platPicturesFreeAll() { pictures.clear(); }

int platPictureSize(int picture, int* width, int* height) {
  Picture* p = find(picture);
  if (!p) {
    if (width) *width = 0;
    if (height) *height = 0;
    return -1;
  }
  if (width) *width = p->width;
  if (height) *height = p->height;
  return 0;
}

int platPictureDepth(int picture) {
  Picture* p = find(picture);
  return p ? p->depth : 0;
}

uint8_t* platPicturePixels(int picture) {
  Picture* p = find(picture);
  return p ? p->pixels.data() : nullptr;
}

uint32_t* platPicturePalette(int picture) {
  Picture* p = find(picture);
  return p && p->depth == 8 ? p->palette.data() : nullptr;
}

void platPictureFill(int picture, uint32_t argb) {
  Picture* p = find(picture);
  if (!p) return;
  if (p->depth == 8) {
    std::memset(p->pixels.data(), (int)(argb & 0xFF), p->pixels.size());
    return;
  }
  uint32_t* px = reinterpret_cast<uint32_t*>(p->pixels.data());
  // In memory B, G, R, A is the little-endian word 0xAARRGGBB.
  for (size_t i = 0, n = (size_t)p->width * p->height; i < n; ++i) px[i] = argb;
}

int platPictureLoadMemory(const void* data, size_t size) {
  if (!data || size < 4) return -1;
  const unsigned char* b = static_cast<const unsigned char*>(data);
  if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return decodePng(data, size);
  if (b[0] == 0xFF && b[1] == 0xD8) return decodeJpeg(data, size);
  return -1;
}

int platPictureLoadFile(const std::string& utf8Path) {
  FILE* f = std::fopen(utf8Path.c_str(), "rb");
  if (!f) return -1;
  std::vector<unsigned char> bytes;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return platPictureLoadMemory(bytes.data(), bytes.size());
}

int platPictureSavePng(int picture, const std::string& utf8Path) {
  Picture* p = find(picture);
  if (!p || p->depth != 32) return 1;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = (png_uint_32)p->width;
  image.height = (png_uint_32)p->height;
  image.format = PNG_FORMAT_BGRA;
  return png_image_write_to_file(&image, utf8Path.c_str(), 0, p->pixels.data(), 0, nullptr) ? 0 : 1;
}

int platPictureLoadBuiltin(const std::string& name) {
  size_t size = 0;
  const unsigned char* data = findBuiltinResource(name.c_str(), &size);
  return data ? platPictureLoadMemory(data, size) : -1;
}
