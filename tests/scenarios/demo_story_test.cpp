// The demo's story played headless from its scripts: the gull's full-screen picture sequence and
// the gull object script of story 1, the sweat manpu on Nana in story 2, and auto mode and Ctrl
// skipping pages. Frames are checked against the demo's own pictures and sequence frames.
//
// The frame numbers of the shots come from the script's own waits (a headless run is the same
// every time); each check looks at several frames so a small change of timing still finds them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/golden.h"
#include "support/region_compare.h"
#include "support/test_support.h"

namespace {

std::string clicks(int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += "wait click 640 620\n";
  return s;
}

struct StoryRun {
  std::string dump, output;
  int status = -1;
  int frame() const { return std::atoi(field(dump, "frame").c_str()); }
  int line() const { return std::atoi(field(dump, "line").c_str()); }
};

// Places where every opaque pixel of `pic` matches the frame within 2 a channel; the search stops
// at the first pixel that does not, so a whole screen is searched quickly.
int placesOf(int frame, int pic) {
  int fw = 0, fh = 0, pw = 0, ph = 0;
  if (platPictureSize(frame, &fw, &fh) != 0 || platPictureSize(pic, &pw, &ph) != 0) return -1;
  const uint8_t* f = platPicturePixels(frame);
  const uint8_t* p = platPicturePixels(pic);
  std::vector<int> opaque;
  for (int i = 0; i < pw * ph; ++i)
    if (p[i * 4 + 3] == 255) opaque.push_back(i);
  if (opaque.size() < 8) return -1;
  int found = 0;
  for (int y = 0; y + ph <= fh; ++y)
    for (int x = 0; x + pw <= fw; ++x) {
      bool all = true;
      for (int i : opaque) {
        const uint8_t* s = f + ((size_t)(y + i / pw) * fw + x + i % pw) * 4;
        const uint8_t* t = p + (size_t)i * 4;
        if (std::abs(s[0] - t[0]) > 2 || std::abs(s[1] - t[1]) > 2 || std::abs(s[2] - t[2]) > 2) {
          all = false;
          break;
        }
      }
      if (all) ++found;
    }
  return found;
}

// Places where `pic`, blended by its alpha over `before`, gives `after` within 4 a channel, and
// visibly changes it: for a half-transparent picture drawn over a scene that stays.
int blendedPlacesOf(int after, int before, int pic, Box area) {
  int fw = 0, fh = 0, bw = 0, bh = 0, pw = 0, ph = 0;
  if (platPictureSize(after, &fw, &fh) != 0 || platPictureSize(before, &bw, &bh) != 0 ||
      platPictureSize(pic, &pw, &ph) != 0 || bw != fw || bh != fh)
    return -1;
  const uint8_t* f = platPicturePixels(after);
  const uint8_t* b = platPicturePixels(before);
  const uint8_t* p = platPicturePixels(pic);
  std::vector<int> drawn;
  for (int i = 0; i < pw * ph; ++i)
    if (p[i * 4 + 3] > 0) drawn.push_back(i);
  if (drawn.empty()) return -1;
  int found = 0;
  for (int y = area.y1; y + ph <= area.y2 && y + ph <= fh; ++y)
    for (int x = area.x1; x + pw <= area.x2 && x + pw <= fw; ++x) {
      bool all = true;
      int changed = 0;
      for (int i : drawn) {
        const size_t at = ((size_t)(y + i / pw) * fw + x + i % pw) * 4;
        const uint8_t* t = p + (size_t)i * 4;
        const int a = t[3];
        for (int c = 0; c < 3 && all; ++c) {
          const int want = (t[c] * a + b[at + c] * (255 - a) + 127) / 255;
          if (std::abs(f[at + c] - want) > 4) all = false;
          if (c == 0 && a >= 128 && std::abs(f[at] - b[at]) + std::abs(f[at + 1] - b[at + 1]) + std::abs(f[at + 2] - b[at + 2]) > 24)
            ++changed;
        }
        if (!all) break;
      }
      if (all && changed >= 5) ++found;
    }
  return found;
}

// Mean difference a channel between the screen and a sequence frame stretched over it.
double stretchedDifference(int screen, int seq) {
  int sw = 0, sh = 0, qw = 0, qh = 0;
  if (platPictureSize(screen, &sw, &sh) != 0 || platPictureSize(seq, &qw, &qh) != 0) return 1e9;
  const uint8_t* s = platPicturePixels(screen);
  const uint8_t* q = platPicturePixels(seq);
  double sum = 0;
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) {
      const uint8_t* a = s + ((size_t)y * sw + x) * 4;
      const uint8_t* b = q + ((size_t)(y * qh / sh) * qw + x * qw / sw) * 4;
      for (int c = 0; c < 3; ++c) sum += std::abs(a[c] - b[c]);
    }
  return sum / ((double)sw * sh * 3);
}

