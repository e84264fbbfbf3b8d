// WADY encoding: quality on speech and music, loop points, stereo, the WAV reader and the commands.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands.h"
#include "sound/wady.h"
#include "wady_encoder.h"
#include "wav_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The destructor removes the directory on every way out of a test, including the early return of a
// failed ASSERT.
struct TempDir {
  std::string path;
  TempDir() {
    char pattern[] = "/tmp/zolt-wady-XXXXXX";
    // An empty path marks a failed creation, and the destructor then has nothing to remove.
    path = mkdtemp(pattern) ? pattern : "";
  }
  ~TempDir() {
    if (!path.empty()) std::filesystem::remove_all(path);
  }
};

Bytes readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Asks the shell whether the program can be found; its output is thrown away and only the exit
// status counts.
bool haveTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0; }

// A few seconds of music made here: a chord of plucked notes with harmonics and a bass line,
// panned apart in stereo.
WavSound synthMusic(int channels, uint32_t rate, double seconds) {
  WavSound s;
  s.channels = channels;
  s.sampleRate = rate;
  const size_t frames = (size_t)(rate * seconds);
  const double notes[] = {261.63, 329.63, 392.0, 523.25};
  for (size_t i = 0; i < frames; ++i) {
    double t = (double)i / rate, left = 0, right = 0;
    for (int n = 0; n < 4; ++n) {
      // Note n is plucked at n x 0.25 seconds and again every second after that. Adding 4 keeps
      // the argument of fmod positive before the first onset: for n = 3 at t = 0 it is 3.25, an
      // age of 0.25, so the note sounds as if already fading.
      double onset = n * 0.25, age = std::fmod(t - onset + 4, 1.0);
      double env = std::exp(-age * 4);
      double v = 0;
      // Each harmonic is weaker by the square of its number, so the five together reach at most
      // about 1.46.
      for (int h = 1; h <= 5; ++h) v += std::sin(2 * M_PI * notes[n] * h * t) / (h * h);
      left += v * env * (n % 2 ? 0.4 : 0.8);
      right += v * env * (n % 2 ? 0.8 : 0.4);
    }
    double bass = 0.5 * std::sin(2 * M_PI * 65.4 * t);
    // At worst a channel sums to about 1.46 x 2.4 + 0.5, or 4.01, which times 6000 is about 24100.
    // That fits in 16 bits, so the casts below cannot overflow.
    left = (left + bass) * 6000, right = (right + bass) * 6000;
    // Mono is the mean of both sides; otherwise left and right samples alternate, two for each
    // frame.
    if (channels == 1) {
      s.samples.push_back((int16_t)std::lround((left + right) / 2));
    } else {
      s.samples.push_back((int16_t)std::lround(left));
      s.samples.push_back((int16_t)std::lround(right));
    }
  }
  return s;
}

double roundTripSnr(const WavSound& s) {
  Bytes entry;
  WadyEncodeResult result;
  std::string why;
  // Bounds of 0 and 0 are accepted as a pair, although other equal bounds, such as 10 and 10, are
  // refused.
  EXPECT_EQ(encodeWady(s, 0, 0, &entry, &result, &why), 0) << why;
  WavSound back;
  EXPECT_EQ(decodeWadyEntry(entry.data(), entry.size(), &back), 0);
  EXPECT_EQ(back.samples.size(), s.samples.size());
  EXPECT_EQ(back.channels, s.channels);
  // A wrong size was only recorded above, so the shorter length keeps the comparison inside both
  // buffers.
  double snr = signalToNoise(s.samples.data(), back.samples.data(), std::min(s.samples.size(), back.samples.size()));
  // The encoder reports its own figure. It must agree with one measured on real decoder output,
  // which shows that the encoder tracks exactly what the decoder will produce.
  EXPECT_NEAR(snr, result.snr, 1e-9);
  return snr;
}

TEST(WadyEncode, MusicMadeInCodeStaysAbove30Db) {
  EXPECT_GT(roundTripSnr(synthMusic(2, 44100, 1.0)), 30.0);
  EXPECT_GT(roundTripSnr(synthMusic(1, 22050, 1.0)), 30.0);
}

