// A scene replayed from the scene viewer: S1 = 2 and "回想終了" in the menu while it plays, and its
// end (END at call depth 1, EXIT_KAISO) back in the same viewer and set, at the return point.
#include "core/window_menu.h"
#include "extras/viewer_fixture.h"

namespace {

struct RecollectionTest : ViewerFixture {
  void SetUp() override {
    ViewerFixture::SetUp();
    writeGame();
    buildWindowMenu(true);
    ASSERT_EQ(jumpToScript("TITLE", false), 0);
    gEngine.gameMode = 1;
  }
  // Steps the script until the game mode leaves 1 (at most limit records).
  void runWhileScript(int limit = 100) {
    for (int k = 0; k < limit && gEngine.gameMode == 1 && gVars.V[9999] == 0; ++k) {
      // Transitions advance only as frames are drawn; here they are clicked through.
      if (gEngine.movieState != 0) {
        cutTransitionShort();
        gEngine.movieState = 0;
      }
      gEngine.waitState = 0;
      stepScript();
    }
  }
  void pressAt(int x, int y, int bits = 1) {
    gEngine.mouseX = x;
    gEngine.mouseY = y;
    viewerHover();
    pressViewer(bits);
  }
};

}  // namespace

TEST_F(RecollectionTest, ASceneReplaysAndEndsBackInTheViewerAtTheReturnPoint) {
  struct Case { int slot, x; const char* script; int v2, v3; } cases[] = {
      {2, 190, "SCENE_B", 7, 0},  // "SCENE_B.PART2": from the label, ends by END at depth 1
      {1, 70, "SCENE_A", 0, 1},   // ends by EXIT_KAISO
  };
  setFlagE(100, true);
  setFlagE(101, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    gVars.V[2] = gVars.V[3] = gVars.V[4] = 0;
    if (!gViewer.open) runWhileScript();
    ASSERT_TRUE(gViewer.open);
    ASSERT_EQ(gViewer.number, 2);
    const unsigned returnAt = gViewerReturn.position;
    EXPECT_EQ(gViewerReturn.script, "TITLE");
    EXPECT_EQ(menuItem(MenuText::EndRecollection), -1);
    pressAt(c.x, 77);
    EXPECT_FALSE(gViewer.open);
    EXPECT_EQ(sysVar(kSysPlayMode), 2);
    EXPECT_EQ(gScript.callDepth, 1);
    EXPECT_EQ(gSlots[0].name, c.script);
    EXPECT_GE(menuItem(MenuText::EndRecollection), 0);
    EXPECT_TRUE(viewerRecollection());
    EXPECT_EQ(gBackground.name, "S000");
    runWhileScript();
    EXPECT_EQ(gVars.V[2], c.v2);
    EXPECT_EQ(gVars.V[3], c.v3);
    if (c.v2) {
      EXPECT_EQ(gVars.V[4], 2) << "S1 while the scene plays";
    }
    // Back in viewer 2, its set, with TITLE at the point after the VIEWER that opened it.
    EXPECT_TRUE(gViewer.open);
    EXPECT_EQ(gViewer.number, 2);
    EXPECT_EQ(gEngine.gameMode, 5);
    EXPECT_EQ(sysVar(kSysPlayMode), 0);
    EXPECT_EQ(gScript.callDepth, 0);
    EXPECT_EQ(gSlots[0].name, "TITLE");
    EXPECT_EQ(gSlots[0].savedPosition, returnAt);
    EXPECT_EQ(menuItem(MenuText::EndRecollection), -1);
    EXPECT_FALSE(viewerRecollection());
  }
  // Closing the viewer goes on after the VIEWER command, once.
  EXPECT_EQ(gVars.V[1], 0);
  pressAt(10, 300, 2);
  EXPECT_EQ(gEngine.gameMode, 1);
  runWhileScript();
  EXPECT_EQ(gVars.V[1], 1);
  EXPECT_TRUE(gViewer.open);
  pressAt(10, 300, 2);
  runWhileScript();
  EXPECT_EQ(gVars.V[9999], 1);
}

TEST_F(RecollectionTest, AJumpInsideTheSceneEndsIt) {
  scripts.push_back({"SCENE_J", "!V5=1\n@JMP ELSEWHERE\n!V5=2\n@END\n"});
  view[view.size() - 0 - 1] = "}";
  std::vector<std::string>& l = view;
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == "2:101,SCENE_B.PART2,SECOND SCENE,THM_B") l[i] = "2:101,SCENE_J,JUMPS,THM_B";
  writeGame();
  ASSERT_EQ(jumpToScript("TITLE", false), 0);
  setFlagE(101, true);
  runWhileScript();
  ASSERT_TRUE(gViewer.open);
  pressAt(190, 77);
  runWhileScript();
  EXPECT_EQ(gVars.V[5], 1);
  EXPECT_TRUE(gViewer.open);
  EXPECT_EQ(gSlots[0].name, "TITLE");
}
