/*
 * Prints texts, numbers, tabs and picture-formatted values to a fresh 80-column screen, then
 * compares the rows and the cursor. The printing functions share one rule: an item that does not
 * fit in the rest of the row starts on the next, unless it already starts in column 1. The
 * expected cursor positions matter as much as the characters, since the next item's fit depends on
 * them.
 */
#include "console/printing.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/failure.hpp"
#include "console/screen.hpp"
#include "support/failure_of.hpp"
#include "support/screen_rows.hpp"

namespace qp {
namespace {

using test::ShownRow;

struct Cursor {
  int row;
  int column;
  bool operator==(const Cursor&) const = default;
};
Cursor At(const Screen& screen) {
  return {screen.CursorRow(), screen.CursorColumn()};
}

TEST(FitRule, ItemTooLongForTheRowStartsOnTheNext) {
  Screen screen;
  // Columns 75 to 80 leave room for six characters, so all ten go to row 4 and the cursor ends in
  // column 11.
  screen.MoveCursor(3, 75);
  PrintText(screen, "0123456789");
  EXPECT_EQ(ShownRow(screen, 4), "0123456789");
  EXPECT_EQ(At(screen), (Cursor{4, 11}));
}

TEST(FitRule, ItemThatFillsTheRoomEndsTheRowItself) {
  Screen screen;
  // Columns 71 to 80 hold exactly ten characters, and filling column 80 already moves the cursor
  // to the next row.
  screen.MoveCursor(3, 71);
  PrintText(screen, "0123456789");
  EXPECT_EQ(ShownRow(screen, 3), std::string(70, ' ') + "0123456789");
  EXPECT_EQ(At(screen), (Cursor{4, 1}));
}

TEST(FitRule, LongItemFromColumnOneRunsOn) {
  Screen screen;
  PrintText(screen, std::string(100, 'x'));
  EXPECT_EQ(ShownRow(screen, 1), std::string(80, 'x'));
  EXPECT_EQ(At(screen), (Cursor{2, 21}));
}

TEST(FitRule, EraseBackInColumn79EndsTheRowFirst) {
  Screen screen;
  screen.MoveCursor(5, 1);
  PrintText(screen, std::string(79, 'x'));  // cursor now in column 80 of row 5
  screen.MoveCursor(5, 79);
  // Three codes count as three columns but only two are left, so the cursor first goes to row 6,
  // column 1. 0x1D steps back to column 80 of row 5, the blank lands there and the second 0x1D
  // steps back again; the x in column 79 survives.
  PrintText(screen, "\x1D \x1D");
  EXPECT_EQ(screen.Cell(5, 80), ' ');
  EXPECT_EQ(screen.Cell(5, 79), 'x');
  EXPECT_EQ(At(screen), (Cursor{5, 80}));
}

TEST(PrintText, EightyCharactersWithLineEndLeaveAnEmptyRow) {
  Screen screen;
  // The 80th character has already moved the cursor to row 2, so the line end finishes that empty
  // row and "next" lands in row 3.
  PrintText(screen, std::string(80, 'x'), PrintEnding::EndLine);
  PrintText(screen, "next");
  EXPECT_EQ(ShownRow(screen, 2), "");
  EXPECT_EQ(ShownRow(screen, 3), "next");
}

TEST(PrintText, EmptyTextWithLineEndOnlyEndsTheRow) {
  Screen screen;
  screen.MoveCursor(2, 10);
  PrintText(screen, "", PrintEnding::EndLine);
  EXPECT_EQ(At(screen), (Cursor{3, 1}));
}

TEST(PrintNumber, SignPositionDigitsAndTrailingBlank) {
  EXPECT_EQ(NumberForm(-3), "-3 ");
  EXPECT_EQ(NumberForm(45), " 45 ");
  EXPECT_EQ(NumberForm(0), " 0 ");
  Screen screen;
  screen.MoveCursor(1, 78);
  PrintNumber(screen, 45);  // four columns do not fit in three
  EXPECT_EQ(ShownRow(screen, 2), " 45");
}

TEST(TabTo, Columns) {
  struct Case {
    int from;
    int column;
    Cursor after;
  };
  // A column behind the cursor is reached on the next row, the present column needs no move, and a
  // column beyond 80 wraps: 87 becomes 7.
  for (const Case& c :
       {Case{50, 43, {2, 43}}, Case{40, 40, {1, 40}}, Case{1, 87, {1, 7}}, Case{1, 80, {1, 80}}}) {
    Screen screen;
    screen.MoveCursor(1, c.from);
    TabTo(screen, c.column);
    EXPECT_EQ(At(screen), c.after) << "TabTo " << c.column << " from column " << c.from;
  }
  Screen screen;
  screen.MoveCursor(1, 50);
  TabTo(screen, 43);
  EXPECT_EQ(ShownRow(screen, 2), "") << "only blanks are written";
}

std::string Formatted(std::string_view picture, std::initializer_list<PictureValue> values) {
  Screen screen;
  PrintFormatted(screen, picture, values);
  // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the result is empty. Blanks
  // that end a picture are cut off too and need a cursor check instead.
  return screen.Row(1).substr(0, screen.Row(1).find_last_not_of(' ') + 1);
}

TEST(PrintFormatted, Pictures) {
  const std::string bar = "\xDD";
  const std::string text100(100, 't');
  struct Case {
    std::string picture;
    std::initializer_list<PictureValue> values;
    std::string shown;
  };
  // A number too wide for its field is shown whole behind a %, and 2.5 rounds to 3. A backslash
  // pair spans itself and the blanks between, here 72 columns. Values left over start the picture
  // again, as in (  1)( 22).
  const Case cases[] = {
      {"[###] " + bar, {12.0}, "[ 12] " + bar},
      {"[###] " + bar, {1000.0}, "[%1000] " + bar},
      {"[###] " + bar, {-5.0}, "[ -5] " + bar},
      {"[###] " + bar, {0.0}, "[  0] " + bar},
      {"[###] " + bar, {2.5}, "[  3] " + bar},
      {"[###] " + bar + "\\" + std::string(70, ' ') + "\\",
       {3.0, text100},
       "[  3] " + bar + std::string(72, 't')},
      {"<###>  ", {7.0}, "<  7>"},
      {"### = ! ", {65.0, Text("A")}, " 65 = A"},
      {" !  ", {Text("AB")}, " A"},
      {"### ", {9.0}, "  9"},
      {"(###)", {1.0, 22.0}, "(  1)( 22)"},
      {"\\  \\|", {Text("abcdef")}, "abcd|"},
      {"\\  \\|", {Text("")}, "    |"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Formatted(c.picture, c.values), c.shown) << c.picture;
}

TEST(PrintFormatted, EmptyTextsFillTheirFieldsWithBlanks) {
  Screen screen;
  PrintFormatted(screen, "### = ! ", {65.0, Text("")});
  EXPECT_EQ(screen.Row(1).substr(0, 8), " 65 =   ");
  EXPECT_EQ(screen.CursorColumn(), 9);
  Screen line;
  // Five columns for [###], a blank, the bar and a field of 72 make 79, so the cursor stays in
  // column 80 of the same row.
  PrintFormatted(line, "[###] \xDD\\" + std::string(70, ' ') + "\\", {3.0, Text("")});
  EXPECT_EQ(line.CursorColumn(), 80);  // 79 columns written
}

TEST(PrintFormatted, TypeMismatchFailsWith13) {
  Screen screen;
  EXPECT_EQ(test::FailureCodeOf([&] { PrintFormatted(screen, "###", {Text("x")}); }),
            ErrorCode::TypeMismatch);
}

}  // namespace
}  // namespace qp