TEST(WadyEncode, SpeechAndMusicFromToolsStayAbove30Db) {
  // The skip returns from the test at once, so machines without these programs do not report a
  // failure.
  if (!haveTool("espeak-ng") || !haveTool("sox")) GTEST_SKIP() << "espeak-ng or sox is not installed";
  TempDir dir;
  const std::string speech = dir.path + "/speech.wav", music = dir.path + "/music.wav";
  ASSERT_EQ(std::system(("espeak-ng -w " + speech + " 'Shall we meet at the station tomorrow morning?'").c_str()), 0);
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 2 -b 16 " + music +
                         " synth 1.5 pluck C3 pluck E4 pluck G4 pluck B4 fade 0 1.5 0.3 2>/dev/null").c_str()),
            0);
  for (const std::string& path : {speech, music}) {
    SCOPED_TRACE(path);
    Bytes bytes = readFile(path);
    WavSound s;
    std::string why;
    ASSERT_EQ(parseWav(bytes.data(), bytes.size(), &s, &why), 0) << why;
    EXPECT_GT(roundTripSnr(s), 30.0);
  }
}

TEST(WadyEncode, TheLoopRestartsExactlyAsTheFirstPass) {
  const WavSound s = synthMusic(2, 22050, 1.0);
  const size_t frames = s.samples.size() / 2, loopStart = 5000, loopEnd = 20000;
  Bytes entry;
  WadyEncodeResult result;
  std::string why;
  ASSERT_EQ(encodeWady(s, loopStart, loopEnd, &entry, &result, &why), 0) << why;
  WadyHeader h;
  ASSERT_EQ(readWadyHeader(entry.data(), entry.size(), &h), 0);
  // Loop points are given in frames, but the header counts samples over both channels: 5000
  // becomes 10000 and 20000 becomes 40000.
  EXPECT_EQ(h.loopStart, loopStart * 2);
  EXPECT_EQ(h.loopEnd, loopEnd * 2);
  EXPECT_EQ(h.dataLength, frames * 2);
  EXPECT_EQ(h.formatChannels, 2);
  // The rate is that of the decoded sound: two channels of two bytes make 4 bytes per frame.
  EXPECT_EQ(h.bytesPerSecond, 22050u * 4);

  // Two passes: the samples after the wrap are the first pass's samples from the loop start.
  WadyCursor cursor;
  // 20000 frames up to the loop end plus a second pass of 15000 make 35000.
  const size_t total = loopEnd + (loopEnd - loopStart);
  std::vector<int16_t> out(total * 2);
  ASSERT_EQ(wadyDecodeLooped(h, entry.data() + kWadyHeaderSize, &cursor, out.data(), total), total);
  EXPECT_TRUE(cursor.passedEnd);
  // Equality is exact, not approximate: the decoder must restart the loop in the same state it had
  // there the first time, or the second pass would drift from the first.
  EXPECT_TRUE(std::equal(out.begin() + loopEnd * 2, out.end(), out.begin() + loopStart * 2));
  EXPECT_NE(h.loopLeft, 0);
}

TEST(WadyEncode, RefusesLoopsOutsideTheSound) {
  const WavSound s = synthMusic(1, 8000, 0.1);  // 800 frames
  struct Case { size_t start, end; };
  // An empty range, a reversed one, and an end one frame past the 800 that exist.
  const Case cases[] = {{10, 10}, {20, 10}, {0, 801}};
  for (const Case& c : cases) {
    Bytes entry;
    std::string why;
    EXPECT_EQ(encodeWady(s, c.start, c.end, &entry, nullptr, &why), 1) << c.start << ".." << c.end;
    EXPECT_FALSE(why.empty());
  }
  Bytes entry;
  // The end is exclusive, so 800 covers the whole sound. The result and the reason are optional
  // and may be null.
  EXPECT_EQ(encodeWady(s, 0, 800, &entry, nullptr, nullptr), 0);
}

