// The scene drawn headless: backgrounds with parts, sprites, zoom, overlay, objects, shake and
// every transition, built by scripts over pictures packed into "zl_gra.zlt". Frames are checked
// against golden PNGs and, for the key blends, against the pixels computed here from the
// source pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/archives.h"
#include "base/config.h"
#include "base/engine_state.h"
#include "base/options.h"
#include "base/set_definitions.h"
#include "core/frame_draw.h"
#include "core/frame_driver.h"
#include "graphics/composition.h"
#include "graphics/image_cache.h"
#include "graphics/layers.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "picture_encoder.h"
#include "platform/automation.h"
#include "platform/platform.h"
#include "script/interpreter.h"
#include "support/golden.h"
#include "support/script_fixture.h"
#include "support/test_support.h"
#include "text/scene_rebuild.h"
#include "text/text_window.h"

namespace {

struct Rgba {
  int b, g, r, a;
};
using PixelFn = std::function<Rgba(int x, int y)>;

// The fixture pictures, as functions of the pixel so the tests can compute expected frames.
Rgba bg1(int x, int y, int w, int h) { return {x * 255 / w, y * 255 / h, 128, 255}; }
Rgba bg2(int x, int y) { return ((x / 40 + y / 40) & 1) ? Rgba{200, 40, 40, 255} : Rgba{40, 40, 200, 255}; }
Rgba chara(int x, int y) {
  if (x < 10 || x >= 150 || y < 10 || y >= 310) return {0, 0, 0, 0};
  return {140, 180, 220, (y >= 100 && y < 120) ? 128 : 255};
}
Rgba face(int, int) { return {0, 255, 255, 255}; }
Rgba part(int, int) { return {255, 0, 0, 200}; }
Rgba object(int, int) { return {255, 0, 255, 255}; }
// "CA" to "CE": 40 x 40 pictures of one colour each, to tell which one is drawn where.
const Rgba kSolid[5] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {0, 255, 255, 255}, {255, 255, 0, 255}};
// "HUGE1" to "HUGE3": pictures each above the small picture budget (20000 KiB).
const int kHugeWidth = 2600, kHugeHeight = 2000;

std::string encoded(int w, int h, const PixelFn& f) {
  std::vector<uint8_t> px((size_t)w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      Rgba c = f(x, y);
      uint8_t* p = &px[((size_t)y * w + x) * 4];
      p[0] = (uint8_t)c.b, p[1] = (uint8_t)c.g, p[2] = (uint8_t)c.r, p[3] = (uint8_t)c.a;
    }
  std::vector<uint8_t> out;
  EXPECT_EQ(encodePicture(px.data(), w, h, &out), 0);
  return std::string(out.begin(), out.end());
}

// The fixture pictures packed into a graphics archive. Encoding them is the slow part of a
// scene test, and the same screen size always gives the same archive, so it is made once.
const std::string& pictureArchive(int w, int h) {
  static std::map<std::pair<int, int>, std::string> made;
  std::string& bytes = made[{w, h}];
  if (!bytes.empty()) return bytes;
  auto in = [](const std::string& name, const std::string& data) {
    ArchiveInput a;
    a.name = name;
    a.data = data;
    return a;
  };
  std::vector<ArchiveInput> pictures = {
      in("BG1", encoded(w, h, [&](int x, int y) { return bg1(x, y, w, h); })),
      in("BG2", encoded(w, h, bg2)),
      in("BIG", encoded(w, h * 2, [&](int x, int y) { return bg1(x, y / 2, w, h); })),
      in("CHA", encoded(160, 320, chara)),
      in("FACE", encoded(40, 40, face)),
      in("PART", encoded(100, 60, part)),
      in("OBJ", encoded(64, 64, object)),
      in("RULE", encoded(w, h, [&](int x, int) { int v = x * 255 / w; return Rgba{v, v, v, 255}; })),
  };
  for (int k = 0; k < 5; ++k)
    pictures.push_back(in(std::string("C") + char('A' + k), encoded(40, 40, [k](int, int) { return kSolid[k]; })));
  std::string huge = encoded(kHugeWidth, kHugeHeight, [](int, int) { return Rgba{9, 9, 9, 255}; });
  for (const char* name : {"HUGE1", "HUGE2", "HUGE3"}) pictures.push_back(in(name, huge));
  std::string error;
  EXPECT_EQ(writeArchive(ARCHIVE_GRAPHICS, pictures, bytes, error), 0) << error;
  return bytes;
}

int blend(int s, int d, int w) { return platBlendChannel(s, d, w); }

struct Scene : testing::Test {
  TempDir game;
  int W = 800, H = 600;

  void start(int w, int h) {
    W = w, H = h;
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platSetGameFolder(game.path);
    ASSERT_EQ(platStart(), 0);
    ASSERT_EQ(platSetGraphicsMode(w, h), 0);
    resetEngineState();
    resetInterpreter();
    clearAllVariables();
    gConfig = GameConfig();
    gEngine.gameMode = 1;
    gEngine.screenWidth = w;
    gEngine.screenHeight = h;
    writeStartArchive(game.path);
    writeFile(game.file("zl_gra.zlt"), pictureArchive(w, h));
    ASSERT_EQ(openArchives(), 0);
    gSets.backgroundSets = {"#ROOM", "BG1", "PART,100,50", "FACE,300,200", "#BROKEN", "BG1", "NOPE,1,1", "#END"};
    gSets.spriteSets = {"#CHAF", "CHA,30", "FACE,60,40", "#END"};
    resetSpritePositions();
  }
  void TearDown() override {
    clearScene();
    clearSprites();
    resetComposition();
    resetImageCaches();
    closeArchives();
    resetSetDefinitions();
    resetInterpreter();
    resetTextState();  // a page left by one test would be shown by the next
    platShutdown();
    platSetGameFolder(".");
  }

