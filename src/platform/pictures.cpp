// Pictures in memory: 32-bit B, G, R, A (or 8-bit with palette), and PNG / JPEG files.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <csetjmp>
#include <vector>

#include <jpeglib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/handle_table.h"
#include "platform/internal.h"

// Keeps pictures in a table under integer handles, with -1 as the answer when one cannot be made.
// Pixels and palettes sit behind shared pointers, so sharing a picture copies no bytes; a write
// goes through detachBuffer first, which gives the writer its own copy if others still hold the
// same data. Loading goes by the first bytes to the PNG, JPEG or BMP decoder, which allocates a
// 32-bit picture and fills it in place. Reads and writes here that may touch the back buffer first
// tell the frame summary.
const unsigned char* findBuiltinResource(const char* name, size_t* size);

namespace {

struct Picture {
  PixelBuffer buf;
};

HandleTable<Picture> pictures;

Picture* find(int handle) { return pictures.find(handle); }

// Copies the shared pointers, not the bytes: the new handle shows the caller's pixels until one
// side is written.
int store(const PixelBuffer& buf) {
  Picture p;
  p.buf = buf;
  return pictures.store(std::move(p));
}

// Takes sides from 1 to 16384. Everything starts at zero: a 32-bit picture is fully transparent,
// an 8-bit one has index 0 everywhere and 256 zero palette entries.
int allocate(int width, int height, int depth) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return -1;
  PixelBuffer b;
  b.width = width;
  b.height = height;
  b.depth = depth;
  b.pixels = std::make_shared<std::vector<uint8_t>>((size_t)width * height * (depth / 8), 0);
  if (depth == 8) b.palette = std::make_shared<std::vector<uint32_t>>(256, 0);
  return store(b);
}

// Detaches before handing out the pointer, so pictures sharing these pixels keep their old
// contents. An unknown handle gives null.
uint8_t* writableQuiet(int handle) {
  Picture* p = find(handle);
  if (!p) return nullptr;
  detachBuffer(p->buf);
  return p->buf.pixels->data();
}

// Every write into the back buffer from outside the drawing code is reported: a summary of the
// frame no longer tells what the buffer holds.
uint8_t* writable(int handle) {
  // Without a back buffer gPlat.backBuffer is -1, so a failed handle of -1 would match it but for
  // the first test.
  if (handle >= 0 && handle == gPlat.backBuffer) summaryBackBufferTouched(true);
  return writableQuiet(handle);
}

// Builds the value from the highest byte down, whatever the host's byte order or the pointer's
// alignment: 36 00 00 00 (hex) gives 0x36, 54.
uint32_t le(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// An uncompressed Windows bitmap of 24 or 32 bits ("PANIC.BMP"): rows bottom-up unless the height
// is negative, each padded to 4 bytes. The fourth byte of a 32-bit pixel is reserved there, so
// the picture is opaque.
int decodeBmp(const void* data, size_t size) {
  const unsigned char* b = static_cast<const unsigned char*>(data);
  // The 14-byte file header and the 40-byte info header; the fixed fields read below lie inside
  // them.
  if (size < 54) return -1;
  const uint32_t offset = le(b + 10, 4), header = le(b + 14, 4);
  const int32_t width = (int32_t)le(b + 18, 4), rawHeight = (int32_t)le(b + 22, 4);
  const int bits = (int)le(b + 28, 2);
  const uint32_t compression = le(b + 30, 4);
  if (header < 40 || (bits != 24 && bits != 32)) return -1;
  // Bit fields are taken only when they are the plain order of the bytes.
  if (compression == 3) {
    // Three 4-byte masks follow the 54 header bytes, hence 66. These mask values mean B, G, R in
    // memory, the order the copy loop expects.
    if (bits != 32 || size < 66 || le(b + 54, 4) != 0x00FF0000u || le(b + 58, 4) != 0x0000FF00u ||
        le(b + 62, 4) != 0x000000FFu)
      return -1;
  } else if (compression != 0) {
    return -1;
  }
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return -1;
  const int64_t height = rawHeight < 0 ? -(int64_t)rawHeight : rawHeight;
  if (width > 16384 || height > 16384) return -1;
  // Rounds up to a multiple of 4: 5 pixels of 24 bits are 15 bytes, (15 + 3) / 4 * 4 = 16.
  const int64_t stride = ((int64_t)width * (bits / 8) + 3) / 4 * 4;
  // Checked for all rows before anything is allocated, in 64 bits so that a huge offset cannot
  // wrap round and pass.
  if ((int64_t)offset + stride * height > (int64_t)size) return -1;
  int h = allocate(width, (int)height, 32);
  if (h < 0) return -1;
  uint8_t* out = writable(h);
  for (int64_t y = 0; y < height; ++y) {
    // In a bottom-up file of height 3, output row 0 comes from file row 2.
    const unsigned char* row = b + offset + stride * (rawHeight < 0 ? y : height - 1 - y);
    uint8_t* to = out + (size_t)y * width * 4;
    for (int32_t x = 0; x < width; ++x) {
      const unsigned char* px = row + (size_t)x * (bits / 8);
      to[x * 4 + 0] = px[0];
      to[x * 4 + 1] = px[1];
      to[x * 4 + 2] = px[2];
      to[x * 4 + 3] = 255;
    }
  }
  return h;
}

int decodePng(const void* data, size_t size) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return -1;
  image.format = PNG_FORMAT_BGRA;
  int h = allocate((int)image.width, (int)image.height, 32);
  if (h < 0) {
    // Finishing the read would clean up libpng's state; this exit comes before that and has to
    // free it itself.
    png_image_free(&image);
    return -1;
  }
  // A row stride of 0 means tightly packed rows, which is how allocate lays them out.
  if (!png_image_finish_read(&image, nullptr, writable(h), 0, nullptr)) {
    platPictureFree(h);
    return -1;
  }
  return h;
}

