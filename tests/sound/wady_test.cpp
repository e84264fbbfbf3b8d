// WADY decoding: the delta table, absolute codes, wrapping, stereo, the header and looping.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sound/wady.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Joins a written header and the code bytes. dataLength is taken from the header as given, not
// from the codes, so a test can make the two disagree.
Bytes makeEntry(const WadyHeader& h, const Bytes& codes) {
  Bytes e(kWadyHeaderSize);
  writeWadyHeader(h, e.data());
  e.insert(e.end(), codes.begin(), codes.end());
  return e;
}

// The loop fields keep their defaults, with which the whole data is one pass that repeats from its
// first byte.
WadyHeader monoHeader(uint32_t length) {
  WadyHeader h;
  h.scale = 1;
  h.channels = 1;
  h.sampleRate = 22050;
  h.dataLength = length;
  return h;
}

// Index 64 + n holds the negative of index n: 105 is 64 + 41, so -255. Index 64 is therefore a
// second zero.
TEST(WadyTable, MagnitudesAndTheirNegatives) {
  const int16_t* t = wadyDeltaTable();
  struct Case { int index; int value; };
  const Case cases[] = {{0, 0}, {1, 2}, {7, 15}, {41, 255}, {62, 900}, {63, 1000},
                        {64, 0}, {65, -2}, {105, -255}, {127, -1000}};
  for (const Case& c : cases) EXPECT_EQ(t[c.index], c.value) << c.index;
}

