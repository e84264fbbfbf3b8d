// The focus on the screens that list their controls from their hit tests: the music room, the
// gallery page, the selection tree and scene replay. Each lists its live controls in reading
// order, and the keys alone (Tab to a control, Enter) press one as the mouse would.
#include <gtest/gtest.h>

#include "core/focus.h"
#include "core/input.h"
#include "extras/selection_tree_fixture.h"
#include "extras/viewer_fixture.h"
#include "system/backlog_fixture.h"
#include "system/page_snapshots.h"
#include "system/panels.h"

namespace {

FocusRect box(int x1, int y1, int x2, int y2) { return {x1, y1, x2, y2}; }

// Tab until the focus is on the control; false when a whole round does not reach it.
bool tabTo(const FocusRect& control) {
  const size_t n = focusTargets().size();
  for (size_t k = 0; k <= n; ++k) {
    focusKeyDown(KEY_TAB);
    FocusRect at;
    if (focusedRect(&at) && at == control) return true;
  }
  return false;
}

struct FocusViewer : ViewerFixture {
  void SetUp() override {
    ViewerFixture::SetUp();
    resetFocus();
    writeGame();
  }
  void TearDown() override {
    resetFocus();
    ViewerFixture::TearDown();
  }
  // Opens viewer n with its opening transition cut short (a press during it only cuts it).
  bool openSettled(int n) {
    if (!open(n)) return false;
    cutTransitionShort();
    gEngine.movieState = 0;
    return true;
  }
};

struct FocusTree : TreeFixture {
  void SetUp() override {
    TreeFixture::SetUp();
    resetFocus();
    openTitle();
  }
  void TearDown() override {
    resetFocus();
    TreeFixture::TearDown();
  }
};

struct FocusReplay : BacklogFixture {
  void SetUp() override {
    BacklogFixture::SetUp();
    resetFocus();
    clearPageSnapshots();
    gEngine.gameMode = 1;
    for (int k = 0; k < 3; ++k) {
      notePageStart(true);
      entry("page " + std::to_string(k));
    }
  }
  void TearDown() override {
    resetFocus();
    clearPageSnapshots();
    BacklogFixture::TearDown();
  }
};

}  // namespace

TEST_F(FocusViewer, TheMusicRoomListsItsSlotsThenItsButtonsAndEnterOnPlayStartsTheFirstTrack) {
  ASSERT_TRUE(openSettled(4));
  ASSERT_EQ(gViewer.currentTrack, 0);
  // The viewer tabs of the shared settings, the three slots (100 x 30 from (20, 40), 40 apart),
  // the shared track buttons, then the music room's row from the left: PLAY, PAUSE, STOP, PREV,
  // NEXT, EXIT.
  const FocusRects expected = {box(0, 0, 40, 20), box(40, 0, 80, 20), box(560, 0, 600, 20),
                               box(20, 40, 120, 70),    box(20, 80, 120, 110),  box(20, 120, 120, 150),
                               box(500, 400, 530, 420), box(540, 400, 570, 420),
                               box(400, 440, 440, 470), box(440, 440, 480, 470), box(480, 440, 520, 470),
                               box(520, 440, 560, 470), box(560, 440, 600, 470), box(600, 440, 640, 470)};
  EXPECT_EQ(focusTargets(), expected);
  ASSERT_TRUE(tabTo(box(400, 440, 440, 470)));
  EXPECT_TRUE(focusKeyDown(KEY_RETURN));
  EXPECT_EQ(gViewer.currentTrack, 1) << "PLAY with nothing playing plays the first track";
  ASSERT_TRUE(tabTo(box(560, 440, 600, 470)));  // NEXT
  focusKeyDown(KEY_RETURN);
  EXPECT_EQ(gViewer.currentTrack, 2);
  EXPECT_TRUE(gViewer.open);
}

