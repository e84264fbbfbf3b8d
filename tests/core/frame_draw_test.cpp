// Frames found unchanged are not drawn, and every change is drawn in the frame it happens: runs
// of the engine are compared frame by frame (a hash of the whole back buffer at every present,
// and saved frames pixel for pixel) with the same run drawing every frame in full
// (ZOLT_DRAW_EVERY_FRAME=1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "base/options.h"
#include "core/frame_draw.h"
#include "core/main_loop.h"
#include "kit/kit_test_util.h"
#include "platform/automation.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Played {
  std::vector<uint64_t> hashes;  // one per presented frame
  FrameDrawCounts counts;
};

// check: every step the state calls still is summed up all the same (setCheckKnownStill).
Played play(EngineOptions o, bool everyFrame, bool check = false) {
  setCheckKnownStill(check);
  setenv("ZOLT_DRAW_EVERY_FRAME", everyFrame ? "1" : "0", 1);
  platRecordFrameHashes(true);
  EXPECT_EQ(runEngine(o), 0);
  Played r;
  r.hashes = platFrameHashes();
  r.counts = frameDrawCounts();
  platRecordFrameHashes(false);
  unsetenv("ZOLT_DRAW_EVERY_FRAME");
  setCheckKnownStill(false);
  return r;
}

// The first frame at which two runs differ, -1 when none does.
int firstDifference(const Played& a, const Played& b) {
  size_t n = std::min(a.hashes.size(), b.hashes.size());
  for (size_t i = 0; i < n; ++i)
    if (a.hashes[i] != b.hashes[i]) return (int)i;
  return a.hashes.size() == b.hashes.size() ? -1 : (int)n;
}