// A code below 0x80 adds its table value times the scale to the predictor; one with the top bit
// set replaces the predictor. 0xC0 has low bits 64, read as -64, and -64 * 512 = -32768. In the
// upward wrap 32000 + 1000 * 255 = 287000, which less 4 * 65536 is 24856.
TEST(WadyDecode, CodesGiveKnownSamples) {
  struct Case {
    const char* name;
    int scale;
    int16_t start;
    Bytes codes;
    std::vector<int16_t> samples;
  };
  const Case cases[] = {
      {"deltas times the scale", 3, 0, {1, 1, 65, 0, 63}, {6, 12, 6, 6, 3006}},
      {"absolute codes: low seven bits, signed, times 512", 1, 77, {0x81, 0x80, 0xBF, 0xC0, 0xFF}, {512, 0, 32256, -32768, -512}},
      {"a delta after an absolute code", 2, 0, {0xC0, 1}, {-32768, -32764}},
      {"wraps at 16 bits upwards", 255, 32000, {63}, {24856}},
      {"wraps at 16 bits downwards", 10, -32000, {127}, {23536}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> out(c.codes.size());
    // The predictors go in as the starting state and come back as the last sample, so a later call
    // can carry on from there. Mono uses the first slot.
    int16_t p[2] = {c.start, 0};
    wadyDecode(c.codes.data(), out.data(), c.codes.size(), 1, c.scale, p);
    EXPECT_EQ(out, c.samples);
    EXPECT_EQ(p[0], c.samples.back());
  }
}

// The count of 3 is in frames, so six codes are read, left and right in turn. The left channel
// goes 100, 110, 120 and then jumps to 512, while the right one's last code, 0, leaves it at -120.
TEST(WadyDecode, StereoKeepsOnePredictorPerChannel) {
  const Bytes codes = {1, 65, 1, 65, 0x81, 0};
  std::vector<int16_t> out(6);
  int16_t p[2] = {100, -100};
  wadyDecode(codes.data(), out.data(), 3, 2, 5, p);
  EXPECT_EQ(out, (std::vector<int16_t>{110, -110, 120, -120, 512, -120}));
  EXPECT_EQ(p[0], 512);
  EXPECT_EQ(p[1], -120);
}

// The loop end differs from the data length so that the play end shows which one is used: 4, not
// 6. The format tag and the bits per sample are not set here, so they come from the header's
// defaults.
TEST(WadyHeader, WriteThenReadKeepsEveryField) {
  WadyHeader h = monoHeader(6);
  h.channels = 2;
  h.scale = 13;
  h.sampleRate = 44100;
  h.loopStart = 2;
  h.loopEnd = 4;
  h.loopLeft = -1234;
  h.loopRight = 321;
  h.formatChannels = 2;
  h.formatRate = 44100;
  h.bytesPerSecond = 176400;
  h.blockAlign = 4;
  Bytes e = makeEntry(h, Bytes(6, 0));
  EXPECT_EQ(std::memcmp(e.data(), "WADY", 4), 0);
  WadyHeader r;
  ASSERT_EQ(readWadyHeader(e.data(), e.size(), &r), 0);
  EXPECT_EQ(r.scale, 13);
  EXPECT_EQ(r.channels, 2);
  EXPECT_EQ(r.sampleRate, 44100u);
  EXPECT_EQ(r.dataLength, 6u);
  EXPECT_EQ(r.loopStart, 2u);
  EXPECT_EQ(r.loopEnd, 4u);
  EXPECT_EQ(r.loopLeft, -1234);
  EXPECT_EQ(r.loopRight, 321);
  EXPECT_EQ(r.formatTag, 1);
  EXPECT_EQ(r.bytesPerSecond, 176400u);
  EXPECT_EQ(r.blockAlign, 4);
  EXPECT_EQ(r.bitsPerSample, 16);
  EXPECT_EQ(wadyPlayEnd(r), 4u);
}

TEST(WadyHeader, BadEntriesAreRefused) {
  struct Case {
    const char* name;
    Bytes data;
  };
  // The change is made after the length is set, and the number of code bytes stays at 8, so each
  // header case differs from the good entry only in the fields it changes.
  auto with = [](auto change, size_t codes = 8) {
    WadyHeader h = monoHeader((uint32_t)codes);
    change(h);
    return makeEntry(h, Bytes(codes, 0));
  };
  Bytes good = with([](WadyHeader&) {});
  Bytes magic = good;
  magic[3] = 'X';
  const Case cases[] = {
      {"empty", {}},
      {"header cut short", Bytes(good.begin(), good.begin() + 47)},
      {"wrong magic", magic},
      {"no channels", with([](WadyHeader& h) { h.channels = 0; })},
      {"three channels", with([](WadyHeader& h) { h.channels = 3; })},
      {"rate 0", with([](WadyHeader& h) { h.sampleRate = 0; })},
      {"data past the end", with([](WadyHeader& h) { h.dataLength = 9; })},
      {"loop end past the data", with([](WadyHeader& h) { h.loopEnd = 9; })},
      {"loop start at the end", with([](WadyHeader& h) { h.loopStart = 8; })},
      {"loop start after the loop end", with([](WadyHeader& h) { h.loopEnd = 4, h.loopStart = 5; })},
  };
  WadyHeader r;
  // The unchanged entry must be accepted first, or the refusals below could come from a fault
  // common to all the entries.
  EXPECT_EQ(readWadyHeader(good.data(), good.size(), &r), 0);
  for (const Case& c : cases) EXPECT_EQ(readWadyHeader(c.data.data(), c.data.size(), &r), 1) << c.name;
}

// The cursor carries position and predictor from call to call, so splitting the output into 3 and
// 5 samples leaves no seam. The end is passed within the second call: after 8 the predictor goes
// back to 4 and the code at byte 2 gives 6 again.
TEST(WadyLoop, WrapsToTheLoopStartWithTheLoopPredictors) {
  // Codes: +2 four times; loop from byte 2 with predictor 4 (the state there on the first pass).
  WadyHeader h = monoHeader(4);
  h.loopStart = 2;
  h.loopLeft = 4;
  const Bytes codes = {1, 1, 1, 1};
  WadyCursor cursor;
  std::vector<int16_t> out(8);
  ASSERT_EQ(wadyDecodeLooped(h, codes.data(), &cursor, out.data(), 3), 3u);
  EXPECT_FALSE(cursor.passedEnd);
  ASSERT_EQ(wadyDecodeLooped(h, codes.data(), &cursor, out.data() + 3, 5), 5u);
  EXPECT_TRUE(cursor.passedEnd);
  EXPECT_EQ(out, (std::vector<int16_t>{2, 4, 6, 8, 6, 8, 6, 8}));
}

// The codes from byte 3 on are steps of 1000, so reading past the loop end would show at once.
TEST(WadyLoop, LoopEndCutsThePassAndSilenceFollowsWhenPlayingOnce) {
  WadyHeader h = monoHeader(6);
  h.loopEnd = 3;
  const Bytes codes = {1, 1, 1, 63, 63, 63};
  WadyCursor cursor;
  std::vector<int16_t> out(7);
  ASSERT_EQ(wadyDecodeLooped(h, codes.data(), &cursor, out.data(), 7), 7u);
  EXPECT_EQ(out, (std::vector<int16_t>{2, 4, 6, 2, 4, 6, 2}));

  // Playing once still fills and counts all 7 samples. The buffer holds the looped output from
  // before, so the zeros must have been written by this call.
  WadyCursor once;
  ASSERT_EQ(wadyDecodeLooped(h, codes.data(), &once, out.data(), 7, true), 7u);
  EXPECT_EQ(out, (std::vector<int16_t>{2, 4, 6, 0, 0, 0, 0}));
}

// loopStart counts bytes, so 2 is the second stereo frame. The loop predictors are far from the
// first pass's 2 and -2, so 102 and -102 prove that both channels were reloaded at the wrap.
TEST(WadyLoop, StereoWrapsOnWholeFrames) {
  WadyHeader h = monoHeader(4);
  h.channels = 2;
  h.loopStart = 2;
  h.loopLeft = 100;
  h.loopRight = -100;
  const Bytes codes = {1, 65, 1, 65};
  WadyCursor cursor;
  std::vector<int16_t> out(6);
  ASSERT_EQ(wadyDecodeLooped(h, codes.data(), &cursor, out.data(), 3), 3u);
  EXPECT_EQ(out, (std::vector<int16_t>{2, -2, 4, -4, 102, -102}));
}

}  // namespace
