// Who opens the save screen and makes quick saves and loads: the window buttons' quick actions,
// a press while the screen is open, and the LOAD command; a load made by input is finished by
// the input step, a load made by LOAD at once.
#include "core/input.h"
#include "script/saved_position.h"
#include "system/save_slots_fixture.h"

namespace {

struct SaveCallers : SlotFixture {
  // A story whose first command changes V1, then LOAD 1.
  void loadStory() {
    writeStartArchive(game.path, "!V1=V1+1\n@LOAD 1\n@END\n");
    openArchives();
    gArchives.pictureExists[0] = true;
    gArchives.pictureFolders[0] = "zl_pg\\";
    ASSERT_EQ(openScript("_start", 0), 0);
  }
};

}  // namespace

TEST_F(SaveCallers, QuickActionsFiveAndSixSaveAndLoad) {
  gVars.V[1] = 4;
  runQuickAction(5);
  EXPECT_EQ(markerOf(81), 4);
  EXPECT_EQ(lastPanelKind(), 6);
  EXPECT_EQ(lastPanelMessage(), sj("Ｑセーブしました"));
  gVars.V[1] = 9;
  runQuickAction(6);
  EXPECT_EQ(gVars.V[1], 4);
  ASSERT_TRUE(gPendingLoad.pending);
  inputStep();  // the input step hands the position back to the interpreter
  EXPECT_FALSE(gPendingLoad.pending);
  EXPECT_EQ(gEngine.gameMode, 1);
  EXPECT_EQ(gSlots[0].name, "_START");
}

TEST_F(SaveCallers, WindowButtonsOpenTheViewsAndARightPressClosesThem) {
  struct Case { int action; int view; };
  for (Case c : {Case{7, 1}, Case{8, 0}}) {
    runQuickAction(c.action);
    ASSERT_EQ(gEngine.systemScreen, 5);
    EXPECT_EQ(gSaveScreen.view, c.view);
    EXPECT_TRUE(gSaveScreen.quickSaveLock);  // the window menu disables "セーブ" while it is open
    onPress(2);
    EXPECT_EQ(gEngine.systemScreen, 0);
    inputStep();
    EXPECT_FALSE(gSaveScreen.quickSaveLock);
  }
  // S0 = 1 forbids the save view.
  setSysVar(kSysSaveControl, 1);
  runQuickAction(7);
  EXPECT_EQ(gEngine.systemScreen, 0);
}

TEST_F(SaveCallers, LoadGoesOnAtTheSavedPlaceAndLoadZeroOpensTheLoadView) {
  loadStory();
  publishScriptPosition();
  ASSERT_EQ(saveGame(1), 0);  // at the first command, V1 = 0
  stepScript();
  ASSERT_EQ(gVars.V[1], 1);
  stepScript();  // LOAD 1
  EXPECT_EQ(gVars.V[1], 0);
  EXPECT_EQ(gSlots[0].savedPosition, 0u);
  EXPECT_FALSE(gPendingLoad.pending);
  EXPECT_EQ(gEngine.movieState, 2);  // the load's crossfade holds the script
  cutTransitionShort();
  gEngine.movieState = 0;
  stepScript();
  EXPECT_EQ(gVars.V[1], 1);

  writeStartArchive(game.path, "@LOAD 0\n@END\n");
  openArchives();
  ASSERT_EQ(openScript("_start", 0), 0);
  stepScript();
  EXPECT_EQ(gEngine.systemScreen, 5);
  EXPECT_EQ(gSaveScreen.view, 0);
}
