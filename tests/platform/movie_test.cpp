// Movie textures: Ogg Theora files written by the test's own encoder, played on the virtual clock;
// pictures compared with the source colours, the sound heard in the capture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/platform.h"
#include "support/ogv_encoder.h"
#include "support/test_support.h"

namespace {

const std::vector<uint32_t> kColours = {0xC03020, 0x20B040, 0x3050D0, 0xD0C040, 0x9040A0,
                                        0x40C0C0, 0x808080, 0xE08050, 0x305060, 0xA0D070};

// The colour table repeated to n frames.
std::vector<uint32_t> colourFrames(int n) {
  std::vector<uint32_t> v;
  for (int i = 0; i < n; ++i) v.push_back(kColours[(size_t)i % kColours.size()]);
  return v;
}

std::vector<int16_t> leftChannel(const std::string& wav) {
  std::vector<int16_t> left;
  for (size_t i = 44; i + 4 <= wav.size(); i += 4) {
    int16_t v;
    std::memcpy(&v, &wav[i], 2);
    left.push_back(v);
  }
  return left;
}

double rms(const std::vector<int16_t>& s, int fromMs, int toMs) {
  size_t a = (size_t)fromMs * 48, b = std::min(s.size(), (size_t)toMs * 48);
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += (double)s[i] * s[i];
  return b > a ? std::sqrt(sum / (double)(b - a)) : 0.0;
}

struct Movies : ::testing::Test {
  TempDir dir;
  std::string wav;
  void SetUp() override {
    wav = dir.file("out.wav");
    PlatformOptions o;
    o.headless = true;
    o.audioOut = wav;
    platConfigure(o);
    platSetGameFolder(dir.path);
    ASSERT_EQ(platStart(), 0);
    ASSERT_EQ(platSetGraphicsMode(64, 48), 0);
    ASSERT_EQ(platSoundStart(), 0);
  }
  void TearDown() override {
    platShutdown();
    platSetGameFolder(".");
  }
  // The colour (0xRRGGBB) of the movie's texture at (x, y), drawn into the back buffer.
  uint32_t shown(int movie, int x = 20, int y = 20) {
    int texture = platMovieTexture(movie);
    platClearBackBuffer();
    platDrawTexture(0, 0, texture, false);
    const uint8_t* p = platPicturePixels(platBackBuffer());
    int w = 0;
    platPictureSize(platBackBuffer(), &w, nullptr);
    const uint8_t* q = p + ((size_t)y * w + x) * 4;
    return (uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0];
  }
};

// Largest channel difference of two colours.
int distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs((int)((a >> s) & 255) - (int)((b >> s) & 255)));
  return d;
}

}  // namespace

