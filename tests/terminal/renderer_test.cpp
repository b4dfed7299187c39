// The part of the console a terminal shows, as its size and the cursor have it.
#include "terminal/renderer.hpp"

#include <gtest/gtest.h>

namespace qp {
namespace {

// When either dimension is below 80x25, the last terminal row goes to the notice, so a height of
// 15 leaves 14 rows. A cursor on row 20 then needs top 20 - 14 + 1 = 7, and one on column 75 at
// width 60 needs left 75 - 60 + 1 = 16.
TEST(View, ASmallTerminalShowsThePartThatHoldsTheCursor) {
  View origin;  // the view before any: the console's top left
  View scrolledDown;
  // With 14 rows this shows rows 11 to 24, so a cursor on row 3 lies above it and pulls the top
  // back to 3.
  scrolledDown.top = 11;
  View shiftedRight;
  // At width 60 this shows columns 21 to 80: column 80 leaves it alone, column 5 moves it.
  shiftedRight.left = 21;
  const struct {
    const char* name;
    int height, width, cursorRow, cursorColumn;
    View former;
    // Top and left count from 1; rows leaves out the notice's row, so a height of 1 gives 0.
    int top, left, rows, columns;
    bool notice;
  } cases[] = {
      {"80x25 shows all", 25, 80, 24, 80, origin, 1, 1, 25, 80, false},
      {"larger shows all", 50, 132, 24, 80, scrolledDown, 1, 1, 25, 80, false},
      {"the cursor in sight stays where it is", 15, 60, 9, 53, origin, 1, 1, 14, 60, true},
      {"a cursor below moves the rows just enough", 15, 60, 20, 1, origin, 7, 1, 14, 60, true},
      {"to the bottom row, never past row 25", 15, 60, 24, 1, origin, 11, 1, 14, 60, true},
      {"a cursor above moves them back", 15, 60, 3, 1, scrolledDown, 3, 1, 14, 60, true},
      {"a cursor to the right moves the columns", 15, 60, 1, 75, origin, 1, 16, 14, 60, true},
      {"a cursor to the left moves them back", 15, 60, 1, 5, shiftedRight, 1, 5, 14, 60, true},
      {"columns never past column 80", 15, 60, 1, 80, shiftedRight, 1, 21, 14, 60, true},
      {"only narrower: every row, and the notice", 25, 60, 24, 70, origin, 1, 11, 24, 60, true},
      {"only lower", 20, 80, 24, 1, origin, 6, 1, 19, 80, true},
      {"one row: the notice alone", 1, 80, 24, 1, origin, 1, 1, 0, 80, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const View view = ViewOf(c.height, c.width, c.cursorRow, c.cursorColumn, c.former);
    EXPECT_EQ(view.top, c.top);
    EXPECT_EQ(view.left, c.left);
    EXPECT_EQ(view.rows, c.rows);
    EXPECT_EQ(view.columns, c.columns);
    EXPECT_EQ(view.notice, c.notice);
  }
}

}  // namespace
}  // namespace qp
