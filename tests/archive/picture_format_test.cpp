// The picture decoder against hand-made streams of known pixels, and against bad data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archive/picture_format.h"
#include "platform/platform.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Puts a picture header before the packed bytes. packedSize is taken from the data, so a case that
// needs a wrong one must patch the result. lzSize is the length after the LZ stage and matters for
// streams with the run-length flag 0x40; the others pass 0.
Bytes entry(int flags, int width, int height, uint32_t lzSize, const Bytes& packed, int bpp = 4) {
  PictureHeader h;
  h.flags = flags;
  h.bytesPerPixel = bpp;
  h.packedSize = (uint32_t)packed.size();
  h.lzSize = lzSize;
  h.width = width;
  h.height = height;
  Bytes out(kPictureHeaderSize);
  writePictureHeader(h, out.data());
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

// An LZ stream of single literals only (a zero control byte before every eight).
Bytes literals(const Bytes& data) {
  Bytes out;
  for (size_t i = 0; i < data.size(); ++i) {
    // Ten data bytes become twelve: a zero, eight literals, a zero, two literals.
    if (i % 8 == 0) out.push_back(0);
    out.push_back(data[i]);
  }
  return out;
}

// The values repeat every 251 bytes, which is no power of two, so a copy from a wrong power-of-two
// distance shows up as wrong pixels.
Bytes pattern(size_t n) {
  Bytes p(n);
  for (size_t i = 0; i < n; ++i) p[i] = (uint8_t)(i * 7 % 251);
  return p;
}

// 16384 distinct-looking bytes in 40-byte literal runs, then 0xFF 0xFF 0xFF: distance 16384,
// length 4096, so the result is the pattern followed by its first 4096 bytes.
Bytes farLongMatch() {
  Bytes src = pattern(16384), out;
  size_t pos = 0, tokens = 0, control = 0;
  // Opens a new control byte before every eighth item and sets the item's bit from the top down:
  // 0x80 for the first, 0x01 for the eighth. The control byte is kept as an index because
  // push_back may move the buffer.
  auto token = [&](bool isToken) {
    if (tokens++ % 8 == 0) {
      control = out.size();
      out.push_back(0);
    }
    if (isToken) out[control] |= (uint8_t)(0x80 >> ((tokens - 1) % 8));
  };
  // 16384 bytes give 409 runs of 40, which is 16360 bytes; the loop after this one sends the last
  // 24 as single literals.
  while (src.size() - pos >= 40) {
    token(true);
    out.push_back(0x7F);  // (31 << 2) | 3: 40 literals
    out.insert(out.end(), src.begin() + pos, src.begin() + pos + 40);
    pos += 40;
  }
  while (pos < src.size()) {
    token(false);
    out.push_back(src[pos++]);
  }
  // By now exactly 16384 bytes are out, so the largest distance reaches the very first byte.
  token(true);
  out.insert(out.end(), {0xFF, 0xFF, 0xFF});
  return out;
}

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct KnownCase {
  const char* name;
  Bytes data;
  Bytes pixels;
};

// Each case pairs a stream with the pixels it must give. Stages undo in the order LZ, run-length
// (0x40), delta (0x80). In a control byte a set bit means a token and a clear bit one literal.
std::vector<KnownCase> knownCases() {
  std::vector<KnownCase> cases;
  cases.push_back({"flags 0: plain literals", entry(0, 1, 1, 0, {0x00, 1, 2, 3, 4}), {1, 2, 3, 4}});
  cases.push_back({"other flag bits are not read", entry(0x3F, 1, 1, 0, {0x00, 1, 2, 3, 4}), {1, 2, 3, 4}});
  Bytes nine = pattern(12);
  // A token with both low bits set copies (token >> 2) + 9 literals, so 0x03 copies nine. The
  // clear bits after it take the last three bytes one by one.
  cases.push_back({"token 0x03 copies nine literals",
                   entry(0, 3, 1, 0, concat({0x80, 0x03}, concat(Bytes(nine.begin(), nine.begin() + 9),
                                                                  Bytes(nine.begin() + 9, nine.end())))),
                   nine});
  // Control 0x08 means four literals, then a token. 0x0E splits into 3 and 2: distance 3 + 1 = 4,
  // length 2 + 2 = 4.
  cases.push_back({"short match: distance 4, length 4",
                   entry(0, 2, 1, 0, {0x08, 9, 8, 7, 6, 0x0E}), {9, 8, 7, 6, 9, 8, 7, 6}});
  // The match is longer than its distance, so it must copy byte by byte and read what it has just
  // written: 5, 6, then 6 and 6.
  cases.push_back({"short match of two bytes from distance 1",
                   entry(0, 1, 1, 0, {0x20, 5, 6, 0x00}), {5, 6, 6, 6}});
  {
    Bytes px;
    for (int i = 0; i < 8; ++i) px.insert(px.end(), {1, 2, 3, 4});
    // In 0x80 0x3F the low four bits give length 15 + 3 = 18 and the ten bits above them distance
    // 3 + 1 = 4; 0x37 gives 7 + 3 = 10. With the four literals that makes 32 bytes, eight pixels.
    cases.push_back({"medium matches: distance 4, lengths 18 and 10",
                     entry(0, 8, 1, 0, {0x0C, 1, 2, 3, 4, 0x80, 0x3F, 0x80, 0x37}), px});
  }
  {
    // A run of 20 literals ((11 << 2) | 3), then distance 20 length 18 in the medium form.
    Bytes px = pattern(20);
    // 0xC0 marks two tokens. In the match 0x81 0x3F the distance bits are 0x13, so the distance is
    // 19 + 1 = 20, back to the first literal.
    Bytes s = {0xC0, 0x2F};
    s.insert(s.end(), px.begin(), px.end());
    s.insert(s.end(), {0x81, 0x3F, 0xAA, 0xBB});
    Bytes expect = px;
    expect.insert(expect.end(), px.begin(), px.begin() + 18);
    expect.insert(expect.end(), {0xAA, 0xBB});
    cases.push_back({"literal run of 20 then a medium match from distance 20", entry(0, 10, 1, 0, s), expect});
  }
  {
    Bytes px = pattern(16384);
    px.insert(px.end(), px.begin(), px.begin() + 4096);
    cases.push_back({"0xFF 0xFF 0xFF: distance 16384, length 4096", entry(0, 64, 80, 0, farLongMatch()), px});
  }
  {
    // One literal, then a long match of distance 1 and length 1024 that overruns the picture by
    // one byte: the overrun is dropped.
    cases.push_back({"long match with distance 1 repeats the last byte",
                     entry(0, 16, 16, 0, {0x40, 0x5A, 0xC0, 0x00, 0xFE}), Bytes(1024, 0x5A)});
    // Length codes up to 0xFD mean code + 3: one literal, 3 bytes and 256 bytes make the 260 bytes
    // of 65 pixels.
    cases.push_back({"long match length codes 0x00 and 0xFD",
                     entry(0, 65, 1, 0, {0x60, 0x11, 0xC0, 0x00, 0x00, 0xC0, 0x00, 0xFD}), Bytes(260, 0x11)});
  }
  {
    // Run-length stage: 2 literals, a width-3 run of 10 elements cut to the 4 that fit, 2 literals.
    Bytes runs = {0x01, 'a', 'b', 0x80 | (2 << 5), 9, 'x', 'y', 'z', 0x01, 'c', 'd'};
    Bytes px = {'a', 'b', 'x', 'y', 'z', 'x', 'y', 'z', 'x', 'y', 'z', 'x', 'y', 'z', 'c', 'd'};
    cases.push_back({"run of width 3 cut to whole elements", entry(0x40, 2, 2, (uint32_t)runs.size(), literals(runs)), px});
    Bytes wide = {0x80 | (3 << 5) | 1, 0xFF, 1, 2, 3, 4};  // count 0x1FF + 1 = 512 pixels
    Bytes many;
    for (int i = 0; i < 512; ++i) many.insert(many.end(), {1, 2, 3, 4});
    cases.push_back({"run of width 4 with a count above 256", entry(0x40, 32, 16, 6, literals(wide)), many});
  }
  // The first pixel is stored as it is. In the second, 200 + 100 = 300 wraps to 44; in the third,
  // 22 + 255 = 277 wraps to 21.
  cases.push_back({"delta stage adds the byte four before, modulo 256",
                   entry(0x80, 3, 1, 0, literals({10, 20, 200, 40, 1, 2, 100, 4, 1, 255, 0, 0})),
                   {10, 20, 200, 40, 11, 22, 44, 44, 12, 21, 44, 44}});
  {
    // The runs expand to 1, 1, 1, 1, 10, 20, 30, 40 before the delta stage adds the first pixel to
    // the second. Adding first would change the run codes themselves.
    Bytes runs = {0x80, 0x03, 0x01, 0x03, 10, 20, 30, 40};  // a width-1 run of four ones, then 4 literals
    cases.push_back({"run-length then delta", entry(0xC0, 2, 1, (uint32_t)runs.size(), literals(runs)),
                     {1, 1, 1, 1, 11, 21, 31, 41}});
  }
  return cases;
}

TEST(PictureDecode, HandMadeStreamsGiveKnownPixels) {
  for (const KnownCase& c : knownCases()) {
    SCOPED_TRACE(c.name);
    PictureHeader h;
    Bytes raw;
    ASSERT_EQ(decodePictureBytes(c.data.data(), c.data.size(), &h, &raw), 0);
    EXPECT_EQ(raw, c.pixels);
  }
}

TEST(PictureDecode, MakesAPictureOfTheHeaderSize) {
  Bytes data = entry(0, 2, 1, 0, {0x08, 9, 8, 7, 6, 0x0E});
  int picture = decodePicture(data.data(), data.size());
  ASSERT_GE(picture, 0);
  int w = 0, h = 0;
  platPictureSize(picture, &w, &h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  // Compares the bytes in stream order, so the picture keeps the channel order of the data. The
  // handle belongs to the caller, who frees it.
  EXPECT_EQ(std::memcmp(platPicturePixels(picture), "\x09\x08\x07\x06\x09\x08\x07\x06", 8), 0);
  platPictureFree(picture);
}

TEST(PictureDecode, BadDataFailsCleanly) {
  struct Case {
    const char* name;
    Bytes data;
  };
  Bytes good = entry(0, 2, 1, 0, {0x08, 9, 8, 7, 6, 0x0E});
  Bytes shortPacked = good;
  // Byte 4 is the low byte of packedSize; the stream has six bytes.
  shortPacked[4] = 7;  // packedSize one more than the bytes present
  // Some rows miss by one step: 0x12 asks for distance 5 when four bytes are out, and 16385 is one
  // past the largest side. The 16384 by 16384 rows claim 1 GiB of pixels from a few bytes and must
  // be refused.
  const Case cases[] = {
      {"empty", {}},
      {"header cut short", Bytes(good.begin(), good.begin() + 15)},
      {"packed size past the end", shortPacked},
      {"three bytes a pixel", entry(0, 2, 1, 0, {0x00, 1, 2, 3, 4, 5, 6}, 3)},
      {"zero width", entry(0, 0, 1, 0, {0x00, 1, 2, 3, 4})},
      {"zero height", entry(0, 1, 0, 0, {0x00, 1, 2, 3, 4})},
      {"no LZ data", entry(0, 1, 1, 0, {})},
      {"literals end early", entry(0, 1, 1, 0, {0x00, 1, 2, 3})},
      {"control byte missing", entry(0, 3, 1, 0, {0x00, 1, 2, 3, 4, 5, 6, 7, 8})},
      {"first token is a match", entry(0, 1, 1, 0, {0x80, 0x00})},
      {"match reaches before the start", entry(0, 2, 1, 0, {0x08, 1, 2, 3, 4, 0x12})},
      {"long match before the start", entry(0, 2, 1, 0, {0x08, 1, 2, 3, 4, 0xFF, 0xFF, 0xFF})},
      {"medium token cut short", entry(0, 2, 1, 0, {0x08, 1, 2, 3, 4, 0x80})},
      {"long token cut short", entry(0, 2, 1, 0, {0x08, 1, 2, 3, 4, 0xC0, 0x00})},
      {"literal run past the input", entry(0, 3, 1, 0, {0x80, 0x03, 1, 2, 3, 4, 5})},
      {"token byte missing", entry(0, 1, 1, 0, {0x80})},
      {"run-length with lzSize 0", entry(0x40, 1, 1, 0, {0x00, 0x83, 0x00, 0x07})},
      {"run-length stream ends early", entry(0x40, 2, 1, 3, literals({0x01, 7, 7}))},
      {"run element cut short", entry(0x40, 1, 1, 3, literals({0xE3, 0x00, 0x07}))},
      {"run-length literals past the stream", entry(0x40, 1, 1, 3, literals({0x03, 1, 2}))},
      {"a huge picture from a few bytes", entry(0, 16384, 16384, 0, {0x80, 0xC0, 0x00, 0xFF})},
      {"beyond the largest side", entry(0, 16385, 1, 0, {0x00, 1, 2, 3, 4})},
      {"run-length claiming far more than its data", entry(0x40, 16384, 16384, 1, literals({0xFF}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes raw;
    // The header pointer may be null. Both entry points must refuse the same data, this one with 1
    // and decodePicture with -1.
    EXPECT_EQ(decodePictureBytes(c.data.data(), c.data.size(), nullptr, &raw), 1);
    EXPECT_EQ(decodePicture(c.data.data(), c.data.size()), -1);
  }
}

}  // namespace
