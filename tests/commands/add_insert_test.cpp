/*
 * Plays scripted keys through the add and insert commands, then compares the screen rows, the
 * text's lines and the editor's counters with what is expected. Tests that use Play type their
 * command as an answer at the prompt; the others call AddCommand or InsertCommand directly, with
 * the text and current line set up beforehand. The keys are queued before the command runs, since
 * it reads its answers from that script.
 */
#include <gtest/gtest.h>

#include "commands/line_commands.hpp"
#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified
using AddInsert = EditorFixture;

const std::string AddHeading = Prefix + "ADD new lines below (Blank Line to END)";
const std::string LinesFull = Prefix + "*** LINES FULL ***";
const std::string Working = Prefix + "Working...*** Any Higher Line # Increased by 1 ***";

TEST_F(AddInsert, AddingToAnEmptyTextStartsANewFile) {
  keys.Add({"a\r", "first\r", "  \r", "\r"});
  EXPECT_FALSE(Play(Continuation::PromptEntry));  // any command starts adding
  EXPECT_EQ(RowsFrom(1, 7),
            Join({{"To create a new file:", AddHeading, "[  1] ▌first", "[  2] ▌", "[  3] ▌"},
                  StatusAndPrompt(2, 2)}));
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"first", "  "}));
}

// Regression: a command with a line number on an empty text, such as D5, left line 5 current
// while the lines typed were added.
TEST_F(AddInsert, ALineNumberTypedOnAnEmptyTextIsNotKeptWhileAdding) {
  keys.Add({"D5\r", "first\r"});
  EXPECT_FALSE(Play(Continuation::PromptEntry));
  EXPECT_EQ(editor.LineCount, 1);
  EXPECT_EQ(editor.CurrentLine, 0);
}

TEST_F(AddInsert, EmptyFirstAnswerOnAnEmptyTextAddsNothing) {
  keys.Add({"\r"});
  EXPECT_EQ(AddCommand(editor), Continuation::PromptEntry);
  EXPECT_EQ(editor.LineCount, 0);
  EXPECT_EQ(editor.CurrentLine, 0);
}

TEST_F(AddInsert, AddingShowsTheLastTwoLinesFirst) {
  HoldNumbered(40);
  keys.Add({"\r"});
  AddCommand(editor);
  EXPECT_EQ(RowsFrom(1, 4), (Rows{"[ 39] ▌line 39", "[ 40] ▌line 40", AddHeading, "[ 41] ▌"}));
  EXPECT_EQ(editor.CurrentLine, 40);
  EXPECT_EQ(editor.LineCount, 40);
}

TEST_F(AddInsert, AddingToOneLineShowsOnlyThatLine) {
  Hold({"only"});
  keys.Add({"\r"});
  AddCommand(editor);
  EXPECT_EQ(RowsFrom(1, 3), (Rows{"[  1] ▌only", AddHeading, "[  2] ▌"}));
}

TEST_F(AddInsert, AddingStopsAtTheLimit) {
  HoldNumbered(998);
  // One answer brings 998 lines to 999, and the command then ends by itself, without an empty
  // answer.
  keys.Add({"last\r"});
  EXPECT_EQ(AddCommand(editor), Continuation::PromptEntry);
  EXPECT_EQ(RowsFrom(3, 5), (Rows{AddHeading, "[999] ▌last", LinesFull}));
  EXPECT_EQ(editor.LineCount, 999);
  EXPECT_EQ(editor.CurrentLine, 998);

  ScriptedKeys none;
  AddCommand(editor);  // with 999 lines nothing is read
  EXPECT_EQ(RowsFrom(6, 9), (Rows{"[998] ▌line 998", "[999] ▌last", AddHeading, LinesFull}));
}

TEST_F(AddInsert, InsertPutsOneLineAfterTheCurrentOne) {
  HoldNumbered(3);
  keys.Add({"I1\r", "new\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"line 1", "new", "line 2", "line 3"}));
  EXPECT_EQ(RowsFrom(3, 7),
            (Rows{"[  1] ▌line 1", "[  2] ▌new", Working, "[  2] ▌new", StatusLine(4, 2)}));
  // The staging slot still holds the typed line after the insertion is over.
  EXPECT_EQ(editor.TextBuffer[StagingSlot], "new");
}

TEST_F(AddInsert, InsertAfterTheLastLineStillSaysLinesMove) {
  HoldNumbered(2);
  editor.CurrentLine = 2;
  keys.Add({"end\r"});
  InsertCommand(editor);
  EXPECT_EQ(RowsFrom(1, 4), (Rows{"[  2] ▌line 2", "[  3] ▌end", Working, "[  3] ▌end"}));
  EXPECT_EQ(editor.CurrentLine, 3);
}

TEST_F(AddInsert, InsertOnLineZeroMakesLineOne) {
  HoldNumbered(2);
  editor.CurrentLine = 0;
  keys.Add({"\r"});
  InsertCommand(editor);
  EXPECT_EQ(RowsFrom(1, 3), (Rows{"[  1] ▌", Working, "[  1] ▌"}));
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"", "line 1", "line 2"}));
}

TEST_F(AddInsert, InsertIntoAFullTextDropsTheTypedLine) {
  HoldNumbered(999);
  editor.CurrentLine = 5;
  keys.Add({"lost\r"});
  InsertCommand(editor);
  EXPECT_EQ(RowsFrom(1, 3), (Rows{"[  5] ▌line 5", "[  6] ▌lost", LinesFull}));
  EXPECT_EQ(editor.LineCount, 999);
  EXPECT_EQ(editor.TextBuffer[6], "line 6");
  EXPECT_EQ(editor.CurrentLine, 5);
}

}  // namespace
}  // namespace qp
