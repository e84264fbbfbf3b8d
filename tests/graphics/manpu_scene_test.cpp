// Manpu in the composed scene, against golden frames (each looked at): the anchors on sprites,
// a sprite that slides away from its manpu, layer 0 behind the sprites and layer 1 in front,
// sub-pictures with the background jitter, and a save's names bringing back the same frame.
#include "base/set_definitions.h"
#include "core/frame_draw.h"
#include "core/frame_driver.h"
#include "manpu_fixture.h"
#include "support/golden.h"
#include "support/script_fixture.h"

namespace {

struct ManpuScene : ManpuFixture {
  void SetUp() override {
    ManpuFixture::SetUp();
    gSets.spriteSets = {"#CHF", "CHA", "PARTF,60,40", "#END"};
    setManpuDefinitions({
        ":CEN", "GRA:DROP", "M2000,P1,H",
        ":TOPM", "TYPE:TOP", "GRA:DROP", "Y-14,M1500,P1,H",
        ":FACEM", "TYPE:FACE", "GRA:STAR", "M2000,P1,H",
        ":ABSM", "TYPE:ABS", "GRA:DROP", "X40,Y40,M2000,P1,H",
        ":FRONT", "GRA:QUAD", "X-80,Y-60,M2000,P1,H",
        ":BEHIND", "TYPE:BACK", "GRA:QUAD", "X-80,Y60,M2000,P1,H",
        ":RING", "GRA:STAR,DROP", "Q1",
        "#0,1,70,0,255,1000,0", "#1,1,57,41,255,1500,16", "#2,1,22,67,255,2000,32", "#3,1,-22,67,200,1500,48",
        "#4,1,-57,41,160,1000,64", "#5,1,-70,0,255,1000,0", "#6,1,-57,-41,255,1500,16", "#7,1,-22,-67,255,2000,32",
        "#8,2,22,-67,255,1000,0", "#9,2,57,-41,255,1500,200",
        "RY40,M3000,P2,~",
        ":PLAIN", "TYPE:ABS", "GRA:DROP", "X300,Y420,M2000,P1,H",
        ":FRAMES", "TYPE:ABS", "GRA:QUAD,SHEET", "X200,Y150,P1,~",
        ":ONFRAMES", "TYPE:CONT,ABS", "X520,Y150,M3000,P2,H",
    });
  }
  void TearDown() override {
    gSets = SetDefinitions();
    ManpuFixture::TearDown();
  }
  void run(const std::string& source) {
    ASSERT_TRUE(loadSource(0, "T", "=\n" + source + "!V9999=1\n"));
    gVars.V[9999] = 0;
    for (int k = 0; k < 1000 && gVars.V[9999] == 0 && gEngine.gameMode == 1; ++k) {
      gEngine.waitState = 0;
      stepScript();
    }
  }
  // A frame as the driver makes it: the machine's step, then the composed picture.
  void frame() {
    stepManpus();
    composeFrame();
    platPresent();
  }
  void golden(const std::string& name) { EXPECT_EQ(compareGolden(name, platBackBuffer()), "") << name; }
};

TEST_F(ManpuScene, EachAnchorOnItsSprite) {
  run("@BG BGM,0\n@SPR 0,#CHF@CEN,#CHF@TOPM,#CHF@FACEM,CHA@ABSM\n");
  frame();
  golden("manpu_anchors");
  for (int s = 0; s < 4; ++s) EXPECT_EQ(gManpus[s].state, 1) << s;
}

TEST_F(ManpuScene, ASpriteThatSlidesAwayLeavesItsManpu) {
  run("@BG BGM,0\n@SPR 0,CHA@CEN\n");
  frame();
  slideSprite(2, 0, 160, 200, 0);
  frame();
  golden("manpu_slide");
}

TEST_F(ManpuScene, LayerZeroBehindTheSpritesLayerOneInFront) {
  run("@BG BGM,0\n@SPR 0,CHA\n@MANPU FRONT,0\n");
  startManpu("BEHIND", 1, false);  // slot 1 shows no sprite: anchored at (0, 0)
  // Put the one behind on the same sprite: its anchor is the sprite's centre too.
  gManpus[1].anchorX = gManpus[0].anchorX;
  gManpus[1].anchorY = gManpus[0].anchorY;
  frame();
  golden("manpu_layers");
  EXPECT_EQ(gManpus[0].layer, 1);
  EXPECT_EQ(gManpus[1].layer, 0);
}

TEST_F(ManpuScene, SubPicturesAndTheBackgroundJitter) {
  platSeedRandom(1);
  run("@BG BGM,0\n@SPR 0,CHA@RING\n");
  frame();
  frame();
  golden("manpu_ring");
  EXPECT_EQ(gShake.kind, 4);
}

// The names a save keeps bring back the frame: a plain manpu, and a CONT one running on the frames
// of the one before it.
TEST_F(ManpuScene, ASavesNamesBringBackTheSameFrames) {
  run("@BG BGM,0\n");
  startManpu("PLAIN", 0, false);
  startManpu("FRAMES", 1, false);
  frame();
  startManpu("ONFRAMES", 1, false);
  frame();
  frame();
  golden("manpu_save");
  int w = 0, h = 0;
  platPictureSize(platBackBuffer(), &w, &h);
  std::vector<uint8_t> before(platPicturePixels(platBackBuffer()), platPicturePixels(platBackBuffer()) + w * h * 4);
  std::string last[5], frames[5];
  for (int s = 0; s < 5; ++s) manpuSaveNames(s, &last[s], &frames[s]);
  EXPECT_EQ(last[1], "ONFRAMES");
  EXPECT_EQ(frames[1], "FRAMES");
  clearObjects();
  frame();
  restoreManpus(last, frames);
  frame();
  frame();
  std::vector<uint8_t> after(platPicturePixels(platBackBuffer()), platPicturePixels(platBackBuffer()) + w * h * 4);
  EXPECT_TRUE(before == after);
}

}  // namespace
