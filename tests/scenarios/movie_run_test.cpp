// A movie played by ANIM through the whole engine, headless: its frames in --shot pictures, its
// sound in the --audio-out WAV, a click skipping it (not while S28 = 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/resource_lookup.h"
#include "base/options.h"
#include "core/main_loop.h"
#include "platform/automation.h"
#include "platform/platform.h"
#include "support/golden.h"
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

// In the maximised mode the game screen lies between bars: the movie is stretched over the game
// screen there, the bars stay black.
TEST_F(MovieRun, CentredBetweenTheBarsWhenMaximised) {
  platSetHeadlessDisplay(1000, 600, 600, {});
  platSettingsSetInt("Software\\zolttest", "ZOLT test", "CFG_SCR", 2);
  EngineOptions o = options(30);
  o.shots = {{25, dir.file("max.png")}};
  int status = runEngine(o);
  platResetHeadlessDisplay();
  ASSERT_EQ(status, 0);
  PlatformOptions p;
  p.headless = true;
  platConfigure(p);
  platStart();
  int shot = platPictureLoadFile(dir.file("max.png"));
  ASSERT_GE(shot, 0);
  int w = 0, h = 0;
  platPictureSize(shot, &w, &h);
  EXPECT_GT(w, 640) << "bars beside the game screen";
  int k = shownFrame(dir.file("max.png"));
  ASSERT_GE(k, 0);
  const int ox = (w - 640) / 2, oy = (h - 480) / 2;
  long inside = 0, bars = 0;
  const uint8_t* px = platPicturePixels(shot);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* q = px + ((size_t)y * w + x) * 4;
      bool in = x >= ox && x < ox + 640 && y >= oy && y < oy + 480;
      int d = 0;
      for (int c = 0; c < 3; ++c) {
        int want = in ? (int)((kColours[(size_t)k] >> (8 * c)) & 255) : 0;
        d = std::max(d, std::abs(q[c] - want));
      }
      if (in && d > 6) ++inside;
      if (!in && d > 0) ++bars;
    }
  EXPECT_EQ(inside, 0) << "the movie's frame over the whole game screen at (" << ox << ", " << oy << ")";
  EXPECT_EQ(bars, 0) << "black bars";
  EXPECT_EQ(compareGolden("movie_maximised", shot), "");
  platPictureFree(shot);
  platShutdown();
}

// Where ANIM finds its movie, newest data first: the additions 9 down to 1, the game folder, the
// "zl_anim" folder or the ZIP "zl_anim.zlt" behind it, then the engine's movie archive. A name
// without "." is tried with ".MPG" (the Ogg Theora file plays under it) and then with ".ogv".
// G52 = 3 plays like 2; 1 and 4 play nothing.
TEST_F(MovieRun, FoundInEachPlaceOfTheLookup) {
  auto movie = [](uint32_t colour) {
    OgvSpec s;
    s.frames = std::vector<uint32_t>(10, colour);
    return encodeOgv(s);
  };
  const uint32_t kA9 = kColours[0], kA1 = kColours[1], kGame = kColours[2], kFolder = kColours[3],
                 kZip = kColours[4], kEngine = kColours[5];
  struct Case {
    const char* what;
    std::vector<std::string> places;  // "apnd9", "apnd1", "game:NAME", "folder:NAME", "zip:NAME", "engine"
    const char* asked;
    int g52;
    int shows;  // index into kColours, -1 nothing
  } cases[] = {
      {"addition 9 before addition 1 and the game folder", {"apnd9", "apnd1", "game:op.ogv"}, "op", 2, 0},
      {"addition 1 before the game folder", {"apnd1", "game:op.ogv"}, "op", 3, 1},
      {"the game folder under .MPG", {"game:OP.MPG", "folder:op.ogv"}, "op", 3, 2},
      {"the game folder under .ogv", {"game:op.ogv", "engine"}, "op", 2, 2},
      {"the zl_anim folder", {"folder:op.ogv", "engine"}, "op", 2, 3},
      {"the zl_anim folder, named with .MPG", {"folder:OP.MPG"}, "OP.MPG", 3, 3},
      {"the zl_anim.zlt ZIP", {"zip:OP.MPG"}, "op", 2, 4},
      {"the engine's movie archive", {"engine"}, "op", 3, 5},
      {"G52 = 1 plays nothing", {"game:op.ogv"}, "op", 1, -1},
      {"G52 = 4 plays nothing", {"game:op.ogv"}, "op", 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(game);
    makeMinimalGame(game, std::string("@ANIM ") + c.asked + "\n@SLEEP 1000\n@END\n");
    platSettingsSetInt("Software\\zolttest", "ZOLT test", "MOVIE_TYPE", c.g52);
    for (const std::string& place : c.places) {
      std::string kind = place.substr(0, place.find(':'));
      std::string name = place.find(':') == std::string::npos ? "" : place.substr(place.find(':') + 1);
      std::string bytes, error;
      if (kind == "apnd9" || kind == "apnd1") {
        ArchiveInput in;
        in.name = "OP";
        in.entryKind = 7;
        in.data = movie(kind == "apnd9" ? kA9 : kA1);
        ASSERT_EQ(writeArchive(ARCHIVE_ADDITION, {in}, bytes, error), 0) << error;
        writeFile(game + "/zl_" + kind + ".zlt", bytes);
      } else if (kind == "game") {
        writeFile(game + "/" + name, movie(kGame));
      } else if (kind == "folder") {
        writeFile(game + "/zl_anim/" + name, movie(kFolder));
      } else if (kind == "zip") {
        ASSERT_EQ(platZipWrite(game + "/zl_anim.zlt", {{name, movie(kZip)}}, error), 0) << error;
      } else {
        ArchiveInput in;
        in.name = "OP";
        in.data = movie(kEngine);
        ASSERT_EQ(writeArchive(ARCHIVE_MOVIE, {in}, bytes, error), 0) << error;
        writeFile(game + "/zl_anim.zlt", bytes);
      }
    }
    EngineOptions o = options(30);
    o.shots = {{20, dir.file("found.png")}};
    ASSERT_EQ(runEngine(o), 0);
    PlatformOptions p;
    p.headless = true;
    platConfigure(p);
    platStart();
    EXPECT_EQ(shownFrame(dir.file("found.png")), c.shows);
    platShutdown();
  }
}

// The movie's sound at 6280 + 120 x (G90 x G93 / 2048) hundredths of a decibel (10000 full), none
// when the product is 0: the tone's level in the WAV.
TEST_F(MovieRun, ItsSoundAtTheVolumeOfG90AndG93) {
  struct Case {
    int g90, g93, volume;
  } cases[] = {{255, 255, 10000}, {128, 255, 8080}, {255, 64, 7120}, {200, 200, 8560}, {0, 255, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.g90) + " x " + std::to_string(c.g93));
    makeMinimalGame(game, "!G90=" + std::to_string(c.g90) + "\n!G93=" + std::to_string(c.g93) +
                              "\n@ANIM op\n@SLEEP 1000\n@END\n");
    EngineOptions o = options(80);
    ASSERT_EQ(runEngine(o), 0);
    std::string wav = readFile(dir.file("out.wav"));
    double level = 0;
    for (int ms = 0; ms < 1200; ms += 50) level = std::max(level, rms(wav, ms, ms + 50));
    double want = c.volume == 0 ? 0.0 : 16000 / std::sqrt(2.0) * std::pow(10.0, -(10000 - c.volume) / 2000.0);
    EXPECT_NEAR(level, want, want * 0.1 + 5) << "volume " << c.volume;
  }
}

