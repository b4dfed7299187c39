/*
 * Drives the screen model of 25 rows by 80 columns, of which rows 1 to 24 scroll and row 25 stays
 * put. The first tests fix what single codes do to cells, cursor, sounds and dirty rows. The later
 * ones give the same input to two screens, once through a bulk call and once step by step or
 * through the general call, and demand equal state. MarkShown sets the starting point for
 * DirtyRows and PendingScroll, so it comes after any preparation.
 */
#include "console/screen.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_rows.hpp"

namespace qp {
namespace {

using test::ShownRow;

// Puts one code at a time, which makes it the reference that PutText is measured against.
void Write(Screen& screen, const std::string& text) {
  for (char c : text)
    screen.Put(CodeOf(c));
}

TEST(Screen, EightiethCharacterMovesToTheNextRow) {
  Screen screen;
  Write(screen, std::string(80, 'x'));
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(Screen, WritingPastRow24ScrollsAndLeavesRow25Blank) {
  Screen screen;
  Write(screen, "top\r");
  screen.MoveCursor(24, 1);
  // The 80th character moves the cursor past row 24, and the scroll happens at once, not at the
  // next character. That is why the full row is found in row 23.
  Write(screen, std::string(79, 'y') + "z");
  EXPECT_EQ(ShownRow(screen, 23), std::string(79, 'y') + "z");
  EXPECT_EQ(ShownRow(screen, 24), "");
  EXPECT_EQ(ShownRow(screen, 25), "");
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.ScrollCount(), 1);
  EXPECT_NE(ShownRow(screen, 1), "top");  // the first row went out at the top
}

TEST(Screen, CursorLeftAndRightWrapAcrossTheRowEnds) {
  struct Case {
    std::string name;
    int row, column;
    std::uint8_t code;
    int rowAfter, columnAfter;
  };
  // Code 29 moves left and 28 right. Only the top left corner has no cell to go back to, so the
  // cursor stays there.
  const Case cases[] = {
      {"left from column 1 to the row above", 5, 1, 29, 4, 80},
      {"left from the top left corner stays", 1, 1, 29, 1, 1},
      {"right from column 80 to the next row", 3, 80, 28, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    screen.MoveCursor(c.row, c.column);
    screen.Put(c.code);
    EXPECT_EQ(screen.CursorRow(), c.rowAfter);
    EXPECT_EQ(screen.CursorColumn(), c.columnAfter);
  }
}

TEST(Screen, TabWritesAtLeastOneBlankUpToAMultipleOfEight) {
  Screen screen;
  // After abc the cursor is in column 4; blanks fill columns 4 to 8 and the bar lands in 9. From
  // column 9, already at a stop, a tab writes eight blanks, not none.
  Write(screen, "abc\t|");
  EXPECT_EQ(ShownRow(screen, 1), "abc     |");
  Screen atStop;
  Write(atStop, "12345678\t|");
  EXPECT_EQ(ShownRow(atStop, 1), "12345678        |");
}

TEST(Screen, ControlCodesWithoutMeaningAreGlyphs) {
  Screen screen;
  // Nine codes take nine columns, each stored as its own value: the third cell holds 8, the ninth
  // 255, and the cursor ends in column 10.
  for (int code : {0, 1, 8, 11, 27, 30, 31, 127, 255})
    screen.Put(static_cast<std::uint8_t>(code));
  EXPECT_EQ(screen.Cell(1, 3), 8);
  EXPECT_EQ(screen.Cell(1, 9), 255);
  EXPECT_EQ(screen.CursorColumn(), 10);
}

TEST(Screen, BeepDoesNotMoveAndFormFeedClears) {
  Screen screen;
  Write(screen, "ab\a");
  EXPECT_EQ(screen.CursorColumn(), 3);
  EXPECT_EQ(screen.TakeSounds().beeps, 1);
  // Taking the sounds also clears them, so a beep is reported once.
  EXPECT_EQ(screen.TakeSounds().beeps, 0);
  Write(screen, "\f");
  EXPECT_EQ(ShownRow(screen, 1), "");
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(Screen, LineFeedAndCarriageReturnBothEndTheRow) {
  Screen screen;
  Write(screen, "a\nb\rc");
  EXPECT_EQ(ShownRow(screen, 1), "a");
  EXPECT_EQ(ShownRow(screen, 2), "b");
  EXPECT_EQ(ShownRow(screen, 3), "c");
}

TEST(Screen, DirtyRowsFollowTheScroll) {
  Screen screen;
  screen.MarkShown();
  screen.MoveCursor(10, 1);
  Write(screen, "x");
  // Bit n - 1 stands for row n, so row 10 is bit 9.
  EXPECT_EQ(screen.DirtyRows(), 1u << 9);
  screen.MoveCursor(24, 1);
  // A line end in row 24 scrolls by one. The marks follow the contents, so they are to be read as
  // rows after the pending scroll.
  Write(screen, "\r");
  EXPECT_EQ(screen.PendingScroll(), 1);
  EXPECT_EQ(screen.DirtyRows(), (1u << 8) | (1u << 23));  // row 10 moved to 9; row 24 is new
}

// A text put at once must leave the model exactly as its characters put one by one do, also
// when it runs far past the text area and scrolls most of itself out.
TEST(Screen, PutTextEqualsPuttingEachCharacter) {
  // The letters repeat every 26, which does not divide 80, so neighbouring rows differ and a row
  // that lands one too high or low is noticed. The half repeated behind the mixed-in codes shows
  // that writing goes on correctly after them; text(10) is thus fifteen characters long.
  const auto text = [](std::size_t length, const std::string& mixedIn = "") {
    std::string codes;
    for (std::size_t i = 0; i < length; ++i)
      codes += static_cast<char>('a' + i % 26);
    return codes + mixedIn + codes.substr(0, length / 2);
  };
  // The starting points and lengths cover texts that stay in one row, cross row 24 or scroll by
  // more than the whole area. The last case gives its length of 4 explicitly because the string
  // begins with a NUL, which would otherwise end it.
  const struct {
    const char* name;
    int row, column;
    std::string codes;
  } cases[] = {
      {"short, within a row", 3, 5, text(10)},
      {"to the end of row 24", 24, 1, text(80)},
      {"fills the whole area", 1, 1, text(24 * 80)},
      {"a row more than the area", 1, 1, text(25 * 80)},
      {"long, from mid-row", 12, 37, text(2400)},
      {"the longest text", 24, 80, text(32767)},
      {"line ends and tabs", 20, 70, text(300, "\r\t\n")},
      {"cursor moves and a beep", 24, 79, text(90, "\x1d\x1d\x1c\a")},
      {"a form feed in the middle", 10, 10, text(3000, "\f")},
      {"control codes without meaning", 1, 1, text(50, std::string("\0\x01\x1b\x1f", 4))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen once;
    Screen each;
    for (Screen* screen : {&once, &each}) {
      Write(*screen, "a first row\r" + std::string(100, 'q'));  // something to scroll away
      // Marked after the filling, so that the dirty rows and the pending scroll compared below
      // come only from the text under test.
      screen->MarkShown();
      screen->MoveCursor(c.row, c.column);
    }
    once.PutText(c.codes);
    Write(each, c.codes);
    for (int row = 1; row <= Screen::Rows; ++row)
      ASSERT_EQ(once.Row(row), each.Row(row)) << "row " << row;
    EXPECT_EQ(once.CursorRow(), each.CursorRow());
    EXPECT_EQ(once.CursorColumn(), each.CursorColumn());
    EXPECT_EQ(once.ScrollCount(), each.ScrollCount());
    EXPECT_EQ(once.PendingScroll(), each.PendingScroll());
    EXPECT_EQ(once.DirtyRows(), each.DirtyRows());
    EXPECT_EQ(once.TakeSounds().beeps, each.TakeSounds().beeps);
  }
}

// Many line ends at once leave the model as they do one by one, within the text area and
// scrolling it by less than, exactly or more than its height.
TEST(Screen, LineEndsEqualsEndingEachLine) {
  for (const int row : {1, 10, 24}) {
    // The counts lie around the edges: from row 10, 14 line ends reach row 24 and the 15th
    // scrolls; from row 1 the 24th is the first to scroll. From row 24, 24 line ends scroll out
    // the whole text area and 25 go beyond it.
    for (const long count : {0L, 1L, 13L, 14L, 15L, 23L, 24L, 25L, 40L, 1000L}) {
      SCOPED_TRACE(testing::Message() << count << " line ends from row " << row);
      Screen once;
      Screen each;
      for (Screen* screen : {&once, &each}) {
        // Each row gets its own letter in its own column, row 25 included, so a row that is moved
        // wrongly or not cleared shows up.
        for (int filled = 1; filled <= Screen::Rows; ++filled)
          screen->SetCell(filled, 1 + filled, static_cast<std::uint8_t>('A' + filled));
        screen->MarkShown();
        screen->MoveCursor(row, 33);
      }
      once.LineEnds(count);
      for (long n = 0; n < count; ++n)
        each.LineEnd();
      for (int shown = 1; shown <= Screen::Rows; ++shown)
        ASSERT_EQ(once.Row(shown), each.Row(shown)) << "row " << shown;
      EXPECT_EQ(once.CursorRow(), each.CursorRow());
      EXPECT_EQ(once.CursorColumn(), each.CursorColumn());
      EXPECT_EQ(once.ScrollCount(), each.ScrollCount());
      EXPECT_EQ(once.PendingScroll(), each.PendingScroll());
      EXPECT_EQ(once.DirtyRows(), each.DirtyRows());
    }
  }
}

// A text without codes of meaning is plain, and put as plain it leaves the model as it would be
// put as any text.
TEST(Screen, PlainTextIsPutAsAnyText) {
  const std::string letters(5000, 'x');
  // The upper half and the control codes that only have a glyph still count as plain. The length 6
  // keeps the leading NUL from ending the string.
  const struct {
    const char* name;
    std::string codes;
    bool plain;
  } cases[] = {
      {"letters", letters, true},
      {"glyphs of control codes and the upper half", std::string("\0\x01\x1b\x1f\xdb\xff", 6),
       true},
      {"a line end", letters + "\r", false},
      {"a line feed", "\n" + letters, false},
      {"a tab", "a\tb", false},
      {"a beep", "\a", false},
      {"a form feed", "\f", false},
      {"cursor moves", "\x1c\x1d", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PlainText> text = IsPlain(c.codes);
    EXPECT_EQ(text.has_value(), c.plain);
    // A text that is not plain yields no PlainText, so there is nothing to hand to PutPlainText.
    if (!text) continue;
    Screen plain;
    Screen any;
    for (Screen* screen : {&plain, &any})
      screen->MoveCursor(20, 33);
    // From row 20 the 5000 letters run far past row 24, so the plain path is also compared while
    // scrolling.
    plain.PutPlainText(*text);
    any.PutText(c.codes);
    for (int row = 1; row <= Screen::Rows; ++row)
      ASSERT_EQ(plain.Row(row), any.Row(row)) << "row " << row;
    EXPECT_EQ(plain.CursorRow(), any.CursorRow());
    EXPECT_EQ(plain.CursorColumn(), any.CursorColumn());
    EXPECT_EQ(plain.ScrollCount(), any.ScrollCount());
    EXPECT_EQ(plain.DirtyRows(), any.DirtyRows());
  }
}

}  // namespace
}  // namespace qp