class DemoStory : public ::testing::Test {
 protected:
  TempDir dir;
  std::string game;

  void SetUp() override {
    isolateProcess(dir);
    ASSERT_TRUE(fileExists(builtDemo() + "/_CONFIG.ZLT")) << "the build makes the demo game";
    game = copyBuiltDemo(dir, "game");
  }

  // A headless run started at `script` (the title skipped); every run is a new player.
  StoryRun play(const std::string& runName, const std::string& script, const std::string& events, int frames,
                const std::vector<int>& shots = {}) {
    writeFile(dir.file(runName + ".events"), events);
    std::vector<std::string> argv = {builtProgram("zolt"), "--headless", "--frames", std::to_string(frames),
                                     "--seed", "1", "--log-script-errors", "--input", dir.file(runName + ".events"),
                                     "--data-dir", dir.file(runName + "/data"), "--cache-dir", dir.file(runName + "/cache"),
                                     "--settings-dir", dir.file(runName + "/settings"),
                                     "--dump-state", dir.file(runName + ".json"), "--warp", script};
    for (int f : shots) argv.insert(argv.end(), {"--shot", std::to_string(f) + ":" + shot(runName, f)});
    argv.push_back(game);
    StoryRun r;
    r.status = runProgram(argv, {"XDG_RUNTIME_DIR=" + dir.file("run")}, &r.output, 240000);
    r.dump = readFile(dir.file(runName + ".json"));
    EXPECT_EQ(r.status, 0) << runName << "\n" << r.output;
    EXPECT_EQ(r.output, "") << runName << ": no script message";
    return r;
  }
  std::string shot(const std::string& runName, int f) { return dir.file(runName + "_" + std::to_string(f) + ".png"); }
};

TEST_F(DemoStory, StoryOneShowsTheGullsFlightFullScreenAndThenTheGullObject) {
  // Four waits to the bell's page; the bell heard out, @ANIM flight plays one second over the
  // whole screen. Eleven waits on, the night harbour's page starts @OBJECT GULL,4.
  const std::vector<int> flight = {450, 470, 490}, gull = {1560, 1580, 1600, 1620, 1640, 1660, 1680, 1700};
  std::vector<int> shots = flight;
  shots.insert(shots.end(), gull.begin(), gull.end());
  shots.push_back(300);   // the bell's page, before the flight
  shots.push_back(1450);  // the page before the harbour's
  StoryRun r = play("story1", "story1", clicks(15), 1710, shots);
  EXPECT_EQ(field(r.dump, "script"), "\"STORY1\"");
  Pictures pictures;
  std::vector<int> frames;
  for (int k = 1; k <= 30; ++k) {
    char file[64];
    std::snprintf(file, sizeof file, "/demo/sequences/flight%02d.jpg", k);
    frames.push_back(pictures.load(std::string(ZOLT_SOURCE_DIR) + file));
    ASSERT_GE(frames.back(), 0) << file;
  }
  auto nearest = [&](int screen) {
    double best = 1e9;
    for (int f : frames) best = std::min(best, stretchedDifference(screen, f));
    return best;
  };
  double best = 1e9;
  int bestShot = -1;
  for (int f : flight) {
    const int s = pictures.load(shot("story1", f));
    ASSERT_GE(s, 0) << f;
    const double d = nearest(s);
    if (d < best) best = d, bestShot = s;
  }
  // (JPEG and the stretch leave a little; the dusk page is far from every frame.)
  EXPECT_LT(best, 3.0) << "a frame of the flight fills the screen";
  const int before = pictures.load(shot("story1", 300));
  ASSERT_GE(before, 0);
  EXPECT_GT(nearest(before), 20.0) << "the bell's page is not the flight";
  EXPECT_EQ(compareGolden("demo_story_flight", bestShot), "");

  // The gull object: one of its four pictures, whole, somewhere on the screen.
  std::vector<int> gulls;
  for (const char* g : {"gull1", "gull2", "gull3", "gull4"}) {
    gulls.push_back(pictures.demo(g));
    ASSERT_GE(gulls.back(), 0) << g;
  }
  auto gullsIn = [&](int screen) {
    int n = 0;
    for (int g : gulls) n += placesOf(screen, g);
    return n;
  };
  int seen = 0, golden = -1;
  for (int f : gull) {
    const int s = pictures.load(shot("story1", f));
    ASSERT_GE(s, 0) << f;
    if (gullsIn(s) > 0) {
      ++seen;
      if (golden < 0) golden = s;
    }
  }
  EXPECT_GE(seen, 2) << "the gull crosses the sky over several frames";
  const int earlier = pictures.load(shot("story1", 1450));
  ASSERT_GE(earlier, 0);
  EXPECT_EQ(gullsIn(earlier), 0) << "no gull before the object starts";
  if (golden >= 0) {
    EXPECT_EQ(compareGolden("demo_story_gull", golden), "");
  }
}

