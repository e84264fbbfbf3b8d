// Decoder of the engine's picture format. Archive contents are trusted by the format itself, so
// every stage checks its own buffer ends: a bad entry fails to load instead of touching memory
// it does not own. Output past the expected size is simply not written, which gives the same
// visible pixels as decoding into slack and dropping it.
#include "archive/picture_format.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace {

uint32_t get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
int get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
void put16(uint8_t* p, int v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

// The most output one input byte can stand for: a 3-byte LZ token gives 4096 bytes, a 6-byte
// run gives 32768. Anything claiming more cannot decode, so it is refused before allocating.
constexpr uint64_t kLzMaxGain = 1400;
constexpr uint64_t kRunMaxGain = 5462;

// Whether a run-length stream holds enough tokens to fill outSize bytes, found without writing,
// so a hostile header cannot make the decoder clear a huge buffer for nothing.
bool runsCanFill(const uint8_t* in, size_t inSize, uint64_t outSize) {
  size_t ip = 0;
  uint64_t op = 0;
  while (op < outSize) {
    if (ip >= inSize) return false;
    unsigned t = in[ip++];
    if (t < 0x80) {
      op += (t & 0x7F) + 1;
      ip += (t & 0x7F) + 1;
    } else {
      if (ip >= inSize) return false;
      size_t width = ((t >> 5) & 3) + 1;
      op += ((t & 0x1F) * 256 + in[ip++] + 1) * width;
      ip += width;
    }
  }
  return true;
}

}  // namespace

int readPictureHeader(const uint8_t* data, size_t size, PictureHeader* header) {
  if (!data || size < kPictureHeaderSize) return 1;
  header->flags = data[2];
  header->bytesPerPixel = data[3];
  header->packedSize = get32(data + 4);
  header->lzSize = get32(data + 8);
  header->width = get16(data + 12);
  header->height = get16(data + 14);
  return 0;
}

void writePictureHeader(const PictureHeader& header, uint8_t* out) {
  out[0] = 0;
  out[1] = 0;
  out[2] = (uint8_t)header.flags;
  out[3] = (uint8_t)header.bytesPerPixel;
  put32(out + 4, header.packedSize);
  put32(out + 8, header.lzSize);
  put16(out + 12, header.width);
  put16(out + 14, header.height);
}

int expandPictureLz(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
  size_t ip = 0, op = 0;
  unsigned control = 0;
  int bits = 0;
  while (op < outSize) {
    if (bits == 0) {
      if (ip >= inSize) return 1;
      control = in[ip++];
      bits = 8;
      // Eight literals in a row (noisy pictures are mostly these): one copy.
      if (control == 0 && inSize - ip >= 8 && outSize - op >= 8) {
        std::memcpy(out + op, in + ip, 8);
        ip += 8;
        op += 8;
        bits = 0;
        continue;
      }
    }
    bool token = (control & 0x80) != 0;
    control <<= 1;
    --bits;
    if (ip >= inSize) return 1;
    if (!token) {
      out[op++] = in[ip++];
      continue;
    }
    unsigned t = in[ip++];
    size_t distance, length;
    if (t < 0x80) {
      if ((t & 3) == 3) {
        length = std::min<size_t>((t >> 2) + 9, outSize - op);
        if (inSize - ip < length) return 1;
        std::memcpy(out + op, in + ip, length);
        ip += length;
        op += length;
        continue;
      }
      length = (t & 3) + 2;
      distance = (t >> 2) + 1;
    } else if (!(t & 0x40)) {
      if (ip >= inSize) return 1;
      unsigned b = in[ip++];
      distance = (t & 0x3F) * 16 + (b >> 4) + 1;
      length = (b & 0x0F) + 3;
    } else {
      if (inSize - ip < 2) return 1;
      unsigned b = in[ip], c = in[ip + 1];
      ip += 2;
      distance = (t & 0x3F) * 256 + b + 1;
      length = c == 0xFF ? 4096 : c == 0xFE ? 1024 : c == 0xFD ? 256 : c + 3;
    }
    if (distance > op) return 1;
    length = std::min(length, outSize - op);
    uint8_t* dst = out + op;
    const uint8_t* src = dst - distance;
    if (distance >= length) {
      std::memcpy(dst, src, length);
    } else {
      // An overlapping copy repeats the last `distance` bytes: copy one period, then double
      // what is there (every copy starts at a multiple of the period).
      std::memcpy(dst, src, distance);
      size_t have = distance;
      while (have < length) {
        size_t n = std::min(have, length - have);
        std::memcpy(dst + have, dst, n);
        have += n;
      }
    }
    op += length;
  }
  return 0;
}