// Each chroma layout and both colour spaces come back as the colours that went in; each frame at
// its time on the clock.
TEST_F(Movies, FramesShowAtTheirTimesInEveryLayout) {
  struct Case {
    int pixelFormat, colourSpace, picX, picY;
  } cases[] = {{0, 1, 0, 0}, {2, 2, 0, 0}, {3, 1, 0, 0}, {0, 2, 8, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.pixelFormat << " space " << c.colourSpace);
    OgvSpec spec;
    spec.pixelFormat = c.pixelFormat;
    spec.colourSpace = c.colourSpace;
    spec.picX = c.picX;
    spec.picY = c.picY;
    spec.frames = colourFrames(10);  // 10 fps: one second
    std::string bytes = encodeOgv(spec);
    ASSERT_FALSE(bytes.empty());
    writeFile(dir.file("m.ogv"), bytes);
    int m = platMovieLoad("m.ogv");
    ASSERT_GE(m, 0) << platMovieLastError();
    int w = 0, h = 0;
    platMovieSize(m, &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_LE(distance(shown(m), kColours[0]), 6) << "the first frame before play";
    ASSERT_EQ(platMoviePlay(m), 0);
    int32_t start = platClock();
    int checked = 0;
    for (int i = 0; i < 70 && platMoviePlaying(m); ++i) {
      int t = platClock() - start;
      if (t % 100 >= 20 && t % 100 <= 80) {
        EXPECT_LE(distance(shown(m), kColours[(size_t)(t / 100)]), 6) << "at " << t << " ms";
        ++checked;
      }
      platPresent();
    }
    EXPECT_GE(checked, 30);
    EXPECT_FALSE(platMoviePlaying(m)) << "ends after its last frame";
    platMovieRewind(m);
    EXPECT_LE(distance(shown(m), kColours[0]), 6) << "rewound";
    platMovieFree(m);
  }
}

TEST_F(Movies, SoundLeadsAtTheVolumeAndStopHoldsThePicture) {
  OgvSpec spec;
  spec.frames = colourFrames(10);
  spec.toneHz = 500;
  spec.toneSeconds = 1.0;
  spec.toneAmplitude = 16000;
  writeFile(dir.file("m.ogv"), encodeOgv(spec));
  int m = platMovieLoad("m.ogv");
  ASSERT_GE(m, 0) << platMovieLastError();
  platMoviePlay(m);
  for (int i = 0; i < 20; ++i) platPresent();  // 320 ms at full volume
  platMovieSetVolume(m, 8000);                 // 20 dB down
  for (int i = 0; i < 10; ++i) platPresent();  // to 480 ms
  platMovieStop(m);
  uint32_t held = shown(m);
  EXPECT_FALSE(platMoviePlaying(m));
  for (int i = 0; i < 10; ++i) platPresent();
  EXPECT_EQ(shown(m), held) << "stopped: the picture stands";
  platMoviePlay(m);
  for (int i = 0; i < 60 && platMoviePlaying(m); ++i) platPresent();
  EXPECT_FALSE(platMoviePlaying(m));
  platMovieFree(m);
  platShutdown();
  std::vector<int16_t> left = leftChannel(readFile(wav));
  double full = rms(left, 50, 300), quiet = rms(left, 350, 470);
  EXPECT_NEAR(full, 16000 / std::sqrt(2.0), 1500);
  EXPECT_NEAR(quiet / full, 0.1, 0.02);
  EXPECT_LT(rms(left, 500, 620), 50.0) << "silent while stopped";
  EXPECT_GT(rms(left, 660, 900), 800.0) << "plays on after the stop";
}

TEST_F(Movies, BadFilesFailTheirLoadWithAReason) {
  OgvSpec good;
  good.frames = colourFrames(4);
  std::string bytes = encodeOgv(good);
  OgvSpec large = good;
  large.width = 4112;
  large.height = 16;
  large.frames = colourFrames(1);
  OgvSpec odd = good;
  odd.picX = 1;
  std::string mpegPack("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01", 10);
  std::string mpegVideo("\x00\x00\x01\xB3\x14\x00\xF0\x13", 8);
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"empty", "", "not theora"},
      {"garbage", std::string(200, 'x'), "not theora"},
      {"mpeg program stream", mpegPack + std::string(100, '\0'), "mpeg"},
      {"mpeg video", mpegVideo + std::string(100, '\0'), "mpeg"},
      {"headers cut", bytes.substr(0, 60), "not theora"},
      {"too large", encodeOgv(large), "too large"},
      {"odd offset", encodeOgv(odd), "odd offset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platMovieLoadMemory(c.bytes), -1);
    EXPECT_EQ(platMovieLastError(), c.why);
  }
  EXPECT_EQ(platMovieLoad("absent.ogv"), -1);
  EXPECT_EQ(platMovieLastError(), "missing");
  // A file cut in its pictures plays what it has and ends; one with a damaged middle stops.
  for (size_t cut : {bytes.size() * 2 / 3, bytes.size() - 10}) {
    std::string part = bytes.substr(0, cut);
    int m = platMovieLoadMemory(part);
    if (m < 0) continue;  // cut inside the headers' pages: refused, also fine
    platMoviePlay(m);
    for (int i = 0; i < 100 && platMoviePlaying(m); ++i) {
      platMovieTexture(m);
      platPresent();
    }
    EXPECT_FALSE(platMoviePlaying(m));
    platMovieFree(m);
  }
  std::string flipped = bytes;
  for (size_t i = flipped.size() / 2; i < flipped.size(); i += 7) flipped[i] = (char)(flipped[i] ^ 0x5A);
  int m = platMovieLoadMemory(flipped);
  if (m >= 0) {
    platMoviePlay(m);
    for (int i = 0; i < 100 && platMoviePlaying(m); ++i) {
      platMovieTexture(m);
      platPresent();
    }
    EXPECT_FALSE(platMoviePlaying(m));
  }
  EXPECT_EQ(platMovieTexture(-1), -1);
  platMovieFree(-1);
}

// A frame that draws the movie counts as changed when the movie shows a new picture, and as the
// same when it stands still.
TEST_F(Movies, ANewPictureMakesTheFrameChange) {
  OgvSpec spec;
  spec.frames = colourFrames(10);
  writeFile(dir.file("m.ogv"), encodeOgv(spec));
  int m = platMovieLoad("m.ogv");
  ASSERT_GE(m, 0);
  auto frame = [&] {
    platBeginFrameSummary();
    platClearBackBuffer();
    platDrawTexture(0, 0, platMovieTexture(m), false);
    int changed = platEndFrameSummary();
    platPresent();
    return changed;
  };
  frame();
  EXPECT_EQ(frame(), 0) << "not playing: the same picture";
  platMoviePlay(m);
  int changes = 0;
  for (int i = 0; i < 30; ++i) changes += frame();  // 0 to 464 ms: frames 1 to 4 come
  EXPECT_EQ(changes, 4);
  platMovieStop(m);
  frame();
  EXPECT_EQ(frame(), 0);
  platMovieFree(m);
}

// A picture asked for late is the frame due then, not the next one in the file: the frames in
// between are passed over, and asking never waits for the decoder to catch up (the virtual clock
// stands still while it decodes).
TEST_F(Movies, ALateAskShowsTheFrameDueThen) {
  for (bool withSound : {false, true}) {
    SCOPED_TRACE(withSound ? "with sound (its clock leads)" : "without sound");
    OgvSpec spec;
    spec.frames = colourFrames(10);
    if (withSound) {
      spec.toneHz = 500;
      spec.toneSeconds = 1.0;
    }
    writeFile(dir.file("m.ogv"), encodeOgv(spec));
    int m = platMovieLoad("m.ogv");
    ASSERT_GE(m, 0) << platMovieLastError();
    platMoviePlay(m);
    int32_t start = platClock();
    platPresent();
    EXPECT_LE(distance(shown(m), kColours[0]), 6);
    for (int due : {450, 750}) {
      // Nothing asked in between; one frame presented (16 ms), as the picture moves on once a frame.
      platSleep(due - 16 - (platClock() - start));
      platPresent();
      int32_t before = platClock();
      uint32_t c = shown(m);
      EXPECT_LE(platClock() - before, 5) << "no wait for the decoder";
      EXPECT_LE(distance(c, kColours[(size_t)(due / 100)]), 6) << "at " << due << " ms";
    }
    platMovieFree(m);
  }
}