// Pixels of two PNG files are the same.
bool samePixels(const std::string& a, const std::string& b, std::string* why) {
  PlatformOptions p;
  p.headless = true;
  platConfigure(p);
  platStart();
  int pa = platPictureLoadFile(a), pb = platPictureLoadFile(b);
  int wa = 0, ha = 0, wb = 0, hb = 0;
  platPictureSize(pa, &wa, &ha);
  platPictureSize(pb, &wb, &hb);
  bool same = pa >= 0 && pb >= 0 && wa == wb && ha == hb;
  if (!same) *why = "missing or of another size";
  for (int y = 0; same && y < ha; ++y)
    for (int x = 0; same && x < wa; ++x) {
      const uint8_t* ca = platPicturePixels(pa) + ((size_t)y * wa + x) * 4;
      const uint8_t* cb = platPicturePixels(pb) + ((size_t)y * wb + x) * 4;
      if (ca[0] != cb[0] || ca[1] != cb[1] || ca[2] != cb[2]) {
        same = false;
        *why = "pixel " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  platShutdown();
  return same;
}

// A game made from the demo's sources and pictures with a start script of its own.
std::string demoGame(const TempDir& dir, const std::string& name, const std::string& start) {
  EXPECT_TRUE(fileExists(builtDemo() + "/_CONFIG.ZLT")) << "the build makes the demo game";
  std::string game = copyBuiltDemo(dir, name), source = dir.file(name + "-src");
  fs::copy(std::string(ZOLT_SOURCE_DIR) + "/demo", source, fs::copy_options::recursive);
  writeFile(source + "/scripts/_start.S", start);
  KitRun kit = runKit({"build", source, game});
  EXPECT_EQ(kit.status, 0) << kit.err;
  return game;
}

// A page typed out (a character a frame or so), then waiting with the click icon blinking; a
// voice with a SYNC event that brings a sprite in 300 ms after it starts; a crossfade; a choice
// with the pointer moved over its buttons and off them; a rule fade to the end.
const char kChangesScript[] =
    "@TITLEMODE 0\n"
    "@BG bg_dusk,0\n"
    "@WIN_OPEN 300\n"
    "[S 60]最終のバスを降りると、潮の匂いがした。\n"
    "@CV nana01\n"
    "@SYNC 300,T,#NANAA1,1,0\n"
    ">ナナ\n"
    "「こんばんは。灯台へようこそ。」\n"
    "@BG bg_harbor,2\n"
    "@SELECT\n"
    "{\n"
    "<はい\n"
    "@SE bell\n"
    "<いいえ\n"
    "@SE bell\n"
    "}\n"
    "@BG bg_title,1000\n"
    "@SLEEP 2000\n"
    "@END\n";

TEST(FrameDraw, EveryKindOfChangeIsDrawnInTheFrameItHappens) {
  TempDir dir;
  isolateProcess(dir);
  std::string game = demoGame(dir, "game", kChangesScript);
  // Saved frames: the typed page waiting, the voice's page after its SYNC sprite, the choice
  // hovered; each "wait shot" also spaces the pointer moves a frame apart.
  auto events = [&](const std::string& tag) {
    std::string s = "wait shot " + dir.file(tag + "-page.png") + "\n";
    s += "wait click 640 620\n";
    s += "wait shot " + dir.file(tag + "-voice.png") + "\n";
    s += "wait click 640 620\n";
    for (const char* at : {"640 254", "640 330", "640 256", "100 100", "640 254"})
      s += std::string("wait shot ") + dir.file(tag + "-hover.png") + "\n0 move " + at + "\n";
    s += "wait shot " + dir.file(tag + "-hover.png") + "\n";
    s += "wait click 640 254\n";
    return s;
  };
  writeFile(dir.file("plain.txt"), events("plain"));
  writeFile(dir.file("every.txt"), events("every"));
  EngineOptions o;
  o.headless = true;
  o.frames = 900;
  o.seed = 1;
  o.gameDir = game;
  o.inputScript = dir.file("every.txt");
  Played every = play(o, true);
  o.inputScript = dir.file("plain.txt");
  Played plain = play(o, false);

  ASSERT_GT(plain.hashes.size(), 400u);
  EXPECT_EQ(firstDifference(plain, every), -1) << "a frame differs from the one drawn in full";
  EXPECT_EQ(every.counts.drawn, every.counts.composed);
  // The waiting page, the still parts of the sleep: most frames are found unchanged.
  EXPECT_LT(plain.counts.drawn, plain.counts.composed * 3 / 4);
  EXPECT_GT(plain.counts.composed - plain.counts.drawn, 100);
  for (const char* shot : {"page", "voice", "hover"}) {
    std::string why;
    EXPECT_TRUE(samePixels(dir.file(std::string("plain-") + shot + ".png"), dir.file(std::string("every-") + shot + ".png"),
                           &why))
        << shot << ": " << why;
  }
}

TEST(FrameDraw, TheDemoPlayedToAnEndingShowsTheSameFramesAsDrawnInFull) {
  TempDir dir;
  isolateProcess(dir);
  ASSERT_TRUE(fileExists(builtDemo() + "/_CONFIG.ZLT"));
  std::string game = copyBuiltDemo(dir, "game");
  // The title, part one and two, the click map with the key, the letter, the choice and the
  // lantern ending, clicking on every wait.
  std::string page = "wait click 640 620\n", events = "wait click 640 254\n";
  for (int k = 0; k < 160; ++k) events += page;
  events += "wait click 570 200\n";
  for (int k = 0; k < 20; ++k) events += page;
  events += "wait click 820 430\n";
  for (int k = 0; k < 30; ++k) events += page;
  events += "wait click 640 254\n";
  for (int k = 0; k < 40; ++k) events += page;
  writeFile(dir.file("events.txt"), events + "0 close\n");
  EngineOptions o;
  o.headless = true;
  o.frames = 8000;
  o.seed = 1;
  o.gameDir = game;
  o.inputScript = dir.file("events.txt");
  Played every = play(o, true);
  Played plain = play(o, false);
  ASSERT_GT(plain.hashes.size(), 3000u);
  EXPECT_EQ(firstDifference(plain, every), -1) << "a frame differs from the one drawn in full";
  EXPECT_LT(plain.counts.drawn, plain.counts.composed);
}

// Waits of a few seconds each for their click: a line with the click icon moving, a page with two
// sprites, a page with a manpu on a sprite.
const char kWaitingPagesScript[] =
    "@TITLEMODE 0\n"
    "@BG bg_dusk,0\n"
    "@WIN_OPEN 300\n"
    "最終のバスを降りると、潮の匂いがした。\n"
    "\\\n"
    "@CLS\n"
    "@SPR 1000,#NANAA3,#GENA1\n"
    ">ナナ\n"
    "「おじいちゃんの手紙、見つけたの。」\n"
    "=\n"
    "@CLS\n"
    "@MANPU SWEAT,0\n"
    ">ナナ\n"
    "「……ねえ。今夜は、どうする？」\n"
    "=\n"
    "@SLEEP 1000\n"
    "@END\n";

// The steps a window runs ahead of its sleep and that the state proves still are neither drawn nor
// summed up. Every such step of a run is summed up all the same here: none may change the
// picture, and the run shows the frames drawn in full.
TEST(FrameDraw, AStepTheStateCallsStillChangesNothing) {
  TempDir dir;
  isolateProcess(dir);
  std::string game = demoGame(dir, "game", kWaitingPagesScript);
  // Each page is saved once it waits, then clicked at a frame well after that.
  auto events = [&](const std::string& tag) {
    std::string s;
    for (int page = 0; page < 3; ++page)
      s += "wait shot " + dir.file(tag + "-" + std::to_string(page) + ".png") + "\n" +
           std::to_string(400 * (page + 1)) + " click 640 620\n";
    return s;
  };
  writeFile(dir.file("check.txt"), events("check"));
  writeFile(dir.file("every.txt"), events("every"));
  EngineOptions o;
  o.headless = true;
  o.frames = 1500;
  o.seed = 1;
  o.gameDir = game;
  o.inputScript = dir.file("every.txt");
  Played every = play(o, true);
  o.inputScript = dir.file("check.txt");
  Played check = play(o, false, true);
  EXPECT_EQ(every.counts.knownStill, 0) << "drawn in full, nothing is taken as still";
  EXPECT_GT(check.counts.knownStill, 600);
  EXPECT_EQ(check.counts.knownStillDrawn, 0) << "a step called still changed the picture";
  EXPECT_EQ(firstDifference(check, every), -1) << "a frame differs from the one drawn in full";
  for (int page = 0; page < 3; ++page) {
    std::string why, name = "-" + std::to_string(page) + ".png";
    EXPECT_TRUE(samePixels(dir.file("check" + name), dir.file("every" + name), &why)) << page << ": " << why;
  }
}

// A still scene: after it is shown, no frame is drawn however long it stays.
TEST(FrameDraw, AFrameThatChangesNothingIsNotDrawn) {
  TempDir dir;
  isolateProcess(dir);
  std::string game = dir.file("game");
  makeMinimalGame(game, "@BG S00306090,0\n@SLEEP 60000\n@END\n", 1);
  EngineOptions o;
  o.headless = true;
  o.gameDir = game;
  o.frames = 60;
  Played shortRun = play(o, false);
  o.frames = 300;
  Played longRun = play(o, false);
  EXPECT_GT(shortRun.counts.drawn, 0);
  EXPECT_EQ(longRun.counts.drawn, shortRun.counts.drawn) << "240 more still frames, none drawn";
  EXPECT_EQ(longRun.counts.composed, 300);
  Played every = play(o, true);
  EXPECT_EQ(every.counts.drawn, 300);
  EXPECT_EQ(firstDifference(longRun, every), -1);
}

}  // namespace
