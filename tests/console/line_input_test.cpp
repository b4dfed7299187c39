/*
 * Feeds scripted keys to ReadLine, ReadNumber and ReadField and compares the answer with the
 * screen model's rows, cursor and sounds. A script that ends in Enter yields an answer. One
 * without Enter ends in KeysExhausted, which leaves the screen as it was in the middle of editing,
 * so the echo and the cursor can be checked before Enter moves them on. Loops over cases build a
 * new script and console each time, so that neither leftover keys nor the cursor's place carry
 * over.
 */
#include "console/line_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/scripted_keys.hpp"
#include "support/screen_rows.hpp"

namespace qp {
namespace {

using test::ShownRow;
using test::ShownRows;

const Key Left = ExtendedKey(scan::Left);
const Key Right = ExtendedKey(scan::Right);
const Key End = ExtendedKey(scan::End);
const Key Ins = ExtendedKey(scan::Ins);
const Key Del = ExtendedKey(scan::Del);
const Key CtrlEnd = ExtendedKey(scan::CtrlEnd);
const Key Up = ExtendedKey(scan::Up);

// The order of the members matters: the console is built on keys and goes on reading what a test
// adds later, so keys has to be constructed first and destroyed last.
struct LineInput : ::testing::Test {
  ScriptedKeys keys;
  Console console{keys};
};

TEST_F(LineInput, EditingKeys) {
  struct Case {
    std::vector<ScriptedKeys::Typed> keys;
    std::string line;
  };
  // Typing overwrites until Ins switches to inserting, and a second Ins switches back: "abc", two
  // Lefts and X give "aXc", with Ins before XY "aXYbc". Backspace erases before the cursor, Del
  // and \x7f under it, so \x7f at the line's end erases nothing. Left and Right stop at the line's
  // ends, and control characters such as \x01 are taken as text.
  const Case cases[] = {
      {{"abcdef", Press(Left), Press(Left), Press(Left), "\r"}, "abcdef"},
      {{"abc", Press(Left), Press(Left), "X\r"}, "aXc"},
      {{"abc", Press(Left), Press(Left), Press(Ins), "XY\r"}, "aXYbc"},
      {{"abc", Press(Ins), Press(Ins), Press(Left), "Z\r"}, "abZ"},
      {{"abc", Press(Left), "\b\r"}, "ac"},
      {{"\b\babc\r"}, "abc"},
      {{"abc", Press(Left), Press(Left), Press(Del), "\r"}, "ac"},
      {{"abc", "\x7f", Press(Left), "\x7f\r"}, "ab"},
      {{"abcdef", Press(Left), Press(Left), Press(Left), Press(CtrlEnd), "\r"}, "abc"},
      {{"abc\x1bxy\r"}, "xy"},
      {{"abc", Press(Left), Press(Left), Press(End), "d\r"}, "abcd"},
      {{"ab", Press(Right), Press(Right), "c", Press(Left), Press(Left), Press(Left), Press(Left),
        "X\r"},
       "Xbc"},
      {{"ab", Press(Up), "c\r"}, "abc"},
      {{"\x01\x07z\r"}, "\x01\x07z"},
      {{"\t|\r"}, "       |"},
      {{"\r"}, ""},
  };
  for (const Case& c : cases) {
    ScriptedKeys script;
    Text typed;  // the keys in a row, to name the case
    for (const auto& piece : c.keys) {
      script.Add({piece});
      typed += piece.keys;
    }
    SCOPED_TRACE(testing::PrintToString(typed));
    Console fresh{script};
    EXPECT_EQ(ReadLine(fresh, ""), c.line);
    // Enter leaves the cursor at the start of the row below the echo, even for an empty line.
    EXPECT_EQ(fresh.screen.CursorRow(), 2);
    EXPECT_EQ(fresh.screen.CursorColumn(), 1);
  }
}

TEST_F(LineInput, EchoShowsTheLineAsEdited) {
  // Five Lefts put the cursor on the w, six backspaces take away "hello " and the inserted text
  // pushes "world" to the right.
  keys.Add({"hello world", Press(Left), Press(Left), Press(Left), Press(Left), Press(Left),
            "\b\b\b\b\b\b", Press(Ins), "there, ", "\r"});
  EXPECT_EQ(ReadLine(console, "> "), "there, world");
  EXPECT_EQ(ShownRow(console.screen, 1), "> there, world");
}

// What is erased leaves no trace behind the line's new end, on its row or the next, and the
// cursor stands where the next key edits.
TEST_F(LineInput, BackspaceAndDelLeaveTheEchoAsTheLineIs) {
  struct Case {
    std::vector<ScriptedKeys::Typed> keys;
    std::vector<std::string> rows;  // rows 1 and 2
    int column;                     // the cursor's, on row 1
  };
  // With 74 columns taken, a to f fill columns 75 to 80 and g wraps to row 2.
  const Text prompt(74, '.');
  // The column counts the two of the prompt: in the second case the cursor goes back from e over d
  // and c, leaving two characters before it, hence 2 + 2 + 1 = 5. In the fourth, the first Del
  // removes f and the other two find nothing under the cursor.
  const Case cases[] = {
      {{"abcdef", "\b"}, {"> abcde", ""}, 8},
      {{"abcdef", Press(Left), Press(Left), "\b\b"}, {"> abef", ""}, 5},
      {{"abcdef", Press(Left), Press(Left), Press(Del)}, {"> abcdf", ""}, 7},
      {{"abcdef", Press(Left), Press(Del), Press(Del), Press(Del)}, {"> abcde", ""}, 8},
      {{"abcdef", Press(Left), Press(Left), Press(Left), Press(CtrlEnd)}, {"> abc", ""}, 6},
      {{"abc", Press(Left), Press(Left), Press(Left), "\x7f\x7f", "x"}, {"> x", ""}, 4},
  };
  for (const Case& c : cases) {
    ScriptedKeys script;
    for (const auto& piece : c.keys)
      script.Add({piece});
    Console fresh{script};
    SCOPED_TRACE(c.rows[0]);
    EXPECT_THROW(ReadLine(fresh, "> "), KeysExhausted);
    EXPECT_EQ(ShownRows(fresh.screen, 1, 2), c.rows);
    EXPECT_EQ(fresh.screen.CursorRow(), 1);
    EXPECT_EQ(fresh.screen.CursorColumn(), c.column);
  }
  // A line that wraps onto the next row closes up across the row's end: its last cells, the
  // first of row 2 and then the last of row 1, are blanked.
  keys.Add({"abcdefg", Press(Left), Press(Left), Press(Left), Press(Left), Press(Left), Press(Left),
            Press(Del), "\b"});
  // Six Lefts lead to b. Del removes it, which draws g back to column 80 and empties row 2; the
  // backspace then removes a, which leaves c to g in columns 75 to 79 and the cursor on c in
  // column 75.
  EXPECT_THROW(ReadLine(console, prompt), KeysExhausted);
  EXPECT_EQ(ShownRows(console.screen, 1, 2), (std::vector<std::string>{prompt + "cdefg", ""}));
  EXPECT_EQ(console.screen.CursorColumn(), 75);
}

TEST_F(LineInput, EscBlanksTheEchoAndStartsAgainWhereTypingBegan) {
  // The second try is shorter than the first, so "cdef" would stay in view if Esc did not blank
  // the echo.
  keys.Add({"abcdef\x1bxy\r"});
  EXPECT_EQ(ReadLine(console, "name: "), "xy");
  EXPECT_EQ(ShownRow(console.screen, 1), "name: xy");
}

TEST_F(LineInput, RefusedKeysBeep) {
  // A character beyond the 255th gives the plain beep; Up and F1, which do nothing in a line, give
  // the two-tone one each.
  keys.Add({Text(255, 'a'), "b", Press(Up), Press(ExtendedKey(scan::F1)), "\r"});
  EXPECT_EQ(ReadLine(console, ""), Text(255, 'a'));
  const Sounds sounds = console.screen.TakeSounds();
  EXPECT_EQ(sounds.beeps, 1);
  EXPECT_EQ(sounds.twoToneBeeps, 2);
}

TEST_F(LineInput, APasteOfAHundredThousandCharactersKeepsTheFirst255) {
  constexpr int Pasted = 100000;
  Text paste;
  for (int n = 0; n < Pasted; ++n)
    paste += CharOf('a' + n % 26);
  keys.Add({paste, "\r"});
  EXPECT_EQ(ReadLine(console, ""), paste.substr(0, 255));
  // Rows 1 to 3 take 240 characters, so row 4 holds the last 15 of the 255.
  EXPECT_EQ(ShownRow(console.screen, 4), paste.substr(240, 15));
  // The model counts every refused key; the terminal rings once for all it finds at a showing.
  EXPECT_EQ(console.screen.TakeSounds().beeps, Pasted - 255);
  EXPECT_EQ(console.screen.TakeSounds().beeps, 0);
}

TEST_F(LineInput, TabMovesToTheNextColumnThatIsAMultipleOfEight) {
  keys.Add({"\tx\t\ty\r"});
  // The prompt's width counts. From column 3 the first tab gives five blanks and x lands in column
  // 8; from column 9 the next gives seven, and from column 16, already a multiple of eight, the
  // last gives a full eight.
  EXPECT_EQ(ReadLine(console, "ab"), "     x" + Text(7, ' ') + Text(8, ' ') + "y");
  EXPECT_EQ(console.screen.Cell(1, 8), 'x');
  EXPECT_EQ(console.screen.Cell(1, 24), 'y');
}

TEST_F(LineInput, TabIsRefusedWhenTheLineWouldReach255) {
  keys.Add({Text(250, 'a'), "\t\r"});  // the cursor stands in column 11: five blanks would make 255
  // The tab is refused whole, not cut to fit, and its limit is tighter than that of typed
  // characters, which may fill all 255.
  EXPECT_EQ(ReadLine(console, "").size(), 250u);
  EXPECT_EQ(console.screen.TakeSounds().beeps, 1);
}

TEST_F(LineInput, LongLineWrapsAndScrollsWithItsEcho) {
  // Typing starts on the lowest row that scrolls: the wrap after 80 characters moves the echo up
  // one row and Enter moves it up another, so it ends on rows 22 and 23. The insertion has to find
  // its place on the rows already moved.
  console.screen.MoveCursor(24, 1);
  keys.Add({Text(100, 'x'), Press(Left), Press(Left), Press(Ins), "AB", "\r"});
  EXPECT_EQ(ReadLine(console, ""), Text(98, 'x') + "AB" + "xx");
  EXPECT_EQ(ShownRows(console.screen, 22, 24),
            (std::vector<std::string>{Text(80, 'x'), Text(18, 'x') + "ABxx", ""}));
}

TEST_F(LineInput, BreakWritesBreakOnTheNextRowAndEnds) {
  keys.Add({"abc\x03"});
  EXPECT_THROW(ReadLine(console, "? "), BreakKey);
  EXPECT_EQ(ShownRows(console.screen, 1, 2), (std::vector<std::string>{"? abc", "*Break*"}));
}

TEST_F(LineInput, RunningOutOfScriptEndsTheTest) {
  keys.Add({"abc"});
  EXPECT_THROW(ReadLine(console, ""), KeysExhausted);
}

TEST_F(LineInput, ReadNumberAnswers) {
  struct Case {
    const char* typed;
    std::int16_t value;
  };
  // Blanks are skipped even between digits, a half is rounded up (2.5 gives 3, not 2), and an
  // empty answer counts as 0.
  for (const Case& c : {Case{" 1 2 \r", 12}, {"2.5\r", 3}, {"\r", 0}, {"-7\r", -7}}) {
    ScriptedKeys script{c.typed};
    Console fresh{script};
    EXPECT_EQ(ReadNumber(fresh, "Line"), c.value) << c.typed;
  }
}

TEST_F(LineInput, ReadNumberAsksAgainAfterRedoAndOverflow) {
  // Digits followed by letters are refused, not read as 12. 40000 is beyond the 32767 of a 16-bit
  // number and gets the overflow message before the request to start again.
  keys.Add({"12abc\r", "40000\r", "5\r"});
  EXPECT_EQ(ReadNumber(console, "How many"), 5);
  EXPECT_EQ(ShownRows(console.screen, 1, 6),
            (std::vector<std::string>{"How many? 12abc", "?Redo from start", "How many? 40000",
                                      "?Overflow", "?Redo from start", "How many? 5"}));
}

TEST_F(LineInput, ReadFieldAnswers) {
  struct Case {
    const char* typed;
    const char* field;
  };
  // Blanks around a field are dropped, those within it kept. Quotes protect a comma and outer
  // blanks, and a quote left open runs to the line's end.
  for (const Case& c : {Case{"  X  \r", "X"},
                        {"\"a,b\"\r", "a,b"},
                        {"\"open\r", "open"},
                        {"\r", ""},
                        {"  \r", ""},
                        {"\" x \"  \r", " x "},
                        {"\tab c \r", "ab c"}}) {
    ScriptedKeys script{c.typed};
    Console fresh{script};
    EXPECT_EQ(ReadField(fresh, ""), c.field) << c.typed;
  }
}

TEST_F(LineInput, ReadFieldAsksAgainWhenSomethingFollowsTheField) {
  // A comma outside quotes, or text after the closing quote, refuses the whole answer; blanks
  // there would be accepted.
  keys.Add({"5,6\r", "\"ab\"x\r", "7\r"});
  EXPECT_EQ(ReadField(console, "COPY"), "7");
  EXPECT_EQ(ShownRows(console.screen, 1, 5),
            (std::vector<std::string>{"COPY? 5,6", "?Redo from start", "COPY? \"ab\"x",
                                      "?Redo from start", "COPY? 7"}));
}

}  // namespace
}  // namespace qp
