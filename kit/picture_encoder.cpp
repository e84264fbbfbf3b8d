// Encoder of the engine's picture format: an optimal-parse LZ over hash-chain matches, with the
// delta and run-length stages each tried and kept only when the result is smaller.
#include "picture_encoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "archive/picture_format.h"
#include "output_file.h"
#include "platform/platform.h"

namespace {

constexpr size_t kMaxDistance = 16384;
constexpr size_t kWindowMask = 32767;  // twice the distance, so a live chain link is never overwritten
constexpr int kHashBits = 16;
constexpr int kChainDepth = 64;
constexpr size_t kNiceLength = 128;  // a match this long is taken without weighing the shorter ones
constexpr size_t kMaxMatch = 4096;
constexpr size_t kMaxRaw = (size_t)256 << 20;  // bit prices are 32-bit

// Bits a match costs in its cheapest form (token bytes plus the control bit); -1 when no form fits.
int matchBits(size_t distance, size_t length) {
  if (distance <= 32 && length >= 2 && length <= 4) return 9;
  if (length < 3 || distance > kMaxDistance) return -1;
  if (distance <= 1024 && length <= 18) return 17;
  if (length <= 255 || length == 256 || length == 1024 || length == 4096) return 25;
  return -1;
}

// The longest length a single token can carry that is not above length.
size_t encodableLength(size_t length) {
  if (length >= 4096) return 4096;
  if (length >= 1024) return 1024;
  if (length >= 256) return 256;
  return length;
}

// How a position of the parse is reached: distance 0 is a literal (length 1) or a literal run.
struct Step {
  uint32_t price;
  uint16_t length;
  uint16_t distance;
};

uint32_t hash3(const uint8_t* p, int bits) {
  uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
  return (v * 2654435761u) >> (32 - bits);
}

void emitToken(const uint8_t* data, size_t pos, const Step& s, std::vector<uint8_t>* out) {
  size_t length = s.length, d = s.distance;
  if (d == 0) {
    if (length > 1) out->push_back((uint8_t)(((length - 9) << 2) | 3));
    out->insert(out->end(), data + pos, data + pos + length);
  } else if (d <= 32 && length <= 4) {
    out->push_back((uint8_t)(((d - 1) << 2) | (length - 2)));
  } else if (d <= 1024 && length <= 18) {
    out->push_back((uint8_t)(0x80 | ((d - 1) >> 4)));
    out->push_back((uint8_t)((((d - 1) & 15) << 4) | (length - 3)));
  } else {
    out->push_back((uint8_t)(0xC0 | ((d - 1) >> 8)));
    out->push_back((uint8_t)((d - 1) & 0xFF));
    out->push_back((uint8_t)(length == 4096 ? 0xFF : length == 1024 ? 0xFE : length == 256 ? 0xFD : length - 3));
  }
}

}  // namespace

