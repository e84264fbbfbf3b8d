// Picture sequences played by ANIM and BG_ANIM through the whole engine, headless: the frame files
// in --shot pictures against the files themselves, the sequence's sound in the --audio-out WAV, the
// window menu after its end, real JPEG frames from the ZIP "zl_jpg.zlt", and golden frames of both
// forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// After <cstdio>: the header uses FILE.
#include <jpeglib.h>

#include "base/options.h"
#include "core/main_loop.h"
#include "platform/automation.h"
#include "platform/platform.h"
#include "support/golden.h"
#include "support/test_support.h"

namespace {

constexpr int kW = 640, kH = 480;       // the game screen of makeMinimalGame
constexpr int kFw = 32, kFh = 24;       // a frame file

// The colour of frame file i (1-based): distinct for every i below 100.
uint32_t frameColour(int i) {
  return (uint32_t)((i * 53) % 200 + 40) << 16 | (uint32_t)((i * 29) % 200 + 30) << 8 | (uint32_t)(230 - i * 2);
}

// Pixel (x, y) of frame file i: its colour, with a fixed four-colour checker in the lower right
// quarter, so that a golden frame shows how the file is stretched over the game screen.
uint32_t framePixel(int i, int x, int y) {
  if (x < kFw / 2 || y < kFh / 2) return frameColour(i);
  static const uint32_t checker[4] = {0xF0F0F0, 0x202020, 0xE04040, 0x4040E0};
  return checker[(x / 4) % 2 + 2 * ((y / 4) % 2)];
}

void writeFrames(const std::string& game, const std::string& name, int digits, int count) {
  std::filesystem::create_directories(game + "/zl_jpg");
  for (int i = 1; i <= count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%0*d", digits, i);
    int p = platPictureCreate(kFw, kFh);
    uint8_t* px = platPicturePixels(p);
    for (int y = 0; y < kFh; ++y)
      for (int x = 0; x < kFw; ++x) {
        uint32_t c = framePixel(i, x, y);
        uint8_t* q = px + ((size_t)y * kFw + x) * 4;
        q[0] = (uint8_t)c, q[1] = (uint8_t)(c >> 8), q[2] = (uint8_t)(c >> 16), q[3] = 255;
      }
    // PNG bytes under the .JPG name: the loader goes by content.
    ASSERT_EQ(platPictureSavePng(p, game + "/zl_jpg/" + name + number + ".JPG"), 0);
    platPictureFree(p);
  }
}

uint32_t pixelAt(int picture, int x, int y) {
  int w = 0, h = 0;
  platPictureSize(picture, &w, &h);
  const uint8_t* q = platPicturePixels(picture) + ((size_t)y * w + x) * 4;
  return (uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0];
}

// The frame file a shot shows (by the colour at the upper left of the game screen), 0 for none.
int shownFile(int shot) {
  uint32_t c = pixelAt(shot, kW / 4, kH / 4);
  for (int i = 1; i < 100; ++i)
    if (c == frameColour(i)) return i;
  return 0;
}

// Pixels of the game screen that differ from frame file i stretched over it (each screen pixel
// takes the file pixel nearest its centre), leaving out a 2-pixel band at the edges of the file's
// pixels, where a rounding of the stretch may fall either way.
long differsFromFile(int shot, int i) {
  long bad = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      int sx = (2 * x + 1) * kFw / (2 * kW), sy = (2 * y + 1) * kFh / (2 * kH);
      int ex = (x * kFw) % kW, ey = (y * kFh) % kH;  // position inside the file pixel, in 1/kW
      if (ex < 2 * kFw || ex > kW - 2 * kFw || ey < 2 * kFh || ey > kH - 2 * kFh) continue;
      if (pixelAt(shot, x, y) != framePixel(i, sx, sy)) ++bad;
    }
  return bad;
}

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

struct AnimationRun : ::testing::Test {
  TempDir dir;
  std::string game;
  void SetUp() override {
    isolateProcess(dir);
    game = dir.file("game");
  }
  EngineOptions options(int frames) {
    EngineOptions o;
    o.headless = true;
    o.frames = frames;
    o.gameDir = game;
    o.audioOut = dir.file("out.wav");
    o.dumpState = dir.file("state.json");
    return o;
  }
  std::string shot(int frame) { return dir.file("f" + std::to_string(frame) + ".png"); }
  void startPlatform() {
    PlatformOptions p;
    p.headless = true;
    platConfigure(p);
    platStart();
  }
};

}  // namespace