TEST(WavFile, WriteThenParse) {
  WavSound s = synthMusic(2, 32000, 0.05);
  Bytes file = buildWav(s);
  WavSound back;
  std::string why;
  ASSERT_EQ(parseWav(file.data(), file.size(), &back, &why), 0) << why;
  EXPECT_EQ(back.channels, 2);
  EXPECT_EQ(back.sampleRate, 32000u);
  EXPECT_EQ(back.samples, s.samples);
}

TEST(WavFile, BadFilesAreRefusedWithAReason) {
  WavSound s;
  s.channels = 1;
  s.sampleRate = 8000;
  s.samples = {1, 2, 3, 4};
  const Bytes good = buildWav(s);
  // Overwrites bytes in a copy and keeps the file's length, so each case differs from the valid
  // file in one field only.
  auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
  };
  // Offsets in the file: "fmt " chunk body at 20 (tag 20, channels 22, bits 34), "data" at 36.
  struct Case {
    const char* name;
    Bytes data;
  };
  // The valid file has 8 bytes of sound, so a data size of 9 is too long by a single byte. Cutting
  // at 36 removes the data chunk whole, and renaming the format chunk makes it one that the reader
  // does not know.
  const Case cases[] = {
      {"empty", {}},
      {"not RIFF", patched(0, {'R', 'I', 'F', 'X'})},
      {"not WAVE", patched(8, {'A', 'V', 'I', ' '})},
      {"a chunk past the end", patched(16, {0xFF, 0xFF, 0, 0})},
      {"data past the end", patched(40, {9, 0, 0, 0})},
      {"compressed", patched(20, {2, 0})},
      {"three channels", patched(22, {3, 0})},
      {"8-bit", patched(34, {8, 0})},
      {"rate 0", patched(24, {0, 0, 0, 0})},
      {"no data chunk", Bytes(good.begin(), good.begin() + 36)},
      {"no format chunk", patched(12, {'j', 'u', 'n', 'k'})},
      {"fmt chunk too short", patched(16, {8, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    WavSound out;
    std::string why;
    EXPECT_EQ(parseWav(c.data.data(), c.data.size(), &out, &why), 1) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
  }
}

TEST(WadyCommand, EncodeWithALoopThenDecode) {
  TempDir dir;
  const std::string in = dir.path + "/in.wav", entry = dir.path + "/m01.wdy", out = dir.path + "/out.wav";
  const WavSound s = synthMusic(2, 22050, 0.5);
  Bytes wav = buildWav(s);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the command opens it.
  std::ofstream(in, std::ios::binary).write((const char*)wav.data(), (std::streamsize)wav.size());

  const char* encode[] = {"zoltkit", "wady", "encode", in.c_str(), entry.c_str(), "--loop", "100", "9000"};
  ASSERT_EQ(kitMain(8, encode), 0);
  Bytes e = readFile(entry);
  WadyHeader h;
  ASSERT_EQ(readWadyHeader(e.data(), e.size(), &h), 0);
  // The command line also takes frames, and the header holds twice the value for stereo: 100
  // becomes 200 and 9000 becomes 18000.
  EXPECT_EQ(h.loopStart, 200u);
  EXPECT_EQ(h.loopEnd, 18000u);

  const char* decode[] = {"zoltkit", "wady", "decode", entry.c_str(), out.c_str()};
  ASSERT_EQ(kitMain(5, decode), 0);
  Bytes back = readFile(out);
  WavSound d;
  ASSERT_EQ(parseWav(back.data(), back.size(), &d, nullptr), 0);
  EXPECT_EQ(d.samples.size(), s.samples.size());
  EXPECT_GT(signalToNoise(s.samples.data(), d.samples.data(), s.samples.size()), 30.0);

  const char* badLoop[] = {"zoltkit", "wady", "encode", in.c_str(), entry.c_str(), "--loop", "9000", "x"};
  // A loop end that is not a number is a usage error, status 2; a WAV file given as an entry,
  // below, is a failed command, status 1.
  EXPECT_EQ(kitMain(8, badLoop), 2);
  const char* notEntry[] = {"zoltkit", "wady", "decode", in.c_str(), out.c_str()};
  EXPECT_EQ(kitMain(5, notEntry), 1);
}

}  // namespace