void compressPictureLz(const uint8_t* data, size_t n, std::vector<uint8_t>* out) {
  out->clear();
  std::vector<Step> best(n + 1, Step{UINT32_MAX, 0, 0});
  best[0].price = 0;
  // Small inputs get small tables: clearing them would otherwise cost more than the parse.
  int hashBits = 10;
  while (hashBits < kHashBits && ((size_t)1 << hashBits) < n) ++hashBits;
  const size_t windowMask = std::min(kWindowMask, ((size_t)1 << (hashBits + 1)) - 1);
  std::vector<int32_t> head((size_t)1 << hashBits, -1);
  std::vector<int32_t> prev(windowMask + 1, -1);
  auto relax = [&](size_t to, uint32_t price, size_t length, size_t distance) {
    if (price < best[to].price) best[to] = Step{price, (uint16_t)length, (uint16_t)distance};
  };
  auto insert = [&](size_t i) {
    if (i + 2 >= n) return;
    uint32_t h = hash3(data + i, hashBits);
    prev[i & windowMask] = head[h];
    head[h] = (int32_t)i;
  };

  for (size_t i = 0; i < n;) {
    const uint32_t p = best[i].price;
    const size_t maxLength = std::min(n - i, kMaxMatch);
    relax(i + 1, p + 9, 1, 0);
    for (size_t k = 9; k <= 40 && k <= n - i; ++k) relax(i + k, p + 9 + 8 * (uint32_t)k, k, 0);

    // Two- to four-byte copies from close by are as cheap as one literal; the hash misses pairs.
    if (maxLength >= 2) {
      for (size_t d = 1; d <= 32 && d <= i; ++d) {
        if (data[i] != data[i - d] || data[i + 1] != data[i + 1 - d]) continue;
        size_t l = 2;
        while (l < 4 && l < maxLength && data[i + l] == data[i + l - d]) ++l;
        for (size_t k = 2; k <= l; ++k) relax(i + k, p + 9, k, d);
      }
    }

    size_t bestLength = 2, bestDistance = 0;
    if (maxLength >= 3) {
      int32_t candidate = head[hash3(data + i, hashBits)];
      for (int depth = kChainDepth; candidate >= 0 && depth > 0; --depth) {
        size_t d = i - (size_t)candidate;
        if (d > kMaxDistance) break;
        if (bestLength >= maxLength) break;
        const uint8_t* c = data + candidate;
        if (c[bestLength] == data[i + bestLength]) {
          size_t l = 0;
          while (l < maxLength && c[l] == data[i + l]) ++l;
          if (l > bestLength) {
            // Candidates come nearest first, so each length goes to the cheapest distance.
            for (size_t k = bestLength + 1; k <= std::min(l, kNiceLength); ++k) relax(i + k, p + matchBits(d, k), k, d);
            bestLength = l;
            bestDistance = d;
            if (l >= kNiceLength) break;
          }
        }
        candidate = prev[(size_t)candidate & windowMask];
      }
    }

    if (bestLength >= kNiceLength) {
      size_t l = encodableLength(bestLength);
      relax(i + l, p + matchBits(bestDistance, l), l, bestDistance);
      for (size_t k = 0; k < l; ++k) insert(i + k);
      i += l;
    } else {
      insert(i);
      ++i;
    }
  }

  std::vector<size_t> path;
  for (size_t pos = n; pos > 0; pos -= best[pos].length) path.push_back(pos);
  size_t controlAt = 0;
  int used = 8;
  size_t pos = 0;
  for (size_t k = path.size(); k-- > 0;) {
    const Step& s = best[path[k]];
    if (used == 8) {
      controlAt = out->size();
      out->push_back(0);
      used = 0;
    }
    if (s.distance != 0 || s.length > 1) (*out)[controlAt] |= (uint8_t)(0x80 >> used);
    ++used;
    emitToken(data, pos, s, out);
    pos += s.length;
  }
}

void compressPictureRuns(const uint8_t* data, size_t n, std::vector<uint8_t>* out) {
  out->clear();
  size_t literalStart = 0;
  auto flushLiterals = [&](size_t end) {
    while (literalStart < end) {
      size_t k = std::min<size_t>(end - literalStart, 128);
      out->push_back((uint8_t)(k - 1));
      out->insert(out->end(), data + literalStart, data + literalStart + k);
      literalStart += k;
    }
  };
  size_t i = 0;
  while (i < n) {
    size_t bestCovered = 0, bestWidth = 0, bestCount = 0;
    for (size_t w = 1; w <= 4 && i + 2 * w <= n; ++w) {
      size_t count = 1;
      while (count < 8192 && i + (count + 1) * w <= n && std::memcmp(data + i + count * w, data + i, w) == 0) ++count;
      if (count * w > bestCovered) {
        bestCovered = count * w;
        bestWidth = w;
        bestCount = count;
      }
    }
    // A run token costs 2 + w bytes and may split a literal token; use it when it clearly pays.
    if (bestCount >= 2 && bestCovered >= bestWidth + 4) {
      flushLiterals(i);
      out->push_back((uint8_t)(0x80 | ((bestWidth - 1) << 5) | ((bestCount - 1) >> 8)));
      out->push_back((uint8_t)((bestCount - 1) & 0xFF));
      out->insert(out->end(), data + i, data + i + bestWidth);
      i += bestCovered;
      literalStart = i;
    } else {
      ++i;
    }
  }
  flushLiterals(n);
}

void applyPictureDelta(const uint8_t* data, size_t n, std::vector<uint8_t>* out) {
  out->resize(n);
  for (size_t i = 0; i < n && i < 4; ++i) (*out)[i] = data[i];
  for (size_t i = 4; i < n; ++i) (*out)[i] = (uint8_t)(data[i] - data[i - 4]);
}