TEST_F(DemoStory, StoryTwoPutsTheSweatManpuOnNanaAtTheChoice) {
  // The room's click map (extra clicks fall on it and are ignored), the letter, seven waits to
  // the name entry; a first run gives its frame, the default name is taken with Enter.
  const std::string toName = clicks(40) + "wait click 820 430\n" + clicks(7);
  StoryRun atName = play("name", "story2", toName + "0 close\n", 20000);
  EXPECT_EQ(field(atName.dump, "script"), "\"STORY2\"");
  const std::string events = toName + std::to_string(atName.frame() + 150) + " key Enter\n" + clicks(4) +
                             "wait shot " + dir.file("letter.png") + "\n" + clicks(3) + "wait shot " +
                             dir.file("choice.png") + "\n0 close\n";
  StoryRun r = play("sweat", "story2", events, 20000);
  EXPECT_EQ(field(r.dump, "gameMode"), "2") << "the choice waits\n" << r.dump;
  Pictures pictures;
  const int letter = pictures.load(dir.file("letter.png")), choice = pictures.load(dir.file("choice.png"));
  ASSERT_GE(letter, 0);
  ASSERT_GE(choice, 0);
  // The letter's page has the same sprites; above the window the choice's screen is that page
  // with one of the drop's pictures blended over it.
  int onChoice = 0;
  for (const char* name : {"sweat1", "sweat2", "sweat3"}) {
    const int p = pictures.demo(name);
    ASSERT_GE(p, 0) << name;
    onChoice += blendedPlacesOf(choice, letter, p, {0, 0, 1280, 460});
  }
  EXPECT_GE(onChoice, 1) << "a drop of sweat by Nana's face";
  EXPECT_EQ(compareGolden("demo_story_sweat", choice), "");
}

TEST_F(DemoStory, AutoModeTurnsPagesWithNoClickAndCtrlHeldSkipsThem) {
  // Without input the first page waits (line 11); the same frames in auto mode, from the key A
  // or the window's AUTO button (576..660, 468..496), pass several pages.
  StoryRun still = play("still", "story1", "", 1500);
  EXPECT_EQ(still.line(), 11);
  EXPECT_EQ(field(still.dump, "autoMode"), "0");
  for (const char* start : {"wait key A\n", "wait click 617 482\n"}) {
    StoryRun r = play("auto", "story1", start, 1500);
    EXPECT_EQ(field(r.dump, "autoMode"), "1") << start;
    EXPECT_EQ(field(r.dump, "script"), "\"STORY1\"") << start;
    // Past the pages ending at lines 16 and 20 and the wind's page.
    EXPECT_GE(r.line(), 26) << start << r.dump;
  }
  // Ctrl held from the first wait: in 300 frames the skip runs through story 1 to the room's
  // click map in story 2, where it stops.
  StoryRun skip = play("skip", "story1", "wait shot " + dir.file("first.png") + "\n0 keydown Ctrl\n", 400);
  EXPECT_EQ(field(skip.dump, "skipMode"), "1") << skip.dump;
  EXPECT_EQ(field(skip.dump, "script"), "\"STORY2\"") << skip.dump;
}

}  // namespace