int expandPictureRuns(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
  size_t ip = 0, op = 0;
  while (op < outSize) {
    if (ip >= inSize) return 1;
    unsigned t = in[ip++];
    if (t < 0x80) {
      size_t n = std::min<size_t>((t & 0x7F) + 1, outSize - op);
      if (inSize - ip < n) return 1;
      std::memcpy(out + op, in + ip, n);
      ip += n;
      op += n;
      continue;
    }
    if (ip >= inSize) return 1;
    size_t count = (t & 0x1F) * 256 + in[ip++] + 1;
    size_t width = ((t >> 5) & 3) + 1;
    if (inSize - ip < width) return 1;
    const uint8_t* element = in + ip;
    ip += width;
    // A run passing the end is cut to the whole elements that fit.
    if (count * width > outSize - op) count = (outSize - op) / width;
    if (width == 1) {
      std::memset(out + op, element[0], count);
      op += count;
    } else {
      for (size_t i = 0; i < count; ++i, op += width) std::memcpy(out + op, element, width);
    }
  }
  return 0;
}

void undoPictureDelta(uint8_t* data, size_t size) {
  // Four interleaved running sums, one per byte of a pixel; the first pixel is kept as stored.
  // Whole pixels are added as 32-bit words, each byte on its own (no carry between bytes).
  size_t pixels = size / 4;
  if (pixels > 0) {
    uint32_t previous;
    std::memcpy(&previous, data, 4);
    for (size_t p = 1; p < pixels; ++p) {
      uint32_t v;
      std::memcpy(&v, data + 4 * p, 4);
      v = ((v & 0x7F7F7F7Fu) + (previous & 0x7F7F7F7Fu)) ^ ((v ^ previous) & 0x80808080u);
      std::memcpy(data + 4 * p, &v, 4);
      previous = v;
    }
  }
  for (size_t i = pixels * 4; i < size; ++i)
    if (i >= 4) data[i] = (uint8_t)(data[i] + data[i - 4]);
}

// Expands the stages of a checked header into out (rawSize bytes, every one written on success).
static int decodeStages(const uint8_t* data, const PictureHeader& h, uint8_t* out, size_t rawSize) {
  const uint8_t* packed = data + kPictureHeaderSize;
  if (h.flags & kPictureRunLength) {
    std::vector<uint8_t> lz((size_t)h.lzSize);
    if (expandPictureLz(packed, h.packedSize, lz.data(), lz.size())) return 1;
    if (!runsCanFill(lz.data(), lz.size(), rawSize)) return 1;
    if (expandPictureRuns(lz.data(), lz.size(), out, rawSize)) return 1;
  } else if (expandPictureLz(packed, h.packedSize, out, rawSize)) {
    return 1;
  }
  if (h.flags & kPictureDelta) undoPictureDelta(out, rawSize);
  return 0;
}

// Reads and checks the header: sizes the data could never fill are refused before allocating.
static int checkedHeader(const uint8_t* data, size_t size, PictureHeader* h) {
  if (readPictureHeader(data, size, h)) return 1;
  // Every picture the engine draws has four bytes a pixel; the rows are copied as such.
  if (h->bytesPerPixel != 4) return 1;
  if (h->width <= 0 || h->height <= 0 || h->width > kPictureMaxSide || h->height > kPictureMaxSide) return 1;
  if (h->packedSize > size - kPictureHeaderSize) return 1;
  const uint64_t rawSize = (uint64_t)h->width * h->height * 4;
  const bool runs = (h->flags & kPictureRunLength) != 0;
  const uint64_t lzSize = runs ? h->lzSize : rawSize;
  if (lzSize == 0 || lzSize > (uint64_t)h->packedSize * kLzMaxGain) return 1;
  if (runs && rawSize > lzSize * kRunMaxGain) return 1;
  return 0;
}

int decodePictureBytes(const uint8_t* data, size_t size, PictureHeader* header, std::vector<uint8_t>* raw) {
  PictureHeader h;
  if (checkedHeader(data, size, &h)) {
    if (header && readPictureHeader(data, size, &h) == 0) *header = h;
    return 1;
  }
  if (header) *header = h;
  raw->resize((size_t)h.width * h.height * 4);
  return decodeStages(data, h, raw->data(), raw->size());
}

int decodePicture(const uint8_t* data, size_t size) {
  PictureHeader h;
  if (checkedHeader(data, size, &h)) return -1;
  // Decoded straight into the picture's own pixels.
  int picture = platPictureCreate(h.width, h.height);
  uint8_t* pixels = platPicturePixels(picture);
  if (!pixels || decodeStages(data, h, pixels, (size_t)h.width * h.height * 4)) {
    platPictureFree(picture);
    return -1;
  }
  return picture;
}