// The manager has to stay the first member: jpegFail casts libjpeg's pointer to it back to the
// whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// libjpeg's own handler would end the process, and a replacement must not return; the jump lands
// in decodeJpeg's cleanup.
void jpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

int decodeJpeg(const void* data, size_t size) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  // Volatile because it changes between setjmp and longjmp; otherwise its value after the jump
  // would be indeterminate and the half-decoded picture could not be freed reliably.
  volatile int handle = -1;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    platPictureFree(handle);
    return -1;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, static_cast<const unsigned char*>(data), (unsigned long)size);
  jpeg_read_header(&info, TRUE);
  // Has to stand between these two calls: reading the header sets a default colour space, and
  // starting the decompression fixes the choice.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  handle = allocate((int)info.output_width, (int)info.output_height, 32);
  if (handle < 0) {
    jpeg_destroy_decompress(&info);
    return -1;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = writable(handle) + (size_t)info.output_scanline * info.output_width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  int h = handle;
  uint8_t* p = writable(h);
  // Index 3 is the first pixel's alpha and each step of 4 the next one's; a JPEG carries no
  // transparency, so the picture ends up opaque.
  for (size_t i = 3, n = find(h)->buf.pixels->size(); i < n; i += 4) p[i] = 255;
  return h;
}

}  // namespace

uint8_t* pictureWritableQuiet(int picture) { return writableQuiet(picture); }

const PixelBuffer* pictureBuffer(int picture) {
  Picture* p = find(picture);
  return p ? &p->buf : nullptr;
}

int pictureFromBuffer(const PixelBuffer& buffer) { return buffer.pixels ? store(buffer) : -1; }

// A use count of 1 means the buffer is the sole owner and may be written in place. With two owners
// the first writer takes a copy, which leaves the other as sole owner.
void detachBuffer(PixelBuffer& b) {
  if (b.pixels && b.pixels.use_count() > 1) b.pixels = std::make_shared<std::vector<uint8_t>>(*b.pixels);
  if (b.palette && b.palette.use_count() > 1) b.palette = std::make_shared<std::vector<uint32_t>>(*b.palette);
}

int platPictureCreate(int width, int height) { return allocate(width, height, 32); }
int platPictureCreate8(int width, int height) { return allocate(width, height, 8); }

// Only 32-bit pictures can be shared. Both handles read the same pixels until a write through
// either one splits them.
int platPictureShare(int picture) {
  Picture* p = find(picture);
  if (!p || p->buf.depth != 32) return -1;
  return pictureFromBuffer(p->buf);
}

void platPictureFree(int picture) {
  pictures.release(picture);
}

void platPicturesFreeAll() { pictures.releaseAll(); }

int platPictureSize(int picture, int* width, int* height) {
  Picture* p = find(picture);
  if (width) *width = p ? p->buf.width : 0;
  if (height) *height = p ? p->buf.height : 0;
  return p ? 0 : -1;
}

int platPictureDepth(int picture) {
  Picture* p = find(picture);
  return p ? p->buf.depth : 0;
}

uint8_t* platPicturePixels(int picture) { return writable(picture); }

// For 8-bit pictures only. Detached first, so changing a colour does not recolour pictures that
// shared the palette.
uint32_t* platPicturePalette(int picture) {
  Picture* p = find(picture);
  if (!p || p->buf.depth != 8) return nullptr;
  detachBuffer(p->buf);
  return p->buf.palette->data();
}

