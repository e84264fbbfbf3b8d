// The focus's reading order: rows from the top, a rectangle joining the row of the first one
// when its middle lies within it, each row from the left; ties keep the screen's order.
#include <gtest/gtest.h>

#include "core/focus.h"

namespace {

FocusRect box(int x, int y, int w = 40, int h = 20) { return {x, y, x + w, y + h}; }

}  // namespace

TEST(FocusOrder, RowsFromTheTopEachFromTheLeft) {
  struct Case {
    const char* what;
    FocusRects given, expected;
  } cases[] = {
      {"nothing", {}, {}},
      {"a column, given bottom up", {box(10, 200), box(10, 100), box(10, 0)}, {box(10, 0), box(10, 100), box(10, 200)}},
      {"a row, given right to left", {box(300, 10), box(200, 10), box(100, 10)},
       {box(100, 10), box(200, 10), box(300, 10)}},
      // Page tabs above a grid of two columns; a slightly lower button still reads in its row.
      {"tabs, then a grid row by row",
       {box(10, 100), box(60, 0), box(200, 100), box(10, 0), box(10, 200), box(205, 206)},
       {box(10, 0), box(60, 0), box(10, 100), box(200, 100), box(10, 200), box(205, 206)}},
      // A tall region and a small one beside it whose middle is within it share the row.
      {"a tall region and a small one beside it", {box(530, 150, 80, 110), box(120, 90, 340, 300), box(740, 400)},
       {box(120, 90, 340, 300), box(530, 150, 80, 110), box(740, 400)}},
      {"the same place twice keeps its order", {box(0, 0, 10, 10), box(0, 0, 10, 10)},
       {box(0, 0, 10, 10), box(0, 0, 10, 10)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(readingOrder(c.given), c.expected);
  }
}
