// The mixer: sounds, volumes, loops, the rate factor and streams, heard through the headless
// capture; one run through SDL's disk audio driver.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "platform/platform.h"
#include "support/test_support.h"

namespace {

const std::string kFixtures = std::string(ZOLT_SOURCE_DIR) + "/tests/fixtures/sound/";

// The left channel of a 48 kHz stereo WAV written by the capture.
std::vector<int16_t> readCapture(const std::string& path) {
  std::string wav = readFile(path);
  std::vector<int16_t> left;
  if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0) return left;
  for (size_t i = 44; i + 4 <= wav.size(); i += 4) {
    int16_t v;
    std::memcpy(&v, &wav[i], 2);
    left.push_back(v);
  }
  return left;
}

// Root mean square of the samples of [fromMs, toMs).
double rms(const std::vector<int16_t>& s, int fromMs, int toMs) {
  size_t a = (size_t)fromMs * 48, b = std::min(s.size(), (size_t)toMs * 48);
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += (double)s[i] * s[i];
  return b > a ? std::sqrt(sum / (double)(b - a)) : 0.0;
}

struct Audio : ::testing::Test {
  TempDir dir;
  std::string out;
  void SetUp() override {
    out = dir.file("out.wav");
    PlatformOptions o;
    o.headless = true;
    o.audioOut = out;
    platConfigure(o);
    platSetGameFolder(kFixtures);
    platStart();
    ASSERT_EQ(platSoundStart(), 0);
  }
  void TearDown() override {
    platShutdown();
    platSetGameFolder(".");
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) platPresent();
  }
  std::vector<int16_t> finish() {
    platShutdown();
    return readCapture(out);
  }
};

}  // namespace

TEST(AudioCurve, VolumeIsFortyTimesTheLogOfItsShare) {
  EXPECT_EQ(platVolumeFactor(0), 0.0);
  EXPECT_EQ(platVolumeFactor(255), 1.0);
  EXPECT_NEAR(20 * std::log10(platVolumeFactor(128)), 40 * std::log10(128 / 255.0), 1e-9);
}

TEST_F(Audio, OnceThenSilenceAndTheCaptureHasTheRightLength) {
  int s = platSoundLoad("tone_mono_48k.ogg");
  ASSERT_GE(s, 0);
  frames(10);  // 160 ms of silence first
  platSoundPlay(s, false);
  EXPECT_TRUE(platSoundPlaying(s));
  frames(50);  // 800 ms: the 500-ms tone ends inside
  EXPECT_FALSE(platSoundPlaying(s));
  std::vector<int16_t> left = finish();
  EXPECT_NEAR((double)left.size(), 60 * 16 * 48, 48);
  EXPECT_LT(rms(left, 0, 150), 1.0);
  EXPECT_GT(rms(left, 200, 640), 8000.0);  // a half-scale sine: about 11585
  EXPECT_LT(rms(left, 680, 960), 1.0);
}

TEST_F(Audio, VolumeScalesTheLevelOnTheCurve) {
  int s = platSoundLoad("tone_mono_48k.ogg");
  platSoundPlay(s, false);
  frames(20);
  platSoundSetVolume(s, 128);
  frames(10);
  platSoundSetVolume(s, 0);
  frames(10);
  std::vector<int16_t> left = finish();
  double full = rms(left, 20, 300), quieter = rms(left, 340, 460);
  EXPECT_NEAR(quieter / full, platVolumeFactor(128), 0.01);
  EXPECT_LT(rms(left, 500, 600), 1.0);
}

TEST_F(Audio, LoopsRestartAtTheLoopStartAndTheRateFactorAppliesToLaterLoads) {
  int loop = platSoundLoad("tone_mono_48k.ogg");
  platSoundSetLoopStartMs(loop, 250);
  platSoundPlay(loop, true);
  frames(100);  // 1.6 s of a 0.5-s tone
  EXPECT_TRUE(platSoundPlaying(loop));
  platSoundStop(loop);
  platSetSoundRateFactor(2.0);
  int fast = platSoundLoad("tone_mono_48k.ogg");
  platSoundPlay(fast, false);
  frames(20);  // a 0.5-s tone at twice the rate ends after 250 ms
  EXPECT_FALSE(platSoundPlaying(fast));
  std::vector<int16_t> left = finish();
  EXPECT_GT(rms(left, 100, 1500), 8000.0) << "no gap where the loop wraps";
  EXPECT_GT(rms(left, 1620, 1840), 8000.0);
  EXPECT_LT(rms(left, 1890, 1920), 1.0);
}

TEST_F(Audio, BadFilesFailTheirLoadOnly) {
  EXPECT_EQ(platSoundLoad("missing.ogg"), -1);
  EXPECT_EQ(platSoundLoad("voice.mp3"), -1);
  EXPECT_EQ(platSoundLoadMemory("OggS but not really a vorbis stream"), -1);
  std::string data = readFile(kFixtures + "tone_stereo_22k.ogg");
  int cut = platSoundLoadMemory(data.substr(0, data.size() / 2));  // truncated: plays what is there
  if (cut >= 0) {
    platSoundPlay(cut, true);
    frames(80);
  }
  int good = platSoundLoad("tone_stereo_22k.ogg");
  EXPECT_GE(good, 0);
  EXPECT_EQ(platSoundPlay(-1, false), -1);
  platSoundRelease(-1);
  platSoundRelease(good);
  EXPECT_FALSE(platSoundPlaying(good));
}

