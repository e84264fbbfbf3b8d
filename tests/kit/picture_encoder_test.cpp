// The picture encoder: exact round trips through the engine's decoder and the command line.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/picture_format.h"
#include "commands.h"
#include "fixtures/synthetic_pictures.h"
#include "picture_encoder.h"
#include "platform/platform.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A failed decode is recorded but does not stop the test, because ASSERT cannot be used in a
// function that returns a value.
Bytes decodeRaw(const Bytes& entry) {
  Bytes raw;
  EXPECT_EQ(decodePictureBytes(entry.data(), entry.size(), nullptr, &raw), 0);
  return raw;
}

// Token forms met while walking an LZ stream: literal, literal run, short, medium, long match.
struct FormCounts {
  int literal = 0, run = 0, shortMatch = 0, medium = 0, longMatch = 0;
};

// Follows the token stream without writing output: ip moves through the packed bytes and op counts
// the bytes they would expand to. Operand bytes are read without a length check, so the stream
// must be one that expandPictureLz has already accepted, and outSize must be its true expanded
// size.
FormCounts countForms(const Bytes& lz, size_t outSize) {
  FormCounts f;
  size_t ip = 0, op = 0;
  int bits = 0;
  unsigned control = 0;
  while (op < outSize && ip < lz.size()) {
    // A control byte holds the flags of the next eight items, highest bit first: 0 is a plain
    // literal, 1 a token. It lies in the stream just before those items, so it is fetched only
    // when its first flag is needed.
    if (bits == 0) control = lz[ip++], bits = 8;
    bool token = control & 0x80;
    control <<= 1, --bits;
    if (!token) { ++f.literal, ++ip, ++op; continue; }
    unsigned t = lz[ip++];
    // In a byte below 0x80 the low two bits choose the form. The value 3 is a literal run, whose
    // bytes follow in the stream, so ip and op both advance: 0x03 stands for 9 bytes and 0x7F for
    // 31 + 9 = 40. The values 0 to 2 are copies of 2 to 4 bytes, which move op alone.
    if (t < 0x80 && (t & 3) == 3) { ++f.run, ip += (t >> 2) + 9, op += (t >> 2) + 9; }
    else if (t < 0x80) { ++f.shortMatch, op += (t & 3) + 2; }
    else if (!(t & 0x40)) { ++f.medium, op += (lz[ip++] & 15) + 3; }
    else {
      // The length is in the second of the two operand bytes. Up to 0xFC it means c + 3, at most
      // 255; the three values above are set aside for 256, 1024 and 4096.
      unsigned c = lz[ip + 1];
      ip += 2, ++f.longMatch;
      op += c == 0xFF ? 4096 : c == 0xFE ? 1024 : c == 0xFD ? 256 : c + 3;
    }
  }
  return f;
}

TEST(PictureEncode, RoundTripsArePixelExact) {
  struct Case {
    const char* name;
    int width, height;
    Bytes pixels;
  };
  // The fixed seed gives the same noise on each run, so a failure can be repeated.
  Bytes noise(61 * 17 * 4);
  uint32_t state = 7;
  for (uint8_t& b : noise) b = (uint8_t)synthetic::nextRandom(&state);
  Bytes flat(300 * 200 * 4);
  for (size_t i = 0; i < flat.size(); i += 4) std::memcpy(&flat[i], "\x10\x20\x30\xFF", 4);
  const Case cases[] = {
      {"photograph", 160, 120, synthetic::photograph(160, 120)},
      {"sprite with soft alpha", 96, 128, synthetic::sprite(96, 128)},
      {"one pixel", 1, 1, {1, 2, 3, 4}},
      {"noise", 61, 17, noise},
      {"one flat colour", 300, 200, flat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes entry;
    ASSERT_EQ(encodePicture(c.pixels.data(), c.width, c.height, &entry), 0);
    PictureHeader h;
    ASSERT_EQ(readPictureHeader(entry.data(), entry.size(), &h), 0);
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.height, c.height);
    EXPECT_EQ(h.bytesPerPixel, 4);
    // The entry must be the header and the packed bytes, with nothing after them.
    EXPECT_EQ(entry.size(), kPictureHeaderSize + h.packedSize);
    EXPECT_EQ(decodeRaw(entry), c.pixels);
  }
}

TEST(PictureEncode, StagesAreKeptOnlyWhenTheyPay) {
  // Smooth photograph: the delta stage wins; LZ alone is never beaten by the chosen result.
  Bytes photo = synthetic::photograph(128, 96);
  Bytes entry, lzOnly;
  int flags = -1;
  ASSERT_EQ(encodePicture(photo.data(), 128, 96, &entry, &flags), 0);
  EXPECT_TRUE(flags & kPictureDelta);
  compressPictureLz(photo.data(), photo.size(), &lzOnly);
  // The bound is the size that LZ alone would give, so a result made larger by the other stages
  // fails here.
  EXPECT_LE(entry.size(), kPictureHeaderSize + lzOnly.size());
  EXPECT_LT(entry.size(), photo.size() * 3 / 4);

  Bytes sprite = synthetic::sprite(96, 128), spriteEntry;
  ASSERT_EQ(encodePicture(sprite.data(), 96, 128, &spriteEntry), 0);
  // 96 x 128 pixels of 4 bytes are 49152 bytes, so the entry must stay under 6144.
  EXPECT_LT(spriteEntry.size(), sprite.size() / 8);
}

