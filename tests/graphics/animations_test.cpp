// Picture sequences and movies on the headless clock: frame files written here with known colours,
// movies made by the test encoder; what is drawn is compared with those colours.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "archive/archive_format.h"
#include "archive/archives.h"
#include "base/engine_state.h"
#include "base/options.h"
#include "graphics/animations.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "platform/automation.h"
#include "platform/platform.h"
#include "support/ogv_encoder.h"
#include "system/save_data.h"
#include "support/test_support.h"

namespace {

// The colour of frame file i (1-based), distinct for every i below 100.
uint32_t frameColour(int i) { return (uint32_t)((i * 37) % 256) << 16 | (uint32_t)((i * 11) % 256) << 8 | (uint32_t)(255 - i * 2); }

struct Animations : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platSetGameFolder(dir.path);
    ASSERT_EQ(platStart(), 0);
    // The game screen 64 x 48 at (10, 6) in an 84 x 60 back buffer, as in a maximised window.
    ASSERT_EQ(platSetGraphicsMode(84, 60), 0);
    platSoundStart();
    gEngine = EngineState();
    gEngine.screenWidth = 64;
    gEngine.screenHeight = 48;
    gScreen.offsetX = 10;
    gScreen.offsetY = 6;
    gBackground = BackgroundLayer();
    mkdir(dir.file("zl_jpg").c_str(), 0755);
  }
  void TearDown() override {
    resetAnimations();
    gScreen = ScreenGeometry();
    gBackground = BackgroundLayer();
    gOptions.logScriptErrors = false;
    platShutdown();
    platSetGameFolder(".");
  }
  // Writes frame files NAME<number>.JPG for the numbers given, each with the number's colour
  // (PNG inside: the loader goes by content).
  void frames(const std::string& name, int digits, int first, int last) {
    for (int i = first; i <= last; ++i) {
      char n[16];
      std::snprintf(n, sizeof n, "%0*d", digits, i);
      int p = platPictureCreate(8, 6);
      platPictureFill(p, 0xFF000000u | frameColour(i));
      ASSERT_EQ(platPictureSavePng(p, dir.file("zl_jpg/" + name + n + ".JPG")), 0);
      platPictureFree(p);
    }
  }
  uint32_t pixel(int x, int y) {
    const uint8_t* q = platPicturePixels(platBackBuffer()) + ((size_t)y * 84 + x) * 4;
    return (uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0];
  }
};

int distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs((int)((a >> s) & 255) - (int)((b >> s) & 255)));
  return d;
}

}  // namespace

TEST_F(Animations, DigitsComeFromTheFirstProbeThatLoads) {
  frames("two", 2, 1, 99);     // two01 .. two99: no two1, found by two10
  frames("few", 2, 1, 9);      // few01 .. few09: no few10, not found
  frames("one", 1, 1, 5);
  frames("three", 3, 1, 120);
  writeFile(dir.file("zl_jpg/bad1.JPG"), "\xFF\xD8 not a JPEG");  // the loader refuses it
  struct Case {
    const char* name;
    int digits;
  } cases[] = {{"two", 2}, {"few", 0}, {"one", 1}, {"three", 3}, {"bad", 0}, {"none", 0}};
  for (const Case& c : cases) EXPECT_EQ(sequenceDigits(c.name), c.digits) << c.name;
  EXPECT_EQ(sequenceFrameName("two", 2, 0), "zl_jpg\\two01.JPG");
  EXPECT_EQ(sequenceFrameName("three", 3, 41), "zl_jpg\\three042.JPG");
  EXPECT_EQ(sequenceFrameName("x", 5, 9), "zl_jpg\\x00010.JPG");

  gOptions.logScriptErrors = true;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(startFullScreenAnimation("few", 30));
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("ANIM:few がない"), std::string::npos) << said;
  EXPECT_EQ(gEngine.movieState, 0);
}

TEST_F(Animations, SixtyFrameBackgroundStartsAgainAtTheMissingSixtyFirst) {
  frames("bg", 2, 1, 60);
  startBackgroundAnimation("bg", true);
  ASSERT_EQ(gBackground.mode, 5);
  int32_t start = platClock();
  bool restarted = false;
  for (int i = 0; i < 180; ++i) {
    // The clock moves on a little at each read: a frame whose number the margin of the reads
    // around the step leaves open is not checked.
    int32_t before = platClock() - 1;
    animationStep();
    int32_t after = platClock() + 1;
    int n = (before - start) / 33;
    bool known = n == (after - start) / 33;
    if ((after - start) / 33 >= 60) {  // frame 61 is missing: the first again, timed from then
      start = after - 1;
      n = 0;
      known = true;
      restarted = true;
    }
    platClearBackBuffer();
    drawBackgroundAnimation();
    if (known) {
      ASSERT_EQ(pixel(10, 6), frameColour(n + 1)) << "at " << before - start << " ms";
      ASSERT_EQ(pixel(73, 53), frameColour(n + 1)) << "stretched over the game screen";
    }
    ASSERT_EQ(pixel(9, 5), 0u) << "not outside it";
    platPresent();
  }
  EXPECT_TRUE(restarted);
  EXPECT_FALSE(backgroundAnimationBusy()) << "numbered frames loop and never hold UNTIL";
  EXPECT_EQ(savedBackgroundAnimationName(), "bg") << "a save keeps it";
  gEngine.gameMode = 1;
  gBackground.name = "ROOM";  // shown again first, which ends the animation
  rebuildLayers(true);
  EXPECT_EQ(gBackground.mode, 5) << "a rebuilt scene plays it again";
  EXPECT_EQ(backgroundAnimationName(), "bg");
  startBackgroundAnimation("", false);
  EXPECT_EQ(gBackground.mode, 0);
  EXPECT_EQ(savedBackgroundAnimationName(), "");
}