// ANIM with S39 = 15 and G52 = 0: file n + 1 shows while (now - start) x 15 / 1000 = n, each for
// 1000 / 15 ms (about 4.2 frames of 16 ms); the missing seventh file ends it, with its sound
// (the effect of its name) stopped; the window menu is refreshed for the story again, so
// "設定" opens the configuration screen; and the script goes on.
TEST_F(AnimationRun, FullScreenSequenceAtFifteenFramesASecond) {
  makeMinimalGame(game, "!S39=15\n@ANIM fs\n!V1=1\n@SLEEP 3000\n@END\n");
  writeFrames(game, "fs", 1, 6);
  // The sequence's sound: a 500-ms tone, longer than the 400 ms the six files last.
  writeFile(game + "/zl_se/fs.ogg", readFile(std::string(ZOLT_SOURCE_DIR) + "/tests/fixtures/sound/tone_mono_48k.ogg"));
  writeFile(dir.file("events.txt"), "70 menu 設定\n");
  EngineOptions o = options(90);
  o.inputScript = dir.file("events.txt");
  for (int f = 0; f < 50; ++f) o.shots.push_back({f, shot(f)});
  ASSERT_EQ(runEngine(o), 0);
  std::string state = readFile(dir.file("state.json"));
  EXPECT_EQ(bankValue(state, "V", 1), 1) << "the script goes on after the sequence";
  EXPECT_EQ(field(state, "systemScreen"), "4") << "the menu was refreshed at the end: its settings item works";

  startPlatform();
  std::vector<int> shown;
  bool golden = false;
  for (int f = 0; f < 50; ++f) {
    int p = platPictureLoadFile(shot(f));
    ASSERT_GE(p, 0) << f;
    int w = 0, h = 0;
    platPictureSize(p, &w, &h);
    ASSERT_EQ(w, kW);
    int file = shownFile(p);
    shown.push_back(file);
    if (file == 3) {
      EXPECT_EQ(differsFromFile(p, 3), 0) << "frame " << f << ": the file stretched over the game screen";
    }
    if (file == 3 && !golden) {
      EXPECT_EQ(compareGolden("anim_sequence_15fps", p), "");
      golden = true;
    }
    platPictureFree(p);
  }
  platShutdown();
  // Files 1 to 6 in order, none left out, then the scene.
  std::vector<int> first(8, -1), last(8, -1);
  for (size_t f = 0; f < shown.size(); ++f)
    if (shown[f] > 0) {
      if (first[(size_t)shown[f]] < 0) first[(size_t)shown[f]] = (int)f;
      last[(size_t)shown[f]] = (int)f;
    }
  for (int i = 1; i <= 6; ++i) {
    ASSERT_GE(first[(size_t)i], 0) << "file " << i << " never shown";
    if (i > 1) {
      EXPECT_EQ(first[(size_t)i], last[(size_t)i - 1] + 1) << "file " << i << " follows file " << i - 1;
    }
  }
  EXPECT_EQ(first[7], -1);
  for (size_t f = (size_t)last[6] + 1; f < shown.size(); ++f) {
    EXPECT_EQ(shown[f], 0) << "ended, at frame " << f;
  }
  // The changes sit at n x 1000 / 15 ms: four files (2 to 5) take 266.7 ms, 16.7 frames of 16 ms
  // (the clock moves on a little at each read, so a frame may fall either side), and every whole
  // file stays 1000 / 15 ms, four or five frames.
  EXPECT_NEAR(first[6] - first[2], 16.7, 1.0);
  for (int i = 2; i <= 5; ++i) {
    int frames = last[(size_t)i] - first[(size_t)i] + 1;
    EXPECT_TRUE(frames == 4 || frames == 5) << "file " << i << ": " << frames << " frames";
  }
  // The sound: the tone from the start until the missing file, 400 ms, not its own 500.
  std::string wav = readFile(dir.file("out.wav"));
  int on = -1, off = -1;
  for (int ms = 0; ms + 10 < 1400; ms += 10) {
    bool loud = rms(wav, ms, ms + 10) > 50;  // the tone starts quietly
    if (loud && on < 0) on = ms;
    if (loud) off = ms + 10;
  }
  ASSERT_GE(on, 0) << "the sequence's sound plays";
  EXPECT_NEAR(off - on, 400, 40) << "stopped with the sequence";
}