TEST(PictureEncode, EveryTokenFormIsUsedWhereItPays) {
  // Literal runs in noise, near and medium copies in a sprite, long copies in flat colour.
  FormCounts total;
  // ASSERT leaves only the lambda: an input that fails adds nothing to the totals, and the next
  // ones still run. The stream is expanded and compared before countForms walks it, because the
  // walk relies on valid tokens.
  auto add = [&](const Bytes& data) {
    Bytes lz;
    compressPictureLz(data.data(), data.size(), &lz);
    Bytes back(data.size());
    ASSERT_EQ(expandPictureLz(lz.data(), lz.size(), back.data(), back.size()), 0);
    ASSERT_EQ(back, data);
    FormCounts f = countForms(lz, data.size());
    total.literal += f.literal, total.run += f.run, total.shortMatch += f.shortMatch;
    total.medium += f.medium, total.longMatch += f.longMatch;
  };
  Bytes noise(4000);
  uint32_t state = 3;
  for (uint8_t& b : noise) b = (uint8_t)synthetic::nextRandom(&state);
  add(noise);
  add(synthetic::sprite(64, 64));
  add(synthetic::photograph(64, 64));
  add(Bytes(20000, 9));
  EXPECT_GT(total.literal, 0);
  EXPECT_GT(total.run, 0);
  EXPECT_GT(total.shortMatch, 0);
  EXPECT_GT(total.medium, 0);
  EXPECT_GT(total.longMatch, 0);
}

TEST(PictureEncode, RunLengthStageRoundTrips) {
  Bytes data;
  for (int i = 0; i < 9000; ++i) data.push_back(0);        // beyond one run's 8192
  for (int i = 0; i < 50; ++i) data.insert(data.end(), {1, 2, 3});  // width 3
  // Steps of 31 repeat only after 256 bytes, so there is no short pattern here to pack.
  for (int i = 0; i < 300; ++i) data.push_back((uint8_t)(i * 31));  // literals beyond 128
  for (int i = 0; i < 40; ++i) data.insert(data.end(), {5, 6});
  data.push_back(7);
  Bytes runs, back(data.size());
  compressPictureRuns(data.data(), data.size(), &runs);
  // The input is 9000 + 150 + 300 + 80 + 1 = 9531 bytes, so the packed form must be under 953.
  EXPECT_LT(runs.size(), data.size() / 10);
  ASSERT_EQ(expandPictureRuns(runs.data(), runs.size(), back.data(), back.size()), 0);
  EXPECT_EQ(back, data);
}

TEST(PictureEncode, EveryTruncationOfAnEntryFails) {
  Bytes sprite = synthetic::sprite(24, 20), entry;
  ASSERT_EQ(encodePicture(sprite.data(), 24, 20, &entry), 0);
  // n stops before the full size, so each cut is a strict prefix, from the empty one to the one
  // lacking a single byte.
  for (size_t n = 0; n < entry.size(); ++n) {
    Bytes cut(entry.begin(), entry.begin() + n);
    Bytes raw;
    EXPECT_EQ(decodePictureBytes(cut.data(), cut.size(), nullptr, &raw), 1) << n;
  }
}

TEST(PictureCommand, EncodeThenDecodeGivesThePngBack) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array.
  char pattern[] = "/tmp/zolt-picture-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  Bytes sprite = synthetic::sprite(40, 52);
  int picture = platPictureCreate(40, 52);
  std::memcpy(platPicturePixels(picture), sprite.data(), sprite.size());
  ASSERT_EQ(platPictureSavePng(picture, dir + "/in.png"), 0);
  platPictureFree(picture);

  const std::string in = dir + "/in.png", packed = dir + "/in.zgp", out = dir + "/out.png";
  const char* encode[] = {"zoltkit", "picture", "encode", in.c_str(), packed.c_str()};
  const char* decode[] = {"zoltkit", "picture", "decode", packed.c_str(), out.c_str()};
  EXPECT_EQ(kitMain(5, encode), 0);
  // Reads the file that the encode command has just written.
  EXPECT_EQ(kitMain(5, decode), 0);
  int back = platPictureLoadFile(out);
  // A negative handle means the load failed, and there are no pixels to compare then.
  ASSERT_GE(back, 0);
  EXPECT_EQ(std::memcmp(platPicturePixels(back), sprite.data(), sprite.size()), 0);
  platPictureFree(back);

  const char* missing[] = {"zoltkit", "picture", "decode", in.c_str(), out.c_str()};  // a PNG is no entry
  EXPECT_EQ(kitMain(5, missing), 1);
  const char* usage[] = {"zoltkit", "picture", "shrink"};
  // Status 2 marks a command line that is not accepted, 1 a command that was understood but
  // failed.
  EXPECT_EQ(kitMain(3, usage), 2);
  std::filesystem::remove_all(dir);
}

}  // namespace