// An MPEG movie under the name ANIM asks for: refused and reported, and the script goes on at
// once (no wait for a movie that does not play). The file is an MPEG-1 system stream the test
// writes: a pack header, a 640 x 480 video sequence header and the end code.
TEST_F(MovieRun, AnMpegFileIsRefusedAndPlayGoesOn) {
  const unsigned char mpeg[] = {0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x1B, 0x91,
                                0x00, 0x00, 0x01, 0xB3, 0x28, 0x01, 0xE0, 0x14, 0xFF, 0xFF, 0xE0, 0x18,
                                0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x01, 0xB9};
  std::filesystem::remove(game + "/op.ogv");
  writeFile(game + "/OP.MPG", std::string(reinterpret_cast<const char*>(mpeg), sizeof mpeg) + std::string(2000, '\0'));
  makeMinimalGame(game, "@ANIM op\n!V1=1\n@SLEEP 1000\n@END\n");
  EngineOptions o = options(5);
  o.dumpState = dir.file("state.json");
  o.logScriptErrors = true;
  testing::internal::CaptureStderr();
  int status = runEngine(o);
  std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(status, 0);
  EXPECT_EQ(bankValue(readFile(dir.file("state.json")), "V", 1), 1) << "the script went on";
  EXPECT_NE(said.find("OP (mpeg)"), std::string::npos) << said;
}

// A movie from the engine's movie archive is copied into the run's temporary folder; that copy
// is deleted when the movie ends and when a click skips it, and kept while it plays.
TEST_F(MovieRun, TheCopiedOutMovieIsDeletedWhenItEndsOrIsSkipped) {
  std::filesystem::remove(game + "/op.ogv");
  OgvSpec spec;
  spec.frames = std::vector<uint32_t>(30, kColours[2]);  // 3 s
  ArchiveInput in;
  in.name = "OP";
  in.data = encodeOgv(spec);
  std::string bytes, error;
  ASSERT_EQ(writeArchive(ARCHIVE_MOVIE, {in}, bytes, error), 0) << error;
  writeFile(game + "/zl_anim.zlt", bytes);
  struct Case {
    const char* what;
    int frames;
    bool click;
    bool kept;
  } cases[] = {{"played through", 250, false, false}, {"skipped", 40, true, false}, {"still playing", 40, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lastMovieTemp = "";
    writeFile(dir.file("input.txt"), c.click ? "20 click 320 240\n" : "");
    EngineOptions o = options(c.frames);
    o.inputScript = dir.file("input.txt");
    o.shots = {{10, dir.file("playing.png")}};
    ASSERT_EQ(runEngine(o), 0);
    PlatformOptions p;
    p.headless = true;
    platConfigure(p);
    platStart();
    EXPECT_EQ(shownFrame(dir.file("playing.png")), 2) << "the archive's movie played";
    platShutdown();
    EXPECT_EQ(!lastMovieTemp.empty(), c.kept) << lastMovieTemp;
  }
}
