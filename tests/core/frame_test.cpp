/*
 * Checks how the editor shows its current line and how it asks for keys. Line display takes
 * CurrentLine and TextBuffer from the editor and writes to the session's screen; the key functions
 * take scripted keys and leave the result in LastKey. Tables use a new session for each case, so
 * that screen, keys and editor state do not carry over.
 */
#include "core/frame.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/printing.hpp"
#include "support/editor_fixture.hpp"

namespace qp {
namespace {

using Frame = test::EditorFixture;

// A text of `length` characters that shows where each piece was cut.
Text Numbered(std::size_t length) {
  Text text;
  // The first 72 characters are a, the next 72 b and so on, so a cut in the wrong place changes
  // the letters.
  for (std::size_t i = 0; i < length; ++i)
    text += static_cast<char>('a' + i / PieceLength);
  return text;
}

TEST_F(Frame, ShowCurrentLineCutsPiecesOf72) {
  struct Case {
    std::size_t length;
    int pieces;
  };
  // An empty line still takes one piece, and one character beyond a multiple of 72 opens another:
  // 145 is 2 * 72 + 1 and needs three.
  for (const Case& c :
       {Case{0, 1}, {72, 1}, {73, 2}, {144, 2}, {145, 3}, {216, 3}, {217, 4}, {218, 4}, {255, 4}}) {
    SCOPED_TRACE("length " + std::to_string(c.length));
    test::Session session;
    Editor& ed = session.editor;
    ed.LineCount = ed.CurrentLine = 7;
    ed.TextBuffer[7] = Numbered(c.length);
    ShowCurrentLine(ed);
    EXPECT_EQ(session.console.screen.CursorRow(), c.pieces + 1);
    Text shown;
    for (int row = 1; row <= c.pieces; ++row) {
      const Text cells = session.console.screen.Row(row);
      EXPECT_EQ(cells.substr(0, 7), row == 1 ? "[  7] \xDD" : "      \xDD");
      EXPECT_EQ(cells.substr(79), " ") << "a piece takes 79 columns";
      shown += cells.substr(7, PieceLength);
    }
    // The last piece is filled with blanks: 73 characters take two pieces, 144 columns, of which
    // 71 are blank.
    EXPECT_EQ(shown, Numbered(c.length) + Text(c.pieces * PieceLength - c.length, ' '));
  }
}

TEST_F(Frame, ShowCurrentLineOfLine999AndOfTheStagingSlot) {
  editor.LineCount = editor.CurrentLine = 999;
  editor.TextBuffer[999] = "end";
  ShowCurrentLine(editor);
  editor.CurrentLine = 0;
  editor.TextBuffer[StagingSlot] = "staged";
  ShowCurrentLine(editor);
  // RowsFrom gives the bar as UTF-8, while Screen::Row above holds it as the single code 0xDD.
  EXPECT_EQ(RowsFrom(1, 2), (std::vector<std::string>{"[999] ▌end", "[  0] ▌staged"}));
}

TEST_F(Frame, ShowNumberedLineKeepsTheTextWhole) {
  // Seven columns of prefix and 74 characters make 81, one too many, so the text moves to the next
  // row whole instead of being cut.
  Hold({"short", Text(74, 'x')});
  editor.CurrentLine = 1;
  ShowNumberedLine(editor);
  editor.CurrentLine = 2;
  ShowNumberedLine(editor);
  EXPECT_EQ(RowsFrom(1, 3), (std::vector<std::string>{"[  1] ▌short", "[  2] ▌", Text(74, 'x')}));
}

TEST_F(Frame, AskKeyFoldsLettersOnly) {
  struct Case {
    Key typed;
    Key answer;
  };
  // Only a to z are folded; 0x82, digits, signs and extended keys come through unchanged.
  for (const Case& c : {Case{"y", "Y"},
                        {"Y", "Y"},
                        {"z", "Z"},
                        {"1", "1"},
                        {"&", "&"},
                        {"\x82", "\x82"},
                        {ExtendedKey(scan::Up), ExtendedKey(scan::Up)}}) {
    SCOPED_TRACE(testing::PrintToString(c.typed));
    test::Session session{Press(c.typed)};
    Screen& screen = session.console.screen;
    PrintText(screen, "Sure?");
    AskKey(session.editor);
    EXPECT_EQ(session.editor.LastKey, c.answer);
    EXPECT_EQ(screen.Row(1).substr(0, 10 + c.answer.size()), "Sure? --> " + c.answer);
    EXPECT_EQ(screen.CursorRow(), 2);
  }
}

TEST_F(Frame, WaitForKeyLeavesNoTraceOfItsMarker) {
  console.screen.MoveCursor(3, 1);
  keys.Add({"q"});
  WaitForKey(editor);
  EXPECT_EQ(editor.LastKey, "q");
  // The marker is wiped out and the cursor returns to its place, so the second wait below draws in
  // row 3 again.
  EXPECT_EQ(Row(3), "");

  // A marker pass that ran out of keys shows the marker under the bars.
  EXPECT_THROW(WaitForKey(editor), KeysExhausted);
  EXPECT_EQ(Row(3), "      ▌");
  EXPECT_EQ(console.screen.CursorColumn(), 8);
}

TEST_F(Frame, ReadKeyNowTakesOnlyAWaitingKey) {
  ReadKeyNow(editor);
  EXPECT_EQ(editor.LastKey, "");
  keys.Add({"ab"});
  // Two keys are waiting; one is taken and the other stays for the next read.
  ReadKeyNow(editor);
  EXPECT_EQ(editor.LastKey, "a");
  EXPECT_EQ(keys.Left(), 1u);
}

}  // namespace
}  // namespace qp