TEST_F(Audio, StreamCursorMovesWithTheClockAndWraps) {
  const int rate = 24000, bytes = rate * 2 * 2;  // one second of 16-bit stereo
  int st = platStreamCreate(rate, 2, bytes);
  ASSERT_GE(st, 0);
  std::vector<int16_t> pcm((size_t)bytes / 2, 6000);
  EXPECT_EQ(platStreamWrite(st, 0, pcm.data(), bytes), 0);
  EXPECT_NE(platStreamWrite(st, bytes - 2, pcm.data(), 4), 0) << "past the ring";
  platSoundPlay(st, true);
  frames(25);  // 400 ms
  int cursor = platStreamCursor(st);
  EXPECT_NEAR(cursor, rate * 4 * 4 / 10, 8);
  frames(50);  // 1.2 s: wrapped
  EXPECT_NEAR(platStreamCursor(st), rate * 4 * 2 / 10, 8);
  platSoundSetAttenuation(st, 9999);
  frames(10);
  std::vector<int16_t> left = finish();
  EXPECT_NEAR(rms(left, 20, 1100), 6000.0, 2.0);
  EXPECT_LT(rms(left, 1220, 1350), 1.0);
}

TEST(AudioDevice, PlaysThroughSdlDiskDriver) {
  TempDir dir;
  std::string raw = dir.file("disk.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "5", 1);
  platConfigure(PlatformOptions());
  platSetGameFolder(kFixtures);
  ASSERT_EQ(platSoundStart(), 0);
  int s = platSoundLoad("tone_mono_48k.ogg");
  platSoundPlay(s, false);
  ::usleep(400 * 1000);  // the device plays in real time
  platSoundShutdown();
  platShutdown();
  platSetGameFolder(".");
  unsetenv("SDL_AUDIODRIVER");
  std::string data = readFile(raw);
  ASSERT_GT(data.size(), (size_t)48000);
  double peak = 0;
  for (size_t i = 0; i + 2 <= data.size(); i += 4) {
    int16_t v;
    std::memcpy(&v, &data[i], 2);
    peak = std::max(peak, std::fabs((double)v));
  }
  EXPECT_GT(peak, 10000.0);
}

TEST_F(Audio, ALoopStartPastTheEndLoopsTheWholeSound) {
  int s = platSoundLoad("tone_mono_48k.ogg");
  platSoundSetLoopStartMs(s, 5000);  // the tone is 500 ms long
  platSoundPlay(s, true);
  frames(60);
  EXPECT_TRUE(platSoundPlaying(s));
  std::vector<int16_t> left = finish();
  EXPECT_GT(rms(left, 520, 900), 8000.0);
}

namespace {

// The pages of an Ogg file, split by their headers.
std::vector<std::string> oggPages(const std::string& file) {
  std::vector<std::string> pages;
  for (size_t at = 0; at + 27 <= file.size();) {
    size_t segments = (unsigned char)file[at + 26], length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += (unsigned char)file[at + 27 + i];
    pages.push_back(file.substr(at, length));
    at += length;
  }
  return pages;
}

// The pages again as a stream of another serial number, with the byte `flip` of page `page`'s
// body inverted; the checksums are made right, so the damage is seen only by the decoder.
std::string asLink(const std::vector<std::string>& pages, uint32_t serial, int page = -1, size_t flip = 0) {
  std::string out;
  for (size_t n = 0; n < pages.size(); ++n) {
    std::string p = pages[n];
    std::memcpy(&p[14], &serial, 4);
    if ((int)n == page) p[27 + (unsigned char)p[26] + flip] ^= (char)0xFF;
    std::memset(&p[22], 0, 4);
    uint32_t crc = 0;
    for (unsigned char c : p) {
      crc ^= (uint32_t)c << 24;
      for (int k = 0; k < 8; ++k) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    std::memcpy(&p[22], &crc, 4);
    out += p;
  }
  return out;
}

}  // namespace

TEST_F(Audio, AChainedFileWithADamagedLaterLinkPlaysItsFirstLinkAndLeaksNothing) {
  // Three links, the third with a damaged identification header: libvorbisfile would fail the
  // whole open and keep the second link's headers (the sanitized build reports the leak).
  std::vector<std::string> pages = oggPages(readFile(kFixtures + "tone_mono_48k.ogg"));
  ASSERT_GE(pages.size(), 3u);
  std::string chain = asLink(pages, 1) + asLink(pages, 2) + asLink(pages, 3, 0, 1);
  int s = platSoundLoadMemory(chain);
  ASSERT_GE(s, 0);
  platSoundPlay(s, false);
  frames(50);
  EXPECT_FALSE(platSoundPlaying(s)) << "one link of 500 ms, not three";
  EXPECT_GE(platSoundLoadMemory(asLink(pages, 1) + asLink(pages, 2)), 0) << "a good chain plays its first link";
  EXPECT_EQ(platSoundLoadMemory(asLink(pages, 1, 0, 1)), -1) << "a damaged first link is refused";
  std::vector<int16_t> left = finish();
  EXPECT_GT(rms(left, 40, 460), 8000.0);
  EXPECT_LT(rms(left, 560, 800), 1.0);
}
