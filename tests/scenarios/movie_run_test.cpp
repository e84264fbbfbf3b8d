// A movie played by ANIM through the whole engine, headless: its frames in --shot pictures, its
// sound in the --audio-out WAV, a click skipping it (not while S28 = 1).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/options.h"
#include "core/main_loop.h"
#include "platform/platform.h"
#include "support/ogv_encoder.h"
#include "support/test_support.h"

namespace {

const std::vector<uint32_t> kColours = {0xC03020, 0x20B040, 0x3050D0, 0xD0C040, 0x9040A0,
                                        0x40C0C0, 0x808080, 0xE08050, 0x305060, 0xA0D070};

double rms(const std::string& wav, int fromMs, int toMs) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = 44 + (size_t)fromMs * 192; i + 4 <= wav.size() && i < 44 + (size_t)toMs * 192; i += 4) {
    int16_t v;
    std::memcpy(&v, &wav[i], 2);
    sum += (double)v * v;
    ++n;
  }
  return n ? std::sqrt(sum / (double)n) : 0.0;
}

// The frame table's index of the colour at the centre of a shot; -1 when none is near.
int shownFrame(const std::string& png) {
  int p = platPictureLoadFile(png);
  if (p < 0) return -2;
  int w = 0, h = 0;
  platPictureSize(p, &w, &h);
  const uint8_t* q = platPicturePixels(p) + ((size_t)(h / 2) * w + w / 2) * 4;
  uint32_t c = (uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0];
  platPictureFree(p);
  for (size_t k = 0; k < kColours.size(); ++k) {
    int d = 0;
    for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs((int)((c >> s) & 255) - (int)((kColours[k] >> s) & 255)));
    if (d <= 8) return (int)k;
  }
  return -1;
}

struct MovieRun : ::testing::Test {
  TempDir dir;
  std::string game;
  void SetUp() override {
    isolateProcess(dir);
    game = dir.file("game");
    OgvSpec spec;
    spec.frames = kColours;  // 10 fps: one second
    spec.toneHz = 500;
    spec.toneSeconds = 1.0;
    spec.toneAmplitude = 16000;
    makeMinimalGame(game, "@ANIM op\n@SLEEP 1000\n@END\n");
    writeFile(game + "/op.ogv", encodeOgv(spec));
    // The player's movie setting: the movie file.
    platSettingsSetInt("Software\\zolttest", "ZOLT test", "MOVIE_TYPE", 2);
  }
  EngineOptions options(int frames) {
    EngineOptions o;
    o.headless = true;
    o.frames = frames;
    o.gameDir = game;
    o.audioOut = dir.file("out.wav");
    return o;
  }
};

}  // namespace

TEST_F(MovieRun, PlaysThroughWithItsSoundThenTheScriptGoesOn) {
  EngineOptions o = options(100);
  for (int f : {10, 30, 50, 90}) o.shots.push_back({f, dir.file("f" + std::to_string(f) + ".png")});
  ASSERT_EQ(runEngine(o), 0);
  PlatformOptions p;
  p.headless = true;
  platConfigure(p);
  platStart();
  int a = shownFrame(dir.file("f10.png")), b = shownFrame(dir.file("f30.png")), c = shownFrame(dir.file("f50.png"));
  EXPECT_GE(a, 0);
  EXPECT_GT(b, a) << "the movie moves on";
  EXPECT_GT(c, b);
  // 16 ms a frame: 320 ms between the shots, about three frames of a 10-fps movie.
  EXPECT_NEAR(b - a, 3, 1);
  EXPECT_NEAR(c - b, 3, 1);
  EXPECT_EQ(shownFrame(dir.file("f90.png")), -1) << "over after its second";
  platShutdown();
  std::string wav = readFile(dir.file("out.wav"));
  // G90 and G93 at 255: 6280 + 120 x (255 x 255 / 2048) = 10000, full volume.
  double level = 0;
  for (int ms = 0; ms < 1600; ms += 50) level = std::max(level, rms(wav, ms, ms + 50));
  EXPECT_NEAR(level, 16000 / std::sqrt(2.0), 1500);
  EXPECT_LT(rms(wav, 1400, 1600), 50.0);
}

TEST_F(MovieRun, AClickSkipsItUnlessS28IsOne) {
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "S28 = 1" : "skippable");
    makeMinimalGame(game, std::string(locked ? "!S28=1\n" : "") + "@ANIM op\n@SLEEP 1000\n@END\n");
    writeFile(dir.file("input.txt"), "20 click 320 240\n");
    EngineOptions o = options(40);
    o.inputScript = dir.file("input.txt");
    o.shots = {{35, dir.file("after.png")}};
    ASSERT_EQ(runEngine(o), 0);
    PlatformOptions p;
    p.headless = true;
    platConfigure(p);
    platStart();
    int shown = shownFrame(dir.file("after.png"));
    if (locked) EXPECT_GE(shown, 0) << "still playing";
    else EXPECT_EQ(shown, -1) << "skipped";
    platShutdown();
    std::string wav = readFile(dir.file("out.wav"));
    if (locked) EXPECT_GT(rms(wav, 480, 560), 5000.0);
    else EXPECT_LT(rms(wav, 480, 560), 50.0);
  }
}

// UNTIL waits for a background movie played once (its one second), not for a looping one.
TEST_F(MovieRun, UntilWaitsForABackgroundMovieWithoutItsLoopFlag) {
  for (bool once : {true, false}) {
    SCOPED_TRACE(once ? "!NAME: once" : "looping");
    makeMinimalGame(game, std::string("@BG_ANIM ") + (once ? "!" : "") + "op.ogv,0\n@UNTIL BGZ\n!V1=1\n@SLEEP 3000\n@END\n");
    for (int frames : {30, 90}) {
      EngineOptions o = options(frames);
      o.dumpState = dir.file("state.json");
      o.shots = {{frames - 1, dir.file("bg.png")}};
      ASSERT_EQ(runEngine(o), 0);
      long v1 = bankValue(readFile(dir.file("state.json")), "V", 1);
      // 30 frames are 480 ms, inside the movie; 90 are 1440 ms, after it.
      EXPECT_EQ(v1, once && frames == 30 ? 0 : 1) << frames << " frames";
      PlatformOptions p;
      p.headless = true;
      platConfigure(p);
      platStart();
      int shown = shownFrame(dir.file("bg.png"));
      if (once && frames == 90) EXPECT_EQ(shown, 9) << "once: its last frame stays";
      else EXPECT_GE(shown, 0) << "the movie is the background";
      platShutdown();
    }
  }
}