TEST_F(FocusViewer, TheGalleryPageListsOnlyItsOpenSlotsAndTheDisplayTakesAnyPress) {
  reportPictureSeen("CG_A1");
  reportPictureSeen("CG_C2");
  ASSERT_TRUE(openSettled(1));
  const FocusRects targets = focusTargets();
  ASSERT_FALSE(targets.empty());
  // Every target is a control the mouse's hit test finds at the target's middle, and each open
  // slot of the page is among them.
  int slots = 0;
  for (const FocusRect& r : targets) {
    EXPECT_NE(viewerHitTest((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2), 0);
    if (viewerHitTest((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2) <= kViewerSlots) ++slots;
  }
  int open = 0;
  for (int k = 1; k <= kViewerSlots; ++k) {
    int state = gViewer.def.sets[gViewer.set].entries[k].state;
    if (state == 2 || state == 3) ++open;
  }
  EXPECT_GT(open, 0);
  EXPECT_EQ(slots, open);
  EXPECT_EQ(targets, readingOrder(targets));
  // Enter on the first open slot opens its gallery display, which lists nothing (any press goes on).
  FocusRect slot;
  for (const FocusRect& r : targets)
    if (viewerHitTest((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2) <= kViewerSlots) {
      slot = r;
      break;
    }
  ASSERT_TRUE(tabTo(slot));
  focusKeyDown(KEY_RETURN);
  EXPECT_TRUE(gViewer.display.on);
  EXPECT_TRUE(focusTargets().empty());
}

TEST_F(FocusTree, TheLevelListsItsShownNodesAndTheExitAndEnterOnANodeOpensTheNextLevel) {
  ASSERT_EQ(gTree.level, 0);
  // Chapters 1 and 2 (chapter 3 is not shown yet), then the exit.
  const FocusRects level0 = focusTargets();
  ASSERT_EQ(level0.size(), 3u);
  EXPECT_EQ(level0[0].x1, 40);
  EXPECT_EQ(level0[0].y1, 40);
  EXPECT_EQ(level0[1].y1, 140);
  EXPECT_EQ(level0[2], box(560, 420, 620, 470));
  ASSERT_TRUE(tabTo(level0[1]));
  EXPECT_TRUE(focusKeyDown(KEY_RETURN));
  settle();
  EXPECT_EQ(gTree.level, 1);
  EXPECT_EQ(gTree.chapter, 1);
  // Chapter 2's first page: one group, the exit, the two arrows and the three page buttons.
  const FocusRects level1 = focusTargets();
  EXPECT_EQ(level1.size(), 1u + 1u + 2u + 3u);
  for (const FocusRect& r : level1) EXPECT_NE(r, FocusRect()) << "no empty control";
  // Enter on the exit goes up a level.
  ASSERT_TRUE(tabTo(box(560, 420, 620, 470)));
  focusKeyDown(KEY_RETURN);
  settle();
  EXPECT_EQ(gTree.level, 0);
}

TEST_F(FocusReplay, TheGoingBackButtonIsListedWhileItCanGoBackAndEnterOnItAsksForThePage) {
  ASSERT_EQ(replayOpen(), 0);
  replayStep(1);  // to the page before the newest
  // The default button: 264 x 44 at the top right, 16 pixels in.
  const FocusRects expected = {box(640 - 16 - 264, 16, 640 - 16, 60)};
  ASSERT_EQ(focusTargets(), expected);
  ASSERT_TRUE(tabTo(expected[0]));
  EXPECT_FALSE(pageReturnRequested());
  EXPECT_TRUE(focusKeyDown(KEY_RETURN));
  EXPECT_TRUE(pageReturnRequested());
}

TEST_F(FocusReplay, AGreyedGoingBackButtonIsNotListed) {
  clearPageSnapshots();
  ASSERT_EQ(replayOpen(), 0);
  EXPECT_TRUE(focusTargets().empty());
}

TEST_F(FocusReplay, TheNameEntryListsItsOkForThePadAndLeavesTheKeysToItsField) {
  resetPanel();
  openNameEntry("", 1);
  ASSERT_EQ(gEngine.panelKind, 1);
  // The OK button stands at the no position; A presses it through the same press as a click.
  const FocusRects expected = {box(gPanel.noX, gPanel.noY, gPanel.noX + gPanel.noWidth, gPanel.noY + gPanel.noHeight)};
  EXPECT_EQ(focusTargets(), expected);
  EXPECT_FALSE(focusKeyDown(KEY_TAB)) << "Tab stays the field's";
  closePanel();
  resetPanel();
}