  // Runs a script to its end (waits clicked through).
  void run(const std::string& source) {
    ASSERT_TRUE(loadSource(0, "T", "=\n" + source + "!V9999=1\n"));
    gVars.V[9999] = 0;
    for (int k = 0; k < 1000 && gVars.V[9999] == 0 && gEngine.gameMode == 1; ++k) {
      gEngine.waitState = 0;
      stepScript();
    }
  }
  // One frame as the main loop draws it: composed, then presented.
  void frame() {
    composeFrame();
    platPresent();
  }
  Rgba at(int x, int y) {
    const uint8_t* p = platPicturePixels(platBackBuffer()) + ((size_t)y * W + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  void expectPixel(int x, int y, Rgba want, int tolerance = 1) {
    Rgba got = at(x, y);
    EXPECT_NEAR(got.b, want.b, tolerance) << "blue at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(got.r, want.r, tolerance) << "red at " << x << "," << y;
  }
  void golden(const std::string& name) { EXPECT_EQ(compareGolden(name, platBackBuffer()), "") << name; }
  // Soft rule fade 6 (8 a frame) from BG1 to BG2 through the gradient mask RULE, stopped halfway:
  // the border is 255 - counter.
  void expectSoftRuleFadeHalfway() {
    run("@BG BG2,6\n");
    for (int k = 0; k < 16; ++k) frame();  // counter 127, border 128
    ASSERT_EQ(gTransition.counter, 127);
    for (int x : {100, 420, 450, 500, 700}) {
      int r = x * 255 / W, q = std::min(255, std::max(0, (r - 128) * 255 / 64));
      Rgba o = bg1(x, 200, W, H), n = bg2(x, 200);
      expectPixel(x, 200, {blend(o.b, n.b, q), blend(o.g, n.g, q), blend(o.r, n.r, q), 255});
    }
  }
};

TEST_F(Scene, BackgroundSetWithPartsAndAMissingPart) {
  start(800, 600);
  run("@BG #ROOM,0\n");
  frame();
  golden("background_set");
  EXPECT_EQ(gBackground.partCount, 2);
  // A part over the base: alpha 200 of blue.
  Rgba b = bg1(120, 60, W, H);
  expectPixel(120, 60, {blend(255, b.b, 200), blend(0, b.g, 200), blend(0, b.r, 200), 255});
  expectPixel(10, 10, bg1(10, 10, W, H));
  run("@BG #BROKEN,0\n");
  EXPECT_EQ(gBackground.partCount, 0);  // stopped at the missing part
  // Empty picture names in sets and commands look nothing up (the empty name flushes a cache).
  gSets.spriteSets = {"#EMPTY", "", ",5,5", "#END"};
  run("@SPR 0,CHA\n@OBJ_SET 1,OBJ,0,0,0\n");
  int body = gSpriteLayer.records[0].entries[0];
  run("@SPR 0,CHA,#EMPTY\n@CHAR 9,,0,0\n");
  EXPECT_EQ(gSpriteLayer.records[1].images, 0);
  EXPECT_EQ(gSpriteLayer.records[0].entries[0], body);
  EXPECT_EQ(gSpriteTextures.slots[body].name, "CHA");
  EXPECT_EQ(gSpriteLayer.count, 2);
}

TEST_F(Scene, SolidBackgroundAndEmptyName) {
  start(800, 600);
  run("@BG S0F0,0\n");
  frame();
  expectPixel(400, 300, {0, 240, 0, 255});
  run("@BG ,0\n");
  frame();
  expectPixel(400, 300, {0, 240, 0, 255});  // an empty name changes nothing but the name
  EXPECT_EQ(gBackground.name, "");
}

// Sprite centres by count on both screen widths; the computed pixel of a sprite over the
// background checks the blend itself.
TEST_F(Scene, SpritesAtCountsOneToFive) {
  for (int w : {800, 1280}) {
    start(w, w == 800 ? 600 : 720);
    run("@BG BG1,0\n");
    const char* lines[5] = {"@SPR 0,CHA\n", "@SPR 0,CHA,CHA\n", "@SPR 0,CHA,CHA,CHA\n", "@SPR 0,CHA,CHA,CHA,CHA\n",
                            "@SPR 0,CHA,CHA,CHA,CHA,CHA\n"};
    for (int c = 1; c <= 5; ++c) {
      run(lines[c - 1]);
      frame();
      golden("sprites_" + std::to_string(w) + "_" + std::to_string(c));
      for (int i = 0; i < c; ++i) {
        int cx = sysVar(70 + (c - 1) * c / 2 + i);
        EXPECT_EQ(gSpriteLayer.records[i].left, cx - 80);
        EXPECT_EQ(gSpriteLayer.records[i].top, H - 320);
      }
    }
    // Over the background: opaque and half-transparent rows of the last sprite.
    int left = gSpriteLayer.records[4].left, top = H - 320;
    expectPixel(left + 50, top + 50, {140, 180, 220, 255});
    Rgba b = bg1(left + 50, top + 110, W, H);
    expectPixel(left + 50, top + 110, {blend(140, b.b, 128), blend(180, b.g, 128), blend(220, b.r, 128), 255});
    TearDown();
  }
}

TEST_F(Scene, TwoSpritesOn800KeepAndClear) {
  start(800, 600);
  run("@SPR 0,CHA,CHA\n");
  EXPECT_EQ(gSpriteLayer.records[0].left + 80, 250);
  EXPECT_EQ(gSpriteLayer.records[1].left + 80, 550);
  run("@SPR 0,-,,CHA\n");
  EXPECT_EQ(gSpriteLayer.records[0].images, 1);  // "-" keeps the slot
  EXPECT_EQ(gSpriteLayer.records[1].images, 0);  // an empty name empties it
  EXPECT_EQ(gSpriteLayer.records[2].images, 1);
  EXPECT_EQ(gSpriteLayer.records[0].left + 80, 150);  // placed again for count 3
}

TEST_F(Scene, SpriteSetBodyWithOneNumberMovesDown) {
  start(800, 600);
  run("@BG BG2,0\n@SPR 0,#CHAF\n");
  frame();
  golden("sprite_set");
  const SpriteRecord& r = gSpriteLayer.records[0];
  EXPECT_EQ(r.left, 400 - 80);
  EXPECT_EQ(r.top, 600 + 30 - 320);
  EXPECT_EQ(r.images, 2);
  expectPixel(r.left + 60 + 5, r.top + 40 + 5, {0, 255, 255, 255});
}

TEST_F(Scene, ZoomedBackgroundDoublesAroundTheCentre) {
  start(800, 600);
  run("@BGZOOM 2000,0,400,300\n@BG BG2,0\n");
  frame();
  golden("zoom");
  EXPECT_EQ(gBackground.mode, 2);
  // Picture point (400 + k, 300 + k) lands at the screen centre + 2k.
  expectPixel(400 + 20, 300 + 20, bg2(410, 310));
  expectPixel(400 - 100, 300 - 60, bg2(350, 270));
}

TEST_F(Scene, ZoomAnimatesToItsTargetAndEnds) {
  start(800, 600);
  run("@BG BG2,0\n@BGZOOM 2000,160,400,300\n");
  EXPECT_EQ(gBackground.mode, 2);
  EXPECT_EQ(gBackground.framesLeft, 10);
  for (int k = 0; k < 5; ++k) frame();
  EXPECT_EQ(gBackground.zoom / 256, 1500);
  for (int k = 0; k < 5; ++k) frame();
  EXPECT_EQ(gBackground.zoom, 2000 * 256);
  expectPixel(400 + 20, 300 + 20, bg2(410, 310));
  run("@BGZOOM 0,0,0,0\n@BG BG1,0\n");
  EXPECT_EQ(gBackground.mode, 0);
  EXPECT_EQ(gBackground.zoomTexture, -1);
  frame();
  expectPixel(420, 320, bg1(420, 320, W, H));
}

TEST_F(Scene, OverlayLevels) {
  start(800, 600);
  for (int level = 0; level < 3; ++level) {
    run("@BG BG1,0\n@SPR 0,CHA\n!S18=" + std::to_string(level) + "\n@OVR S0008,0\n");
    frame();
    golden("overlay_" + std::to_string(level));
    // Level 1 lies under the sprite; 0 and 2 over it.
    Rgba sprite{140, 180, 220, 255};
    Rgba want = level == 1 ? sprite : Rgba{blend(0, 140, 128), blend(0, 180, 128), blend(0, 220, 128), 255};
    expectPixel(400, 400, want);
  }
  run("@OVR OFF,0\n");
  frame();
  expectPixel(400, 400, {140, 180, 220, 255});
}

TEST_F(Scene, ObjectsOnEachLayer) {
  start(800, 600);
  run("@BG BG1,0\n@SPR 0,CHA\n@OBJ_SET 0,OBJ,380,380,0\n@OBJ_SET 1,OBJ,100,100,0\n");
  for (int layer = 1; layer <= 3; ++layer) {
    setSysVar(200, layer);
    frame();
    golden("objects_" + std::to_string(layer));
    // Layer 1 is under the sprite.
    expectPixel(400, 400, layer == 1 ? Rgba{140, 180, 220, 255} : Rgba{255, 0, 255, 255});
  }
  run("@OBJ_DEL 255\n");
  EXPECT_EQ(gObjects[1].texture, -1);
}

// A transition: the frame before shows scene A, the script changes to B with the effect, and
// the given frames are compared with golden frames at the start, the middle and the end.
struct TransitionCase {
  const char* name;
  int effect;
  int s11;
};

TEST_F(Scene, EveryTransitionTypeAtStartMiddleAndEnd) {
  const TransitionCase cases[] = {
      {"crossfade1", 1, 0}, {"crossfade2", 2, 0}, {"crossfade3", 3, 0}, {"rule5", 5, 0}, {"rule8", 8, 0},
      {"rule10", 10, 0}, {"blinds11", 11, 0}, {"blinds12", 12, 0}, {"blinds13", 13, 0}, {"blinds14", 14, 0},
      {"pattern15", 15, 0}, {"pattern16", 16, 0}, {"iris17", 17, 0}, {"iris18", 18, 0}, {"pattern19", 19, 0},
      {"pattern20", 20, 0}, {"pattern21", 21, 0}, {"pattern22", 22, 0}, {"pattern23", 23, 0},
      {"pattern24", 24, 0}, {"timed300", 300, 0},
  };
  for (const TransitionCase& c : cases) {
    start(800, 600);
    platSeedRandom(7);
    run("@MASK RULE\n@BG BG1,0\n");
    frame();
    run("!S11=" + std::to_string(c.s11) + "\n@BG BG2," + std::to_string(c.effect) + "\n");
    int frames = 0;
    std::vector<int> counters;
    while (gEngine.movieState != 0 && frames < 1000) {
      frame();
      ++frames;
      if (frames == 1) golden(std::string("trans_") + c.name + "_start");
      counters.push_back(gTransition.counter);
    }
    EXPECT_LT(frames, 1000) << c.name;
    EXPECT_EQ(gTransition.type, 0) << c.name;
    // Middle: run it again and stop halfway.
    run("@BG BG1,0\n");
    frame();
    run("@BG BG2," + std::to_string(c.effect) + "\n");
    for (int k = 0; k < frames / 2; ++k) frame();
    golden(std::string("trans_") + c.name + "_middle");
    while (gEngine.movieState != 0) frame();
    frame();
    golden(std::string("trans_") + c.name + "_end");
    expectPixel(5, 5, bg2(5, 5));
    TearDown();
  }
}

TEST_F(Scene, CrossfadeMidpointAndSoftRuleFadeComputed) {
  start(800, 600);
  run("@BG BG1,0\n");
  frame();
  run("@BG BG2,2\n");
  for (int k = 0; k < 8; ++k) frame();  // counter 255 - 8 x 16 = 127
  ASSERT_EQ(gTransition.counter, 127);
  for (int x : {0, 333, 799}) {
    Rgba o = bg1(x, 77, W, H), n = bg2(x, 77);
    expectPixel(x, 77, {blend(o.b, n.b, 127), blend(o.g, n.g, 127), blend(o.r, n.r, 127), 255});
  }
  while (gEngine.movieState != 0) frame();

  run("@MASK RULE\n@BG BG1,0\n");
  frame();
  expectSoftRuleFadeHalfway();
}

TEST_F(Scene, TheScreenMaskIsMadeAgainWhenTheTexturesAreRebuilt) {
  // Only the mask's rule is kept; a rebuild (lost textures, a screen mode change) reads its
  // picture again, and the soft rule fade goes through it as before.
  start(800, 600);
  run("@MASK RULE\n@BG BG1,0\n");
  frame();
  ASSERT_GE(gTransition.maskRule, 0);
  rebuildScene(true);
  ASSERT_GE(gTransition.maskRule, 0);
  expectSoftRuleFadeHalfway();
}

TEST_F(Scene, TransitionEdgeCases) {
  start(800, 600);
  // Source value 300 is effect code 130: a 300 ms crossfade counted 17 a frame.
  run("@BG BG1,0\n");
  frame();
  run("@BG BG2,300\n");
  EXPECT_EQ(gTransition.type, 127);
  EXPECT_EQ(gTransition.total, 300);
  int frames = 0;
  while (gEngine.movieState != 0) frame(), ++frames;
  EXPECT_EQ(frames, 18);  // 300 / 17 rounded up
  // S11 = 3 with effect 20: the border moves by 2 a frame.
  run("!S11=3\n@BG BG1,20\n");
  frame();
  EXPECT_EQ(gTransition.counter, 253);
  frames = 1;
  while (gEngine.movieState != 0) frame(), ++frames;
  EXPECT_EQ(frames, 128);
  EXPECT_EQ(sysVar(11), 0);
  // Blinds with every speed register end.
  for (int s11 = 0; s11 <= 4; ++s11) {
    setSysVar(11, s11);
    startTransition(11);
    frames = 0;
    while (gEngine.movieState != 0 && frames < 2000) frame(), ++frames;
    EXPECT_LT(frames, 2000) << s11;
  }
  // Effects 4 and 0 change at once; 0 lets the script go on, 4 ends its frame.
  gEngine.scriptRepeat = gEngine.scriptYield = 0;
  startTransition(4);
  EXPECT_EQ(gEngine.scriptYield, 1);
  EXPECT_EQ(gTransition.type, 0);
  startTransition(0);
  EXPECT_EQ(gEngine.scriptRepeat, 1);
  EXPECT_EQ(gEngine.scriptYield, 0);
  // Codes with no counter end at once instead of running forever.
  for (int effect : {25, 100, 125, 126, 127}) {
    startTransition(effect);
    EXPECT_EQ(gEngine.movieState, 0) << effect;
  }
  // A click cuts a transition short.
  startTransition(1);
  EXPECT_EQ(gEngine.movieState, 2);
  cutTransitionShort();
  EXPECT_EQ(gTransition.type, 0);
  EXPECT_EQ(gTransition.oldScreen, -1);
  // Waiting draws the frames itself: effect 1 takes 8 (255 / 32 rounded up).
  int before = platFrameCount();
  startTransition(1);
  waitForTransition();
  EXPECT_EQ(platFrameCount() - before, 8);
  EXPECT_EQ(gEngine.movieState, 0);
  // MFADE with no time does not divide by zero.
  startRuleFade("RULE", 0);
  EXPECT_EQ(gTransition.type, 0);
}

// A tag in the page starts its transition while the window is drawn: that frame still shows
// the old scene, and the next takes it as the old screen and moves the fade on once.
TEST_F(Scene, ATransitionStartedByATagInThePageStartsFromTheFrameItWasStartedIn) {
  start(800, 600);
  setSettingVar(58, 255);  // the whole page shows in its first frame
  run("@BG BG1,0\n");
  frame();
  run("A[BG BG2,2]B\n");
  ASSERT_EQ(gTransition.type, 0);
  frame();
  EXPECT_EQ(gTransition.type, 2);
  EXPECT_EQ(gTransition.counter, 255);
  expectPixel(5, 5, bg1(5, 5, W, H));
  frame();
  EXPECT_EQ(gTransition.counter, 239);
  Rgba o = bg1(5, 5, W, H), n = bg2(5, 5);
  expectPixel(5, 5, {blend(o.b, n.b, 239), blend(o.g, n.g, 239), blend(o.r, n.r, 239), 255});
}

// A tag that starts a transition while another one runs (S3 = 2: the script does not wait for it):
// the frame the tag fires in shows the new scene without the old overlay, and that frame is the old
// screen of the new crossfade.
TEST_F(Scene, ATagReplacingARunningTransitionStartsFromTheFrameItFiredIn) {
  start(800, 600);
  setSettingVar(58, 255);  // the whole page shows in its first frame
  run("@BG BG1,0\n");
  frame();
  run("!S3=2\n@BG BG2,2\n");
  for (int k = 0; k < 3; ++k) frame();
  ASSERT_EQ(gTransition.type, 2);
  ASSERT_EQ(gTransition.counter, 207);
  run("A[BG BG1,1]B\n");
  frame();
  EXPECT_EQ(gTransition.type, 1);
  EXPECT_EQ(gTransition.counter, 255);
  expectPixel(5, 5, bg2(5, 5), 0);
  for (int counter : {223, 191, 159}) {
    frame();
    EXPECT_EQ(gTransition.counter, counter);
    Rgba o = bg2(5, 5), n = bg1(5, 5, W, H);
    expectPixel(5, 5, {blend(o.b, n.b, counter), blend(o.g, n.g, counter), blend(o.r, n.r, counter), 255});
  }
}

TEST_F(Scene, ShakeDefaultsAndDecay) {
  start(800, 600);
  run("@BG BG2,0\n");
  frame();
  run("@SHAKE 0,0,0\n");
  EXPECT_EQ(gShake.kind, 1);
  EXPECT_EQ(gShake.amplitude, 10);
  EXPECT_EQ(gShake.total, 8);
  std::vector<int> dx;
  int frames = 0;
  while (gEngine.movieState != 0 && frames < 100) {
    frame();
    dx.push_back(gShake.dx);
    ++frames;
    if (frames == 1) golden("shake");
  }
  EXPECT_EQ(frames, 24);
  EXPECT_EQ(dx[0], 10);   // R = 8: even, full amplitude
  EXPECT_EQ(dx[3], -8);   // R = 7: odd, negated, decayed
}

TEST_F(Scene, BarsOnlyWithTheirFlags) {
  start(800, 600);
  run("@BG S0F0,0\n");
  gScreen.offsetX = 20;
  gScreen.offsetY = 10;
  // The scene is drawn at the offset, so the right and bottom edges show it unless barred.
  gScreen.barFlags = 0;
  frame();
  expectPixel(790, 300, {0, 240, 0, 255});
  expectPixel(400, 595, {0, 240, 0, 255});
  gScreen.barFlags = 1;
  frame();
  expectPixel(790, 300, {0, 0, 0, 255});
  expectPixel(400, 595, {0, 240, 0, 255});
  gScreen.barFlags = 2;
  frame();
  expectPixel(790, 300, {0, 240, 0, 255});
  expectPixel(400, 595, {0, 0, 0, 255});
  gScreen = ScreenGeometry();
}

TEST_F(Scene, SlideRunsItsFramesAndCharactersReturnToStandard) {
  start(800, 600);
  run("@SPR 0,#CHAF\n");
  int before = platFrameCount();
  run("@IN_SPR 0,160,100,0\n");
  EXPECT_EQ(platFrameCount() - before, 10);
  EXPECT_EQ(sysVar(95), 255 * 256);
  EXPECT_EQ(sysVar(100), 0);
  EXPECT_EQ(gSpriteLayer.compositeTexture, -1);
  gEngine.skipMode = 1;
  before = platFrameCount();
  run("@IN_SPR 0,160,100,0\n");
  EXPECT_EQ(platFrameCount() - before, 2);
  gEngine.skipMode = 0;

  run("@CHAR 7,CHA,300,-20\n");
  EXPECT_EQ(gSpriteLayer.count, -1);
  EXPECT_EQ(gSpriteLayer.records[7].left, 300 - 80);
  EXPECT_EQ(gSpriteLayer.records[7].top, 600 - 320 - 20);
  frame();
  expectPixel(300, 600 - 320 - 20 + 50, {140, 180, 220, 255});
  run("@DEL_CHAR 255\n");
  EXPECT_EQ(gSpriteLayer.count, 0);
  EXPECT_EQ(gSpriteLayer.records[7].entries[0], -1);
}

TEST_F(Scene, ScrollEndsOnTheCutViewAndObjectsMoveByFrames) {
  start(800, 600);
  int before = platFrameCount();
  run("@SCROLL BIG,0,5\n");  // 600 pixels up at 32 a frame: 19 steps and the last one
  EXPECT_EQ(platFrameCount() - before, 20);
  frame();
  // Direction 0 ends with the picture's top at the top: BIG row 2y is bg1 row y.
  expectPixel(100, 100, bg1(100, 50, W, H));
  run("@SCROLL NONE,0,5\n@SCROLL BG1,0,5\n");  // missing, and not larger than the screen
  EXPECT_EQ(platFrameCount() - before, 21);

  run("@OBJ_SET 3,OBJ,100,100,0\n");
  before = platFrameCount();
  run("@OBJ_OUT 3,320,300,100,0\n");
  EXPECT_EQ(platFrameCount() - before, 20);
  EXPECT_EQ(sysVar(200 + 8 * 3 + 1), 300);
  EXPECT_EQ(sysVar(200 + 8 * 3 + 3), 0);  // faded out
  run("@OBJ_IN 3,160,0,100,0\n");
  EXPECT_EQ(sysVar(200 + 8 * 3 + 1), 300);  // in: from the given point back to where it was
  EXPECT_EQ(sysVar(200 + 8 * 3 + 3), 255);
}

TEST_F(Scene, RebuildAfterLostTexturesGivesTheSameFrame) {
  start(800, 600);
  run("@BG #ROOM,0\n@SPR 0,CHA,#CHAF\n@OVR S0008,0\n@OBJ_SET 0,OBJ,10,10,0\n");
  frame();
  golden("rebuild");
  rebuildScene(true);
  frame();
  golden("rebuild");
  // The probe and the background texture lost behind the composer's back: the probe draw fails,
  // the scene is rebuilt and this very frame shows it again (without the rebuild the background
  // would stay black).
  ASSERT_GE(probeTexture(), 0);
  platTextureFree(probeTexture());
  platTextureFree(gBackground.texture);
  frame();
  golden("rebuild");
  frame();
  golden("rebuild");
}

TEST_F(Scene, FreePlacementZoomAndOpacity) {
  start(800, 600);
  run("@BG S000,0\n@CHAR 0,CHA,200,0\n@CHAR 1,CHA,600,0\n@TRANS_SPR 0,128\n@ZOOM_SPR 1,50,0\n");
  frame();
  golden("characters");
  expectPixel(200, 400, {blend(140, 0, 128), blend(180, 0, 128), blend(220, 0, 128), 255});
  // Half size about the centre (600, 440): the body spans 80 x 160 around it.
  expectPixel(600, 440 - 70, {140, 180, 220, 255});
  expectPixel(600, 440 - 90, {0, 0, 0, 255});
  run("@POS_SPR 0,300,10,0\n");
  EXPECT_EQ(gSpriteLayer.records[0].left, 300 - 80);
  EXPECT_EQ(gSpriteLayer.records[0].top, 600 - 320 + 10);
}

// BRING's values are 256ths (k x 64 + 256): 0 is actual size, 2 one and a half times; BRING with no
// values brings characters 0 to 4 back to actual size.
TEST_F(Scene, BringZoomsCharactersFromActualSize) {
  start(800, 600);
  run("@BG S000,0\n@CHAR 0,CHA,200,0\n@CHAR 1,CHA,600,0\n@BRING FAST,0,2\n");
  EXPECT_EQ(gSpriteLayer.records[0].zoom, 100);
  EXPECT_EQ(gSpriteLayer.records[1].zoom, 150);
  frame();
  // Character 0 as placed: its body ends 10 pixels inside its 160 x 320 picture.
  expectPixel(200 - 80 + 12, 440, {140, 180, 220, 255});
  expectPixel(200 - 80 + 8, 440, {0, 0, 0, 255});
  // Character 1 drawn 240 x 480 about its centre (600, 440): the body reaches 15 pixels in.
  expectPixel(600 - 120 + 17, 440, {140, 180, 220, 255});
  expectPixel(600 - 120 + 13, 440, {0, 0, 0, 255});
  run("@BRING FAST\n");
  EXPECT_EQ(gSpriteLayer.records[1].zoom, 100);
}

// A texture lost under a drawn sprite part is looked up again and drawn in the same frame.
TEST_F(Scene, FailedPartDrawIsRetriedFromThePicture) {
  start(800, 600);
  run("@BG S000,0\n@SPR 0,#CHAF\n");
  SpriteRecord& r = gSpriteLayer.records[0];
  TextureSlot& face = gPartTextures.slots[r.entries[1]];
  platTextureFree(r.image[1].texture);
  int lost = r.image[1].texture;
  frame();
  EXPECT_EQ(platTextureSize(r.image[1].texture, nullptr, nullptr), 0);
  EXPECT_NE(r.image[1].texture, lost);
  EXPECT_EQ(face.life, kRetryKeepAlive);
  expectPixel(r.left + 60 + 5, r.top + 40 + 5, {0, 255, 255, 255});
  // A lost body is not made again, and suppresses its parts for the frame.
  gOptions.logScriptErrors = true;
  testing::internal::CaptureStderr();
  platTextureFree(r.image[0].texture);
  frame();
  std::string errors = testing::internal::GetCapturedStderr();
  gOptions.logScriptErrors = false;
  expectPixel(r.left + 60 + 5, r.top + 40 + 5, {0, 0, 0, 255});
  expectPixel(r.left + 80, r.top + 200, {0, 0, 0, 255});
  EXPECT_EQ(errors, "") << "the body is not retried";
}

TEST_F(Scene, RulePatternsFillTheirPictures) {
  start(800, 600);
  for (int pattern = 0; pattern <= 10; ++pattern) {
    makeRulePattern(pattern);
    const uint8_t* p = platPicturePixels(gTransition.rulePicture);
    ASSERT_NE(p, nullptr);
    if (pattern == 0) {
      EXPECT_EQ(p[(size_t)300 * 800], 300 * 255 / 600);
    }
    if (pattern == 1) {
      EXPECT_EQ(p[400], 400 * 255 / 800);
    }
    if (pattern == 8) {
      EXPECT_EQ(p[0], 0);
    }
    if (pattern == 10) {
      EXPECT_EQ(p[12345], 0);
    }
  }
}

// A freed picture or texture handle names nothing from then on: using it is harmless, and the
// next picture made does not get it, so an old handle never reads a new picture.
TEST_F(Scene, FreedHandlesNameNothingAndAreNotHandedOutAgain) {
  start(800, 600);
  int picture = platPictureCreate(4, 4), texture = platTextureFromPicture(picture);
  platPictureFree(picture);
  platTextureFree(texture);
  int picture2 = platPictureCreate(8, 8), texture2 = platTextureFromPicture(picture2);
  EXPECT_NE(picture2, picture);
  EXPECT_NE(texture2, texture);
  int w = 0, h = 0;
  EXPECT_EQ(platPictureSize(picture, &w, &h), -1);
  EXPECT_EQ(platPicturePixels(picture), nullptr);
  EXPECT_EQ(platTextureFromPicture(picture), -1);
  EXPECT_EQ(platTextureShare(texture), -1);
  EXPECT_EQ(platTextureSize(texture, &w, &h), -1);
  EXPECT_NE(platDrawTexture(0, 0, texture, true), 0);
  platPictureFree(picture);
  platTextureFree(texture);
  EXPECT_EQ(platPictureSize(picture2, &w, &h), 0);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(platTextureSize(texture2, &w, &h), 0);
  platPictureFree(picture2);
  platTextureFree(texture2);
}

// "Same background as before" must not be answered by a handle that now names another
// picture: a title, a negative, a cache over its budget and a tone each make the next picture
// be decoded again while the old one was freed.
TEST_F(Scene, ABackgroundDecodedAgainIsShown) {
  struct Case {
    const char* name;
    const char* before;  // after "@BG BG1,0" was drawn
    bool toned;
  };
  const Case cases[] = {
      {"title (which flushes the picture cache)", "@TITLE T\n@BG BG2,0\n", false},
      {"negative without inversion", "!S26=2\n@BG BG2,0\n", false},
      {"cache over its budget", "!G64=1\n@OBJ_SET 0,HUGE1,0,0,0\n@OBJ_SET 1,HUGE2,0,0,0\n@OBJ_SET 2,HUGE3,0,0,0\n"
                                "@OBJ_DEL 255\n@BG BG2,0\n", false},
      {"tone", "!S15=$FFFFFF\n@BG BG1,0\n@SPR 0,CHA\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(800, 600);
    run("@BG BG1,0\n");
    frame();
    run(c.before);
    frame();
    auto toned = [](Rgba p) {
      int grey = (p.b + p.g + p.r) / 3, v = grey * 255 >> 8;
      return Rgba{v, v, v, 255};
    };
    for (int x : {5, 45, 399, 790}) {
      if (c.toned) expectPixel(x, 5, toned(bg1(x, 5, W, H)));
      else expectPixel(x, 5, bg2(x, 5));
    }
    if (c.toned) expectPixel(400, 400, toned({140, 180, 220, 255}));
    TearDown();
  }
}

// A character keeps its picture while other lookups age its cache slot out within one frame.
TEST_F(Scene, ACharacterKeepsItsPictureWhenItsCacheSlotIsReused) {
  start(800, 600);
  run("@BG S000,0\n@CHAR 0,CA,100,0\n");
  frame();
  run("@CHAR 1,CB,200,0\n@CHAR 2,CC,300,0\n@CHAR 3,CD,400,0\n@CHAR 4,CE,500,0\n");
  frame();
  for (int k = 0; k < 5; ++k) expectPixel(100 + 100 * k, 580, kSolid[k]);
}

// A cleared sprite layer leaves nothing behind for the next placement to draw.
TEST_F(Scene, ClearedSpritesLeaveNoGhost) {
  for (const char* clear : {"@CLRS 0\n", "@BG S000,0\n"}) {
    SCOPED_TRACE(clear);
    start(800, 600);
    run("@BG S000,0\n@SPR 0,CA,CB\n");
    frame();
    expectPixel(250, 580, kSolid[0]);
    run(std::string(clear) + "@CHAR 5,CC,700,0\n");
    frame();
    expectPixel(250, 580, {0, 0, 0, 255});
    expectPixel(550, 580, {0, 0, 0, 255});
    expectPixel(700, 580, kSolid[2]);
    TearDown();
  }
}

// Two sets share a part picture at different offsets: each slot draws it at its own set's.
TEST_F(Scene, ASharedPartLiesWhereEachSetPutsIt) {
  start(800, 600);
  gSets.spriteSets = {"#S1", "CHA", "FACE,20,20", "#S2", "CHA", "FACE,50,100", "#END"};
  run("@BG S000,0\n@SPR 0,#S1,#S2\n");
  frame();
  const Rgba body{140, 180, 220, 255}, cyan{0, 255, 255, 255};
  int top = 600 - 320;
  for (int slot = 0; slot < 2; ++slot) {
    int left = (slot == 0 ? 250 : 550) - 80;
    expectPixel(left + 25, top + 25, slot == 0 ? cyan : body);
    expectPixel(left + 55, top + 125, slot == 0 ? body : cyan);
  }
}

// Blinds: strip j of k keeps min(size, size - step + j) pixels of the old screen from its
// left (top) edge; right to left and bottom to top mirror both the kept part and the order.
TEST_F(Scene, BlindsSweepTheirOwnWay) {
  for (int type : {11, 12, 13, 14}) {
    SCOPED_TRACE(type);
    start(800, 600);
    run("@BG BG1,0\n");
    frame();
    run("@BG BG2," + std::to_string(type) + "\n");
    for (int k = 0; k < 20; ++k) frame();
    ASSERT_EQ(gTransition.type, type);
    int step = gTransition.counter;
    bool columns = type == 11 || type == 13, reversed = type == 13 || type == 14;
    int size = columns ? 32 : 24, strips = (columns ? W : H) / size;
    for (int p = 0; p < (columns ? W : H); ++p) {
      int j = p / size, within = p % size;
      int keep = std::min(size, size - step + (reversed ? strips - 1 - j : j));
      bool old = keep > 0 && (reversed ? within >= size - keep : within < keep);
      int x = columns ? p : 5, y = columns ? 77 : p;
      Rgba want = old ? bg1(x, y, W, H) : bg2(x, y);
      Rgba got = at(x, y);
      ASSERT_TRUE(std::abs(got.b - want.b) <= 1 && std::abs(got.g - want.g) <= 1 && std::abs(got.r - want.r) <= 1)
          << (columns ? "x " : "y ") << p << (old ? " shows the new screen" : " shows the old screen");
    }
    TearDown();
  }
}

TEST_F(Scene, HardRuleFadeTenMakesUpForSkippedFramesAndEffectFourGivesItsFrameWhileSkipping) {
  start(800, 600);
  run("@MASK RULE\n@BG BG1,0\n");
  frame();
  run("@BG BG2,10\n");
  frame();
  ASSERT_EQ(gTransition.counter, 251);
  gEngine.framesBehind = 2;
  frame();
  EXPECT_EQ(gTransition.counter, 251 - 4 * 3 - 4 * 2);
  EXPECT_EQ(gEngine.framesBehind, 0);
  cutTransitionShort();
  gEngine.skipMode = 1;
  gEngine.scriptRepeat = gEngine.scriptYield = 0;
  startTransition(4);
  EXPECT_EQ(gEngine.scriptYield, 1);
  EXPECT_EQ(gEngine.scriptRepeat, 0);
  gEngine.skipMode = 0;
}

TEST_F(Scene, AMissingPartOrBaseOfABackgroundSetIsReportedOnce) {
  start(800, 600);
  gSets.backgroundSets.insert(gSets.backgroundSets.end() - 1, {"#NOBASE", "MISSING"});
  for (const char* name : {"#BROKEN", "#NOBASE"}) {
    SCOPED_TRACE(name);
    gOptions.logScriptErrors = true;
    testing::internal::CaptureStderr();
    run(std::string("@BG ") + name + ",0\n");
    std::string errors = testing::internal::GetCapturedStderr();
    gOptions.logScriptErrors = false;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  }
}

// Rebuilding the scene after the textures were lost brings back the face beside the message,
// and freely placed characters with their opacity and zoom.
TEST_F(Scene, RebuildBringsBackTheFaceAndTheCharacters) {
  start(800, 600);
  run("@BG S000,0\n@CHAR 0,CHA,200,0\n@CHAR 1,CHA,600,0\n@TRANS_SPR 0,128\n@ZOOM_SPR 1,50,0\n");
  frame();
  golden("characters");
  rebuildScene(true);
  frame();
  golden("characters");
  expectPixel(200, 400, {blend(140, 0, 128), blend(180, 0, 128), blend(220, 0, 128), 255});
  run("@FACE FACE\n");
  ASSERT_TRUE(gWindow.faceShown);
  platTextureFree(gWindow.faceTexture);
  rebuildScene(true);
  EXPECT_TRUE(gWindow.faceShown);
  int w = 0, h = 0;
  EXPECT_EQ(platTextureSize(gWindow.faceTexture, &w, &h), 0);
  EXPECT_EQ(w, 40);
}

}  // namespace
