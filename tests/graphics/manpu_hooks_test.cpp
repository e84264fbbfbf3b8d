// Where the rest of the engine starts and holds manpu: the MANP tag of a message, a sprite's
// "@" name, the script commands, the frame driver and the composer.
#include "graphics/objects.h"
#include "text/text_fixture.h"

namespace {

using ManpuTag = TextFixture;

// The page waits at the tag while the manpu it starts holds the script.
TEST_F(ManpuTag, ThePageWaitsWhileTheManpuHoldsTheScript) {
  setManpuDefinitions({":A", "TYPE:DEVOTE", "W5,H"});
  addMessageLine("[MANP A,0]B");
  int frames = 0;
  while (!gPage.items[0].done && frames < 100) {
    pageFrame(255);
    stepManpus();
    ++frames;
  }
  EXPECT_EQ(gManpus[0].state, 2);
  EXPECT_GE(frames, 5);
  clearObjects();
  setManpuDefinitions({});
}

}  // namespace

#include "core/frame_driver.h"
#include "graphics/manpu_internal.h"
#include "manpu_fixture.h"
#include "support/script_fixture.h"
#include "text/scene_rebuild.h"

namespace {

struct ManpuHooks : ManpuFixture {
  void SetUp() override {
    ManpuFixture::SetUp();
    setManpuDefinitions({":A", "GRA_C:M,2", "P1,W3,P2,W3,H", ":B", "GRA_C:N,2", "P2,~", ":HOLD", "TYPE:DEVOTE",
                         "P1,W3,H"});
  }
  // Runs script lines to their end.
  void run(const std::string& source) {
    ASSERT_TRUE(loadSource(0, "T", "=\n" + source + "!V9999=1\n"));
    gVars.V[9999] = 0;
    for (int k = 0; k < 1000 && gVars.V[9999] == 0 && gEngine.gameMode == 1; ++k) {
      gEngine.waitState = 0;
      gEngine.scriptYield = 0;
      stepScript();
    }
  }
};

TEST_F(ManpuHooks, ASpriteNameWithAnAtSignAttachesAndAnEmptyOneDetaches) {
  setSpriteSlot(0, "CHA@A");
  setSpriteSlot(1, "CHA");
  showSprites(-1);
  EXPECT_EQ(gManpus[0].name, "A");
  EXPECT_EQ(gManpus[0].anchorX, gSpriteLayer.records[0].centreX);
  EXPECT_EQ(gManpus[1].state, 0);
  setSpriteSlot(0, "-");
  setSpriteSlot(1, "CHA@B");
  showSprites(-1);
  EXPECT_EQ(gManpus[0].name, "A");  // kept
  EXPECT_EQ(gManpus[1].name, "B");
  setSpriteSlot(0, "");
  setSpriteSlot(1, "CHA");
  showSprites(-1);
  EXPECT_EQ(gManpus[0].state, 0);  // an empty slot detaches
  EXPECT_EQ(gManpus[1].state, 0);  // a name without one detaches
  // While a save is restored only detaching is done.
  gRestoringSave = true;
  setSpriteSlot(0, "CHA@A");
  showSprites(-1);
  gRestoringSave = false;
  EXPECT_EQ(gManpus[0].state, 0);
  // Clearing the sprites stops the manpu of the slots they showed.
  setSpriteSlot(0, "CHA@A");
  setSpriteSlot(1, "CHA@B");
  showSprites(-1);
  ASSERT_EQ(gManpus[1].state, 1);
  clearSprites(-1);
  EXPECT_EQ(gManpus[0].state, 0);
  EXPECT_EQ(gManpus[1].state, 0);
}

TEST_F(ManpuHooks, ScriptCommandsStartTheirSlot) {
  run("@MANPU A,2\n@OBJECT B,4\n@MANPU B,5\n");
  EXPECT_EQ(gManpus[2].name, "A");
  EXPECT_EQ(gManpus[4].name, "B");
  // A manpu that holds the script makes the command yield, and the interpreter waits.
  run("@MANPU HOLD,0\n!V1=1\n");
  EXPECT_EQ(gEngine.objectScriptState, 1);
  EXPECT_EQ(gVars.V[1], 0);
  clearObjects();
  // SYNC kind 4 starts it when its time comes.
  run("@SYNC 1,M,B,3\n");
  EXPECT_EQ(gManpus[3].state, 0);
  for (int k = 0; k < 10 && gManpus[3].state == 0; ++k) {
    platPresent();
    runSyncEvents();
  }
  EXPECT_EQ(gManpus[3].name, "B");
}

// The frame driver runs the machine in game modes 1, 2 and 4 only; the composer draws both
// layers; going back to script mode stops every slot.
TEST_F(ManpuHooks, TheFrameDriverStepsAndTheComposerDraws) {
  struct Case {
    int mode;
    bool steps;
  } cases[] = {{1, true}, {2, true}, {4, true}, {5, false}, {7, false}, {9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    clearObjects();
    startManpu("A", 0, false);
    gEngine.gameMode = c.mode;
    gEngine.waitState = 6;  // the script itself stays put
    runFrame();
    EXPECT_EQ(gManpus[0].frame, c.steps ? 1 : 0);
  }
  gEngine.gameMode = 1;
  setManpuDefinitions({":A", "TYPE:ABS", "GRA:M1", "X30,Y30,P1,H", ":B", "TYPE:ABS,BACK", "GRA:N1", "X60,Y30,P1,H"});
  clearObjects();
  startManpu("A", 0, false);
  startManpu("B", 1, false);
  runFrame();
  runFrame();
  auto pixel = [](int x, int y) { return platPicturePixels(platBackBuffer()) + ((size_t)y * 800 + x) * 4; };
  EXPECT_EQ(pixel(30, 30)[2], 80);  // M1 is red 80
  EXPECT_EQ(pixel(60, 30)[0], 80);  // N1 is blue 80
  resetToScriptMode();
  for (const ManpuSlot& m : gManpus) EXPECT_EQ(m.state, 0);
}

// A texture loss: the scene rebuilt makes the manpu frames' textures again from their pictures.
TEST_F(ManpuHooks, TheSceneRebuiltRemakesTheFramesTextures) {
  startManpu("A", 0, false);
  int before = gManpus[0].frames[0].texture;
  rebuildScene(false);
  EXPECT_NE(gManpus[0].frames[0].texture, before);
  EXPECT_GE(gManpus[0].frames[0].texture, 0);
}

}  // namespace

namespace {

// Idle frames: a manpu that only waits or loops changes nothing the frame shows.
TEST_F(ManpuHooks, TheChangeCountGrowsOnlyWithWhatIsDrawn) {
  setManpuDefinitions({":IDLE", "GRA:M1", "P1,[0,?1+1,~,]", ":MOVING", "GRA:M1", "P1,[0,X+1,]"});
  startManpu("IDLE", 0, false);
  for (int k = 0; k < 5; ++k) stepManpus();
  uint32_t before = manpuChangeCount();
  for (int k = 0; k < 10; ++k) stepManpus();
  EXPECT_EQ(manpuChangeCount(), before);
  startManpu("MOVING", 1, false);
  before = manpuChangeCount();
  stepManpus();
  stepManpus();
  stepManpus();
  EXPECT_GT(manpuChangeCount(), before + 1);
}

}  // namespace

#include "sound/channels.h"
#include "sound/sound_rig.h"

namespace {

using ManpuSound = SoundRig;

// S plays sound n of the SE list; 0 and a number past the list play nothing.
TEST_F(ManpuSound, SPlaysAnEffectOfItsList) {
  soundUp();
  setManpuDefinitions({":A", "SE:NOPE,HIT", "S0,S3,S9,~,S2,~"});
  startManpu("A", 0, false);
  stepManpus();
  EXPECT_FALSE(sePlaying());
  stepManpus();
  EXPECT_TRUE(sePlaying());
  stopSe();
  clearObjects();
  setManpuDefinitions({});
}

}  // namespace
