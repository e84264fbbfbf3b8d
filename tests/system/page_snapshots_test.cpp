// The pages kept for going back: the zero-run packing of their images, the limit of pages, what
// is kept and when it is let go, and the live engine values a kept image leaves alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/config.h"
#include "base/engine_state.h"
#include "base/system_vars.h"
#include "base/variables.h"
#include "platform/platform.h"
#include "system/backlog.h"
#include "system/page_snapshots.h"
#include "system/save_data.h"

namespace {

struct KeptPages : ::testing::Test {
  void SetUp() override {
    PlatformOptions o;
    o.headless = true;
    platConfigure(o);
    platStart();
    resetEngineState();
    clearAllVariables();
    gConfig = GameConfig();
    clearBacklog();
    clearPageSnapshots();
    setSysVar(kSysPlayMode, 1);
    gEngine.gameMode = 1;
  }
  void TearDown() override {
    clearPageSnapshots();
    clearBacklog();
    platShutdown();
  }
  // n pages read: each one's start noted, then its text recorded.
  void read(int n) {
    for (int k = 0; k < n; ++k) {
      notePageStart(true);
      recordMessage("page " + std::to_string(k), "bg", "", ",");
    }
  }
  int newest(int back) { return (int)gBacklog.texts.size() - back; }  // back 1 = the newest
};

}  // namespace

TEST(ZeroRuns, PackAndUnpackGiveTheBytesBack) {
  const std::string cases[] = {
      std::string(),
      std::string(5000, '\0'),
      std::string("abc"),
      std::string("ab") + std::string(15, '\0') + "cd",              // too short a run: kept as it is
      std::string("ab") + std::string(16, '\0') + "cd",              // packed
      std::string(20, '\0') + "x" + std::string(3, '\0'),            // leading run, short trailing run
      std::string("x") + std::string(40000, '\0') + "yz" + std::string(100, '\0'),
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c.size());
    std::string back;
    ASSERT_EQ(unpackZeroRuns(packZeroRuns(c), c.size(), &back), 0);
    EXPECT_EQ(back, c);
  }
  EXPECT_LT(packZeroRuns(std::string(40000, '\0')).size(), 16u);
}

TEST(ZeroRuns, DataThatDoesNotGiveTheSizeIsRefused) {
  const std::string packed = packZeroRuns(std::string("abc") + std::string(100, '\0') + "def");
  std::string out;
  EXPECT_EQ(unpackZeroRuns(packed, 106, &out), 0);
  EXPECT_NE(unpackZeroRuns(packed, 105, &out), 0) << "more than asked for";
  EXPECT_NE(unpackZeroRuns(packed, 107, &out), 0) << "less than asked for";
  EXPECT_NE(unpackZeroRuns(packed.substr(0, packed.size() - 1), 106, &out), 0) << "cut short";
  EXPECT_NE(unpackZeroRuns(std::string("\xff\xff\xff\x7f", 4), 106, &out), 0) << "a count past the data";
}

TEST_F(KeptPages, AtMostTheSettingsNumberOfTheLatestPagesAreKept) {
  gConfig.goBackPages = 3;
  read(7);
  EXPECT_EQ(pageSnapshotCount(), 3u);
  for (int back = 1; back <= 7; ++back) EXPECT_EQ(pageSnapshotKept(newest(back)), back <= 3) << back;
  EXPECT_NE(requestPageReturn(newest(4)), 0) << "past the limit nothing is asked";
  EXPECT_FALSE(pageReturnRequested());
  EXPECT_EQ(requestPageReturn(newest(3)), 0);
  EXPECT_TRUE(pageReturnRequested());
  // The images are slot images of this game's size, packed: far smaller than the file.
  EXPECT_GT(pageSnapshotBytes(), 0u);
  EXPECT_LT(pageSnapshotBytes(), 3 * slotFileSize() / 10);
}

TEST_F(KeptPages, NoneAreKeptWithALimitOfZeroOrOutsideANormalGame) {
  struct Case {
    const char* what;
    int limit, playMode, gameMode, objectScript;
  };
  const Case cases[] = {{"limit 0", 0, 1, 1, 0},
                        {"title", 100, 0, 1, 0},
                        {"recollection", 100, 2, 1, 0},
                        {"choice open", 100, 1, 2, 0},
                        {"object script", 100, 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearBacklog();
    gConfig.goBackPages = c.limit;
    setSysVar(kSysPlayMode, c.playMode);
    gEngine.gameMode = c.gameMode;
    gEngine.objectScriptState = c.objectScript;
    read(2);
    EXPECT_EQ(pageSnapshotCount(), 0u);
    EXPECT_FALSE(pageSnapshotKept(newest(1)));
  }
}

TEST_F(KeptPages, AStartThatKeepsNothingLetsAnEarlierStartOfThatPageGo) {
  read(2);
  // A page starts and is kept, but its text leaves nothing to record; the next page starts in a
  // sub-script (nothing kept) and is recorded under the same number.
  notePageStart(true);
  notePageStart(false);
  recordMessage("from the sub-script", "bg", "", ",");
  EXPECT_FALSE(pageSnapshotKept(newest(1))) << "the kept start was another page's";
  EXPECT_TRUE(pageSnapshotKept(newest(2)));
}

TEST_F(KeptPages, EmptiedListsLetEveryKeptPageGo) {
  read(3);
  ASSERT_TRUE(pageSnapshotKept(newest(1)));
  ASSERT_EQ(requestPageReturn(newest(1)), 0);
  clearBacklog();  // a new game, a recollection or a load
  EXPECT_EQ(pageSnapshotCount(), 0u);
  EXPECT_FALSE(pageReturnRequested());
  read(1);
  EXPECT_TRUE(pageSnapshotKept(newest(1)));
  EXPECT_EQ(pageSnapshotCount(), 1u);
}

TEST_F(KeptPages, KeepingAPageLeavesTheLiveEngineValuesAsTheyWere) {
  for (int n = kEngineValuesFrom; n < kEngineValuesFrom + kEngineValueCount; ++n) setSysVar(n, 7000 + n);
  gEngine.waitState = 3;  // S806 in the image
  notePageStart(true);
  for (int n = kEngineValuesFrom; n < kEngineValuesFrom + kEngineValueCount; ++n) EXPECT_EQ(sysVar(n), 7000 + n) << n;
  // The image itself holds what a save stores: S806 is the wait state (S is the image's last
  // 4000 bytes).
  const std::string image = memorySlotImage();
  ASSERT_EQ(image.size(), slotFileSize());
  int32_t waitState = 0;
  std::memcpy(&waitState, image.data() + image.size() - 4000 + 4 * 806, 4);
  EXPECT_EQ(waitState, 3);
}