int encodePicture(const uint8_t* bgra, int width, int height, std::vector<uint8_t>* out, int* flagsUsed) {
  if (!bgra || width <= 0 || height <= 0 || width > kPictureMaxSide || height > kPictureMaxSide) return 1;
  const size_t rawSize = (size_t)width * height * 4;
  if (rawSize > kMaxRaw) return 1;

  // The four stage combinations are independent, so they are packed side by side.
  const int variants[4] = {0, kPictureRunLength, kPictureDelta, kPictureDelta | kPictureRunLength};
  std::vector<uint8_t> results[4];
  auto encodeVariant = [&](int v) {
    const int flags = variants[v];
    std::vector<uint8_t> delta, runs, packed;
    const uint8_t* stage = bgra;
    size_t stageSize = rawSize;
    if (flags & kPictureDelta) {
      applyPictureDelta(stage, stageSize, &delta);
      stage = delta.data();
    }
    if (flags & kPictureRunLength) {
      compressPictureRuns(stage, stageSize, &runs);
      stage = runs.data();
      stageSize = runs.size();
    }
    compressPictureLz(stage, stageSize, &packed);
    PictureHeader h;
    h.flags = flags;
    h.bytesPerPixel = 4;
    h.packedSize = (uint32_t)packed.size();
    h.lzSize = (uint32_t)stageSize;
    h.width = width;
    h.height = height;
    std::vector<uint8_t>& r = results[v];
    r.resize(kPictureHeaderSize);
    writePictureHeader(h, r.data());
    r.insert(r.end(), packed.begin(), packed.end());
  };
  // Tiny pictures are not worth a thread; huge ones would hold four parses in memory at once.
  if (rawSize < 65536 || rawSize > ((size_t)16 << 20)) {
    for (int v = 0; v < 4; ++v) encodeVariant(v);
  } else {
    std::thread workers[3];
    for (int v = 1; v < 4; ++v) workers[v - 1] = std::thread(encodeVariant, v);
    encodeVariant(0);
    for (std::thread& t : workers) t.join();
  }

  int chosen = 0;
  for (int v = 1; v < 4; ++v)
    if (results[v].size() < results[chosen].size()) chosen = v;

  // The kit's promise is exact pixels, so the result is checked with the engine's own decoder.
  std::vector<uint8_t> check;
  if (decodePictureBytes(results[chosen].data(), results[chosen].size(), nullptr, &check) ||
      check.size() != rawSize || std::memcmp(check.data(), bgra, rawSize) != 0)
    return 1;
  *out = std::move(results[chosen]);
  if (flagsUsed) *flagsUsed = variants[chosen];
  return 0;
}

namespace {


const char* kPictureUsage =
    "usage: zoltkit picture encode IN.png OUT\n"
    "       zoltkit picture decode IN OUT.png\n";

int encodeCommand(const char* in, const char* outPath) {
  int picture = platPictureLoadFile(in);
  int width = 0, height = 0;
  if (picture < 0 || platPictureSize(picture, &width, &height) != 0) {
    std::fprintf(stderr, "zoltkit: %s: cannot read the picture\n", in);
    return 1;
  }
  std::vector<uint8_t> encoded;
  int flags = 0;
  int failed = encodePicture(platPicturePixels(picture), width, height, &encoded, &flags);
  platPictureFree(picture);
  if (failed) {
    std::fprintf(stderr, "zoltkit: %s: the picture cannot be encoded (%dx%d)\n", in, width, height);
    return 1;
  }
  std::string writeError;
  if (writeOutputFile(outPath, encoded, writeError)) {
    std::fprintf(stderr, "zoltkit: %s\n", writeError.c_str());
    return 1;
  }
  std::vector<uint8_t> png;
  readInputFile(in, png);
  std::string stages = (flags & kPictureDelta) ? "delta" : "";
  if (flags & kPictureRunLength) stages += stages.empty() ? "run-length" : ", run-length";
  std::printf("%s: %dx%d, %zu bytes raw, %zu bytes PNG, %zu bytes encoded (%s)\n", in, width, height,
              (size_t)width * height * 4, png.size(), encoded.size(), stages.empty() ? "LZ only" : stages.c_str());
  return 0;
}

int decodeCommand(const char* in, const char* outPath) {
  std::vector<uint8_t> data;
  if (readInputFile(in, data)) {
    std::fprintf(stderr, "zoltkit: %s: cannot read\n", in);
    return 1;
  }
  int picture = decodePicture(data.data(), data.size());
  if (picture < 0) {
    std::fprintf(stderr, "zoltkit: %s: not a valid picture\n", in);
    return 1;
  }
  int failed = platPictureSavePng(picture, outPath);
  platPictureFree(picture);
  if (failed) {
    std::fprintf(stderr, "zoltkit: %s: cannot write\n", outPath);
    return 1;
  }
  return 0;
}

}  // namespace

int pictureCommand(int argc, const char* const* argv) {
  if (argc == 3 && std::strcmp(argv[0], "encode") == 0) return encodeCommand(argv[1], argv[2]);
  if (argc == 3 && std::strcmp(argv[0], "decode") == 0) return decodeCommand(argv[1], argv[2]);
  std::fputs(kPictureUsage, stderr);
  return 2;
}