// BG_ANIM with a sequence: the background form, file (now - start) / 33 + 1, stretched over the
// game screen as the background layer.
TEST_F(AnimationRun, BackgroundSequenceIsTheBackground) {
  makeMinimalGame(game, "@BG_ANIM bg,0\n@SLEEP 3000\n@END\n");
  writeFrames(game, "bg", 2, 12);
  EngineOptions o = options(40);
  for (int f : {20, 30}) o.shots.push_back({f, shot(f)});
  ASSERT_EQ(runEngine(o), 0);
  startPlatform();
  int a = platPictureLoadFile(shot(20)), b = platPictureLoadFile(shot(30));
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  int fa = shownFile(a), fb = shownFile(b);
  ASSERT_GT(fa, 0);
  EXPECT_EQ(differsFromFile(a, fa), 0);
  // 160 ms between the shots: about five files of 33 ms further on (or round again past 12).
  EXPECT_NEAR((fb - fa + 12) % 12, 5, 1) << fa << " then " << fb;
  EXPECT_EQ(compareGolden("anim_background", a), "");
  platPictureFree(a);
  platPictureFree(b);
  platShutdown();
}

namespace {

// A JPEG of one colour, w x h, at quality 100 without chroma subsampling.
std::string jpegOf(int w, int h, uint32_t rgb) {
  std::vector<uint8_t> px((size_t)w * h * 3);
  for (size_t i = 0; i < px.size(); i += 3)
    px[i] = (uint8_t)(rgb >> 16), px[i + 1] = (uint8_t)(rgb >> 8), px[i + 2] = (uint8_t)rgb;
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = (JDIMENSION)w;
  c.image_height = (JDIMENSION)h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  for (int k = 0; k < 3; ++k) c.comp_info[k].h_samp_factor = c.comp_info[k].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = &px[(size_t)c.next_scanline * w * 3];
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::string bytes(reinterpret_cast<char*>(out), size);
  std::free(out);
  jpeg_destroy_compress(&c);
  return bytes;
}

int channelDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 24; s += 8) d = std::max(d, std::abs((int)((a >> s) & 255) - (int)((b >> s) & 255)));
  return d;
}

}  // namespace

// Real JPEG frames read from the ZIP "zl_jpg.zlt" (as `zoltkit build` writes it from
// sequences/): a 64 x 48 photograph, then a 48 x 16 frame of one colour, each stretched over the
// whole game screen; the third is damaged (libjpeg refuses it), which counts as the missing frame
// that ends the sequence, so the fourth never shows and the script goes on.
TEST_F(AnimationRun, JpegFramesFromTheZipOfDifferingSizesAndADamagedOneEnds) {
  makeMinimalGame(game, "!S39=10\n@ANIM jp\n!V1=1\n@SLEEP 2000\n@END\n");
  const std::string photo = readFile(std::string(ZOLT_SOURCE_DIR) + "/tests/kit/fixtures/photo.jpg");
  const uint32_t kSecond = 0x40A0E0, kFourth = 0xE0A040;
  std::string error;
  ASSERT_EQ(platZipWrite(game + "/zl_jpg.zlt",
                         {{"jp1.JPG", photo},
                          {"jp2.JPG", jpegOf(48, 16, kSecond)},
                          {"jp3.JPG", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) + std::string(300, '\x55')},
                          {"jp4.JPG", jpegOf(48, 16, kFourth)}},
                         error),
            0)
      << error;
  EngineOptions o = options(60);
  for (int f = 0; f < 40; ++f) o.shots.push_back({f, shot(f)});
  ASSERT_EQ(runEngine(o), 0);
  EXPECT_EQ(bankValue(readFile(dir.file("state.json")), "V", 1), 1) << "the sequence ended";

  startPlatform();
  int source = platPictureLoadMemory(photo.data(), photo.size());
  ASSERT_GE(source, 0);
  int sw = 0, sh = 0;
  platPictureSize(source, &sw, &sh);
  std::string seen;  // P photograph, S second frame, 4 fourth, . the scene
  for (int f = 0; f < 40; ++f) {
    int p = platPictureLoadFile(shot(f));
    ASSERT_GE(p, 0);
    long photoDiffers = 0, secondDiffers = 0, black = 0, fourth = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint32_t got = pixelAt(p, x, y);
        uint32_t want = pixelAt(source, (2 * x + 1) * sw / (2 * kW), (2 * y + 1) * sh / (2 * kH));
        photoDiffers += got != want;
        secondDiffers += channelDistance(got, kSecond) > 3;
        fourth += channelDistance(got, kFourth) <= 3;
        black += got == 0;
      }
    platPictureFree(p);
    seen += photoDiffers == 0 ? 'P' : secondDiffers == 0 ? 'S' : fourth > 0 ? '4' : black == kW * kH ? '.' : '?';
  }
  platPictureFree(source);
  platShutdown();
  // 100 ms of each frame file: six or seven frames of 16 ms.
  size_t p0 = seen.find('P'), s0 = seen.find('S'), end = seen.find('.', s0);
  ASSERT_NE(p0, std::string::npos) << seen;
  ASSERT_NE(s0, std::string::npos) << seen;
  ASSERT_NE(end, std::string::npos) << seen;
  EXPECT_EQ(seen.substr(p0, s0 - p0), std::string(s0 - p0, 'P')) << seen;
  EXPECT_EQ(seen.substr(s0, end - s0), std::string(end - s0, 'S')) << seen;
  EXPECT_EQ(seen.find_first_not_of('.', end), std::string::npos) << "then the scene only: " << seen;
  EXPECT_NEAR((double)(end - s0), 6.25, 1.0) << seen;
}