void platPictureFill(int picture, uint32_t argb) {
  Picture* p = find(picture);
  if (!p) return;
  uint8_t* px = writable(picture);
  if (p->buf.depth == 8) {
    // The low byte of the colour is taken as the palette index: 0x05 fills the picture with index
    // 5.
    std::memset(px, (int)(argb & 0xFF), p->buf.pixels->size());
    return;
  }
  // In memory B, G, R, A is the little-endian word 0xAARRGGBB.
  // Sixteen bytes a store: the back buffer is cleared every frame.
  size_t i = 0, n = (size_t)p->buf.width * p->buf.height;
#if defined(__SSE2__)
  // Unaligned stores, four pixels each; the plain loop below finishes the rest. With n = 10 the
  // stores cover 0 to 7 and the loop 8 and 9.
  const __m128i four = _mm_set1_epi32((int)argb);
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(px + 4 * i), four);
#endif
  for (; i < n; ++i) std::memcpy(px + 4 * i, &argb, 4);
}

// Returns 1 for an unknown handle or differing depths, and 0 otherwise, even when clipping leaves
// nothing to copy.
int platPictureCopyRect(int source, int sx, int sy, int width, int height, int target, int tx, int ty) {
  Picture* s = find(source);
  Picture* t = find(target);
  if (!s || !t || s->buf.depth != t->buf.depth) return 1;
  // A frame being summed up must be in the back buffer before it is read.
  if (source == gPlat.backBuffer) summaryBackBufferTouched(false);
  // Clip against both pictures.
  if (sx < 0) { tx -= sx; width += sx; sx = 0; }
  // With sy = -2, ty = 0 and height 10, the copy starts at source row 0 and target row 2 and is 8
  // rows high.
  if (sy < 0) { ty -= sy; height += sy; sy = 0; }
  // The source start can only grow here, so it stays non-negative after the step above.
  if (tx < 0) { sx -= tx; width += tx; tx = 0; }
  if (ty < 0) { sy -= ty; height += ty; ty = 0; }
  width = std::min({width, s->buf.width - sx, t->buf.width - tx});
  height = std::min({height, s->buf.height - sy, t->buf.height - ty});
  if (width <= 0 || height <= 0) return 0;
  int bpp = s->buf.depth / 8;
  std::vector<uint8_t> copy;
  const uint8_t* src = s->buf.data();
  // True for one picture copied onto itself and for shares not yet split. Overlapping rows would
  // break memcpy and overwrite source rows still to be read.
  if (s->buf.pixels == t->buf.pixels) {  // the same pixels: copy through a buffer
    copy = *s->buf.pixels;
    src = copy.data();
  }
  // Fetched only after clipping, so an empty copy neither detaches the target nor reports a write.
  uint8_t* dst = writable(target);
  for (int y = 0; y < height; ++y)
    std::memcpy(dst + ((size_t)(ty + y) * t->buf.width + tx) * bpp,
                src + ((size_t)(sy + y) * s->buf.width + sx) * bpp, (size_t)width * bpp);
  return 0;
}

// x2 and y2 are exclusive: (10, 20) to (110, 70) copies 100 by 50 pixels to the picture's top left
// corner.
int platPictureCopyBackBuffer(int picture, int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return 1;
  return platPictureCopyRect(gPlat.backBuffer, x1, y1, x2 - x1, y2 - y1, picture, 0, 0);
}

int platPictureLoadMemory(const void* data, size_t size) {
  // Four bytes are needed for the longest signature tested below; an empty file ends here too.
  if (!data || size < 4) return -1;
  const unsigned char* b = static_cast<const unsigned char*>(data);
  if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return decodePng(data, size);
  if (b[0] == 0xFF && b[1] == 0xD8) return decodeJpeg(data, size);
  if (b[0] == 'B' && b[1] == 'M') return decodeBmp(data, size);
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
  // Passes false, as for other reads, where a write passes true.
  if (picture >= 0 && picture == gPlat.backBuffer) summaryBackBufferTouched(false);
  Picture* p = find(picture);
  if (!p || p->buf.depth != 32) return 1;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = (png_uint_32)p->buf.width;
  image.height = (png_uint_32)p->buf.height;
  image.format = PNG_FORMAT_BGRA;
  return png_image_write_to_file(&image, utf8Path.c_str(), 0, p->buf.data(), 0, nullptr) ? 0 : 1;
}

int platPictureLoadBuiltin(const std::string& name) {
  size_t size = 0;
  const unsigned char* data = findBuiltinResource(name.c_str(), &size);
  return data ? platPictureLoadMemory(data, size) : -1;
}