TEST_F(Animations, FullScreenAtFifteenShowsFileNPlusOneAndEnds) {
  frames("fs", 1, 1, 9);
  ASSERT_TRUE(startFullScreenAnimation("fs", 15));
  gEngine.movieState = 1;  // as ANIM sets it
  int32_t start = platClock();
  bool ended = false;
  for (int i = 0; i < 80 && !ended; ++i) {
    int32_t before = platClock() - 1;
    AnimationEvent e = animationStep();
    int32_t after = platClock() + 1;
    int n = (int)((int64_t)(before - start) * 15 / 1000);
    bool known = n == (int)((int64_t)(after - start) * 15 / 1000);
    if (e == AnimationEvent::SequenceEnded) {
      EXPECT_GE((int)((int64_t)(after - start) * 15 / 1000), 9) << "ends at the missing tenth file";
      EXPECT_EQ(gEngine.movieState, 0);
      EXPECT_FALSE(drawFullScreenMedia()) << "the ended frame is not drawn";
      ended = true;
      break;
    }
    ASSERT_LT(n, 9);
    platClearBackBuffer();
    ASSERT_TRUE(drawFullScreenMedia());
    if (known) {
      ASSERT_EQ(pixel(40, 30), frameColour(n + 1)) << "n = " << n;
    }
    platPresent();
  }
  EXPECT_TRUE(ended);
}

// The full-screen movie lies over the game screen at its offset, like the sequences.
TEST_F(Animations, FullScreenMovieFoundInEachPlaceAndDrawnAtTheOffset) {
  OgvSpec spec;
  spec.frames = {0xC03020, 0x20B040, 0x3050D0};
  std::string movie = encodeOgv(spec);
  mkdir(dir.file("zl_anim").c_str(), 0755);
  struct Case {
    const char* file;  // where the movie lies
    const char* asked; // the name ANIM gives
  } cases[] = {{"op.ogv", "OP"}, {"zl_anim/op.ogv", "OP"}, {"OP.MPG", "OP"}, {"zl_anim/ed.mpg", "ed.MPG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    writeFile(dir.file(c.file), movie);
    ASSERT_EQ(startFullScreenMovie(c.asked, 10000), 0);
    gEngine.movieState = 1;
    EXPECT_TRUE(skippableMoviePlaying());
    int32_t start = platClock();
    bool ended = false;
    for (int i = 0; i < 40; ++i) {
      if (animationStep() == AnimationEvent::MovieEnded) {
        ended = true;
        break;
      }
      platClearBackBuffer();
      ASSERT_TRUE(drawFullScreenMedia());
      int t = platClock() - start;
      if (t % 100 > 20 && t % 100 < 80) {
        EXPECT_LE(distance(pixel(10, 6), spec.frames[(size_t)(t / 100)]), 6) << t;
        EXPECT_LE(distance(pixel(73, 53), spec.frames[(size_t)(t / 100)]), 6) << t;
        EXPECT_EQ(pixel(5, 3), 0u);
      }
      platPresent();
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(gEngine.movieState, 0);
    cleanUpEndedMovie();
    EXPECT_FALSE(fullScreenMovieHeld());
    std::remove(dir.file(c.file).c_str());
  }
  EXPECT_EQ(findMovieFile("OP"), "");
}

TEST_F(Animations, MpegRefusedAndSkipStopsTheMovie) {
  writeFile(dir.file("old.mpg"), std::string("\x00\x00\x01\xBA", 4) + std::string(400, '\0'));
  EXPECT_EQ(startFullScreenMovie("OLD", 10000), 1);
  EXPECT_FALSE(fullScreenMovieHeld());
  OgvSpec spec;
  spec.frames = std::vector<uint32_t>(30, 0x808080);
  writeFile(dir.file("long.ogv"), encodeOgv(spec));
  ASSERT_EQ(startFullScreenMovie("LONG", 10000), 0);
  gEngine.movieState = 1;
  animationStep();
  platPresent();
  ASSERT_TRUE(skippableMoviePlaying());
  stopFullScreenMovie();  // the click
  EXPECT_FALSE(fullScreenMovieHeld());
  EXPECT_EQ(gEngine.movieState, 0);
}

TEST_F(Animations, BackgroundMovieHoldsUntilOnlyWithoutItsLoopFlag) {
  OgvSpec spec;
  spec.frames = {0xC03020, 0x20B040, 0x3050D0};
  writeFile(dir.file("bgm.ogv"), encodeOgv(spec));
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "loop" : "once");
    startBackgroundAnimation("bgm.ogv", loop);
    ASSERT_EQ(gBackground.mode, 4);
    EXPECT_EQ(backgroundAnimationBusy(), !loop);
    for (int i = 0; i < 60; ++i) {
      animationStep();
      platPresent();
    }
    EXPECT_FALSE(backgroundAnimationBusy()) << "ended, or looping";
    platClearBackBuffer();
    drawBackgroundAnimation();
    // Once: its last frame stays; looping: 960 ms into the second run, its first frame.
    uint32_t want = loop ? spec.frames[0] : spec.frames[2];
    EXPECT_LE(distance(pixel(30, 30), want), 6);
    stopBackgroundAnimation();
    EXPECT_EQ(gBackground.mode, 0);
  }
}