// With S39 = 0 a sequence runs at 30 frames a second: four files (2 to 5) take 133.3 ms, 8.3
// frames of 16 ms.
TEST_F(AnimationRun, ASequenceRunsAtThirtyWhenS39IsZero) {
  makeMinimalGame(game, "!S39=0\n@ANIM ts\n@SLEEP 1000\n@END\n");
  writeFrames(game, "ts", 1, 6);
  EngineOptions o = options(30);
  for (int f = 0; f < 30; ++f) o.shots.push_back({f, shot(f)});
  ASSERT_EQ(runEngine(o), 0);
  startPlatform();
  std::vector<int> first(8, -1);
  for (int f = 0; f < 30; ++f) {
    int p = platPictureLoadFile(shot(f));
    ASSERT_GE(p, 0);
    int file = shownFile(p);
    if (file > 0 && first[(size_t)file] < 0) first[(size_t)file] = f;
    platPictureFree(p);
  }
  platShutdown();
  ASSERT_GE(first[2], 0);
  ASSERT_GE(first[6], 0);
  EXPECT_NEAR(first[6] - first[2], 8.3, 1.0);
}

// ANIM stops the voice and the sound effect before anything else, also when the movie setting
// (G52 = 1) then plays nothing.
TEST_F(AnimationRun, AnimStopsTheVoiceAndTheEffect) {
  const std::string fixtures = std::string(ZOLT_SOURCE_DIR) + "/tests/fixtures/sound/";
  for (bool anim : {false, true}) {
    SCOPED_TRACE(anim ? "with ANIM" : "without");
    makeMinimalGame(game, std::string("@CV V001\n@SLEEP 100\n@SE HIT\n@SLEEP 100\n") + (anim ? "@ANIM none\n" : "") +
                              "@SLEEP 1000\n@END\n");
    writeFile(game + "/zl_cv/V001.ogg", readFile(fixtures + "voice_1k.ogg"));
    writeFile(game + "/zl_cv.zlt", "");
    writeFile(game + "/zl_se/HIT.ogg", readFile(fixtures + "voice_1k.ogg"));
    platSettingsSetInt("Software\\zolttest", "ZOLT test", "MOVIE_TYPE", 1);
    EngineOptions o = options(40);
    ASSERT_EQ(runEngine(o), 0);
    std::string wav = readFile(dir.file("out.wav"));
    EXPECT_GT(rms(wav, 120, 200), 1000.0) << "the voice plays first";
    if (anim) {
      EXPECT_LT(rms(wav, 300, 600), 20.0) << "both stopped";
    } else {
      EXPECT_GT(rms(wav, 300, 600), 1000.0) << "both play on";
    }
  }
}

// A background sequence of 60 files starts again at its first when the 61st is missing (after
// 60 x 33 ms, about frame 124), and goes on from there.
TEST_F(AnimationRun, SixtyFileBackgroundStartsAgainAtTheMissingSixtyFirst) {
  makeMinimalGame(game, "@BG_ANIM bg,0\n@SLEEP 5000\n@END\n");
  writeFrames(game, "bg", 2, 60);
  EngineOptions o = options(150);
  for (int f = 100; f < 150; ++f) o.shots.push_back({f, shot(f)});
  ASSERT_EQ(runEngine(o), 0);
  startPlatform();
  std::vector<int> shown;
  for (int f = 100; f < 150; ++f) {
    int p = platPictureLoadFile(shot(f));
    ASSERT_GE(p, 0);
    shown.push_back(shownFile(p));
    platPictureFree(p);
  }
  platShutdown();
  size_t wrap = 0;
  for (size_t k = 1; k < shown.size(); ++k)
    if (shown[k] < shown[k - 1]) wrap = k;
  ASSERT_GT(wrap, 0u) << "it started again";
  EXPECT_EQ(shown[wrap - 1], 60) << "after its last file";
  EXPECT_LE(shown[wrap], 2) << "at its first";
  for (size_t k = 1; k < shown.size(); ++k) {
    EXPECT_GT(shown[k], 0);
    if (k != wrap) {
      EXPECT_GE(shown[k], shown[k - 1]);
      EXPECT_LE(shown[k], shown[k - 1] + 1) << "no file left out";
    }
  }
}

