// Timing modes and the overrun arithmetic of one pass of the main loop.
#include <gtest/gtest.h>

#include "core/main_loop.h"

TEST(TimingMode, ChosenFromTheRefreshRate) {
  struct Case { int rate; int mode; };
  // Rates below 20 (0 included) are raised to 20 before the table is consulted.
  const Case cases[] = {{20, 5}, {23, 5}, {24, 4}, {28, 4}, {29, 3}, {58, 3}, {59, 2},
                        {60, 2}, {61, 1}, {119, 1}, {120, 0}, {144, 0}};
  for (const Case& c : cases) EXPECT_EQ(timingModeForRate(c.rate), c.mode) << c.rate << " Hz";
}

TEST(Overrun, BeforePresentCountsWholePeriodsUpToTen) {
  struct Case { int elapsed; int behind; };
  const Case cases[] = {{0, 0}, {1, 0}, {5, 0}, {15, 0}, {16, 1}, {40, 2}, {175, 10}, {176, 0}, {180, 0}, {-5, 0}, {-16, -1}};
  for (const Case& c : cases) EXPECT_EQ(overrunBeforePresent(c.elapsed), c.behind) << c.elapsed << " ms";
}

TEST(Overrun, ModeZeroSleepsTheSameAmountAgainAndAddsLongFrames) {
  struct Case { int elapsed; int before; int behind; int sleep; };
  const Case cases[] = {
      {1, 0, 0, 0},    // too short to sleep
      {2, 0, 0, 2},    {5, 0, 0, 5},   {15, 0, 0, 15},
      {16, 0, 0, 0},   // exactly one period changes nothing
      {17, 0, 1, 0},   {40, 0, 2, 0},  {40, 2, 4, 0},
      {180, 10, 0, 0}, // 10 + 11 is over 20
      {160, 10, 20, 0},
  };
  for (const Case& c : cases) {
    int sleep = -1;
    EXPECT_EQ(overrunAfterPresent(c.elapsed, c.before, &sleep), c.behind) << c.elapsed << " ms";
    EXPECT_EQ(sleep, c.sleep) << c.elapsed << " ms";
  }
}

TEST(Overrun, ExtraStepsCountOnePeriodLess) {
  struct Case { int elapsed; int behind; };
  const Case cases[] = {{0, 0}, {15, 0}, {16, 0}, {32, 1}, {40, 1}, {180, 10}, {336, 20}, {352, 0}};
  for (const Case& c : cases) EXPECT_EQ(overrunAfterExtraSteps(c.elapsed), c.behind) << c.elapsed << " ms";
}