// "zl_anim.zlt" as a ZIP serves the "zl_anim" folder; any other file is the engine's movie
// archive, whose entry is copied out once.
TEST_F(Animations, MovieArchiveAsZipOrAsTheEnginesOwn) {
  OgvSpec spec;
  spec.frames = {0x3050D0, 0x3050D0};
  std::string movie = encodeOgv(spec);
  writeStartArchive(dir.path);
  for (bool zip : {true, false}) {
    SCOPED_TRACE(zip ? "zip" : "engine archive");
    std::string bytes, error;
    if (zip) {
      ASSERT_EQ(platZipWrite(dir.file("zl_anim.zlt"), {{"OP.ogv", movie}}, error), 0) << error;
    } else {
      ArchiveInput in;
      in.name = "OP";
      in.data = movie;
      ASSERT_EQ(writeArchive(ARCHIVE_MOVIE, {in}, bytes, error), 0) << error;
      writeFile(dir.file("zl_anim.zlt"), bytes);
    }
    ASSERT_EQ(openArchives(), 0);
    EXPECT_EQ(gArchives.movies.opened, !zip) << "the reader skips the ZIP";
    std::string path = findMovieFile("OP");
    EXPECT_EQ(path.rfind("zl_anim\\", 0) == 0, zip) << path;
    ASSERT_EQ(startFullScreenMovie("OP", 10000), 0);
    animationStep();
    platClearBackBuffer();
    ASSERT_TRUE(drawFullScreenMedia());
    EXPECT_LE(distance(pixel(40, 30), 0x3050D0), 6);
    stopFullScreenMovie();
    if (!zip) {
      EXPECT_FALSE(platDiskFileReadable(path)) << "the copied-out file is deleted with the movie";
    }
    closeArchives();
  }
  // An addition's movie (entry kind 7) comes before all of them.
  OgvSpec green = spec;
  green.frames = {0x20B040, 0x20B040};
  ArchiveInput in;
  in.name = "OP";
  in.entryKind = 7;
  in.data = encodeOgv(green);
  std::string bytes, error;
  ASSERT_EQ(writeArchive(ARCHIVE_ADDITION, {in}, bytes, error), 0) << error;
  writeFile(dir.file("zl_apnd3.zlt"), bytes);
  writeFile(dir.file("op.ogv"), movie);
  ASSERT_EQ(openArchives(), 0);
  ASSERT_EQ(startFullScreenMovie("OP", 10000), 0);
  animationStep();
  platClearBackBuffer();
  ASSERT_TRUE(drawFullScreenMedia());
  EXPECT_LE(distance(pixel(40, 30), 0x20B040), 6) << "the addition's";
  stopFullScreenMovie();
  closeArchives();
}

// Both forms hold one frame texture each at a time, loaded straight from its file: the picture
// cache is never filled with frames.
TEST_F(Animations, OneFrameTextureAtATimeAndNoneInThePictureCache) {
  frames("bg", 2, 1, 20);
  frames("fs", 1, 1, 9);
  resetImageCaches();
  const int before = platTextureCount();
  startBackgroundAnimation("bg", true);
  ASSERT_TRUE(startFullScreenAnimation("fs", 30));
  int most = 0;
  for (int i = 0; i < 40; ++i) {
    animationStep();
    most = std::max(most, platTextureCount() - before);
    platPresent();
  }
  EXPECT_EQ(most, 2) << "one texture for each form";
  EXPECT_EQ(gPictureCache.count, 0);
  EXPECT_EQ(gPictureCache.used, 0);
  resetAnimations();
  EXPECT_EQ(platTextureCount(), before);
}