// In the maximised mode a full-screen sequence lies over the game screen between the bars, which
// stay black: the scene is not drawn, the bars are.
TEST_F(AnimationRun, FullScreenSequenceBetweenTheBarsWhenMaximised) {
  makeMinimalGame(game, "@ANIM mx\n@SLEEP 1000\n@END\n");
  writeFrames(game, "mx", 1, 9);
  platSetHeadlessDisplay(1000, 600, 600, {});
  platSettingsSetInt("Software\\zolttest", "ZOLT test", "CFG_SCR", 2);
  EngineOptions o = options(20);
  o.shots = {{5, shot(5)}};
  int status = runEngine(o);
  platResetHeadlessDisplay();
  ASSERT_EQ(status, 0);
  startPlatform();
  int p = platPictureLoadFile(shot(5));
  ASSERT_GE(p, 0);
  int w = 0, h = 0;
  platPictureSize(p, &w, &h);
  ASSERT_GT(w, kW);
  const int ox = (w - kW) / 2, oy = (h - kH) / 2;
  // The game screen cut out of the shot, compared with the file stretched over it.
  int inner = platPictureCreate(kW, kH);
  for (int y = 0; y < kH; ++y)
    std::memcpy(platPicturePixels(inner) + (size_t)y * kW * 4, platPicturePixels(p) + ((size_t)(y + oy) * w + ox) * 4,
                (size_t)kW * 4);
  int file = shownFile(inner);
  ASSERT_GT(file, 0);
  EXPECT_EQ(differsFromFile(inner, file), 0);
  long bars = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x < ox || x >= ox + kW || y < oy || y >= oy + kH) && pixelAt(p, x, y) != 0) ++bars;
  EXPECT_EQ(bars, 0) << "black bars at (" << ox << ", " << oy << ")";
  platPictureFree(inner);
  platPictureFree(p);
  platShutdown();
}

// BG_ANIM's effect is the transition to the animation: with a timed crossfade (400 in the source,
// the code 131: 400 ms counted 17 a frame, about 24 frames) the animation fades in over the black
// screen before it; with 0 it is there from one frame to the next.
TEST_F(AnimationRun, BackgroundSequenceComesInWithItsEffect) {
  for (int effect : {0, 400}) {
    SCOPED_TRACE("effect " + std::to_string(effect));
    makeMinimalGame(game, "@SLEEP 300\n@BG_ANIM fx," + std::to_string(effect) + "\n@SLEEP 3000\n@END\n");
    writeFrames(game, "fx", 1, 9);
    // One file for the whole test: every frame the same colour, so only the fade changes it.
    for (int i = 2; i <= 9; ++i)
      writeFile(game + "/zl_jpg/fx" + std::to_string(i) + ".JPG", readFile(game + "/zl_jpg/fx1.JPG"));
    EngineOptions o = options(60);
    for (int f = 0; f < 60; ++f) o.shots.push_back({f, shot(f)});
    ASSERT_EQ(runEngine(o), 0);
    startPlatform();
    std::vector<int> red;  // the red channel at the upper left, where file 1 is its colour
    for (int f = 0; f < 60; ++f) {
      int p = platPictureLoadFile(shot(f));
      ASSERT_GE(p, 0);
      red.push_back((int)(pixelAt(p, kW / 4, kH / 4) >> 16));
      platPictureFree(p);
    }
    platShutdown();
    const int full = (int)(frameColour(1) >> 16);
    EXPECT_EQ(red[0], 0) << "black before it";
    EXPECT_EQ(red.back(), full) << "in the end the animation";
    int between = 0;
    for (size_t k = 1; k < red.size(); ++k) {
      EXPECT_GE(red[k], red[k - 1]) << "frame " << k;
      between += red[k] > 0 && red[k] < full;
    }
    if (effect == 0) {
      EXPECT_EQ(between, 0) << "at once";
    } else {
      EXPECT_NEAR(between, 23, 3) << "fading in";
    }
  }
}
