/*
 * Checks copying the current line to another place and deleting it after a question. Tests run
 * either from the command prompt with Play, where a number behind the letter picks the line first,
 * or by calling the command with the current line set. The state that links one copy to the next
 * is CopyTarget, the line the last copy went after: the next question offers the line behind it,
 * so a block can be copied with repeated empty answers. Tables of cases build a new Session per
 * case, so that no target, text or screen carries over.
 */
#include <gtest/gtest.h>

#include "commands/line_commands.hpp"
#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified
using Copy = EditorFixture;
using Delete = EditorFixture;

const std::string Increased = Prefix + "Working...*** Any Higher Line # Increased by 1 ***";
const std::string Decreased = Prefix + "Working...*** Any Higher Line # Decreased by 1 ***";

// The question as the screen shows it: CopyPrompt(1, "20") ends in "1 ? 20". Without an answer the
// row is expected to end at the question mark, with no blank behind it.
std::string CopyPrompt(int offered, const std::string& typed = "") {
  return Prefix + "COPY  (X=Exit)  Line # to INSERT AFTER: " + std::to_string(offered) + " ?" +
         (typed.empty() ? "" : " " + typed);
}

std::string DeleteQuestion(const std::string& answer) {
  return Prefix + "DELETE...Are you sure (Y/N)?  --> " + answer;
}

TEST_F(Copy, FirstCopyOffersLineOne) {
  HoldNumbered(3);
  keys.Add({"C\r", "\r"});
  EXPECT_FALSE(Play(Continuation::PromptEntry));
  EXPECT_EQ(
      RowsFrom(2, 8),
      Join({{CommandPrompt("C"), NumberedRow(1), CopyPrompt(1), Increased, LineRow(2, "line 1")},
            StatusAndPrompt(4, 2)}));
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"line 1", "line 1", "line 2", "line 3"}));
  EXPECT_EQ(editor.CopyTarget, 1);
}

TEST_F(Copy, BlockCopiedDownwardLineByLine) {
  HoldNumbered(30);
  keys.Add({"C10\r", "20\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(RowsFrom(3, 7),
            Join({{NumberedRow(10), CopyPrompt(1, "20"), Increased, LineRow(21, "line 10")},
                  {StatusLine(31, 11)}}));
  EXPECT_EQ(editor.CopyTarget, 20);

  struct Step {
    int copy;
    int current;
  };
  for (const Step step : {Step{22, 12}, Step{23, 13}}) {
    SCOPED_TRACE("the copy to line " + std::to_string(step.copy));
    keys.Add({"C\r", "\r"});
    Play(Continuation::PromptEntry);
    EXPECT_EQ(editor.CurrentLine, step.current);
    EXPECT_EQ(editor.CopyTarget, step.copy - 1);
  }
  EXPECT_EQ(RowsFrom(19, 22),
            (Rows{NumberedRow(12), CopyPrompt(22), Increased, LineRow(23, "line 12")}));
  EXPECT_EQ(LinesOf(editor).at(20), "line 10");
  EXPECT_EQ(LinesOf(editor).at(21), "line 11");
  EXPECT_EQ(LinesOf(editor).at(22), "line 12");
  EXPECT_EQ(LinesOf(editor).at(23), "line 21");
}

// A copy above the source pushes the source down by one, so the next source is two numbers on:
// from 10 to 12, then from 12 to 14. Stepping by one would copy the same line again.
TEST_F(Copy, BlockCopiedUpwardLineByLine) {
  HoldNumbered(30);
  keys.Add({"C10\r", "5\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(LinesOf(editor).at(5), "line 10");   // the copy, line 6
  EXPECT_EQ(LinesOf(editor).at(10), "line 10");  // the source, now line 11
  EXPECT_EQ(editor.CurrentLine, 12);             // the old line 11

  keys.Add({"C\r", "\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(RowsFrom(11, 14),
            (Rows{LineRow(12, "line 11"), CopyPrompt(6), Increased, LineRow(7, "line 11")}));
  EXPECT_EQ(LinesOf(editor).at(6), "line 11");
  EXPECT_EQ(editor.CurrentLine, 14);
  EXPECT_EQ(LinesOf(editor).at(13), "line 12");
}

TEST_F(Copy, CurrentLineAfterACopy) {
  struct Case {
    int lines, source;
    const char* answer;
    int copy, current;
  };
  for (const Case c : {
           Case{10, 5, "4\r", 5, 5},      // directly before: the copy keeps the source's number
           Case{10, 5, "5\r", 6, 6},      // directly after: the copy is the next line
           Case{50, 50, "49\r", 50, 50},  // the last line after the one before it
           Case{10, 10, "10\r", 11, 11},  // the last line after itself
           Case{10, 9, "2.5\r", 4, 11},   // halves round away from zero
           Case{10, 10, "3\r", 4, 11},    // before the last line: no line beyond the text
       }) {
    SCOPED_TRACE(testing::PrintToString(c.answer));
    Session session{c.answer};
    session.HoldNumbered(c.lines);
    session.editor.CurrentLine = static_cast<LineNumber>(c.source);
    EXPECT_EQ(CopyCommand(session.editor), Continuation::PromptEntry);
    EXPECT_EQ(session.editor.LineCount, c.lines + 1);
    // Rows 1 to 3 are the source, the question and the working message; the copy follows in row 4.
    EXPECT_EQ(session.Row(4), LineRow(c.copy, "line " + std::to_string(c.source)));
    EXPECT_EQ(session.editor.CurrentLine, c.current);
    EXPECT_EQ(session.editor.CopyTarget, c.copy - 1);
  }
}

TEST_F(Copy, RefusedAnswersChangeNothingAndSayNothing) {
  for (const char* answer : {"x\r", "X\r", "-3\r", "11\r"}) {
    SCOPED_TRACE(testing::PrintToString(answer));
    Session session{"C4\r", answer};
    session.HoldNumbered(10);
    // Target and staging slot get values of their own, so that a refusal coming after either was
    // written would show. The status line in row 5, right below the question, proves that no
    // message came between.
    session.editor.CopyTarget = 2;
    session.editor.TextBuffer[StagingSlot] = "staged";
    session.Play(Continuation::PromptEntry);
    EXPECT_EQ(LinesOf(session.editor).size(), 10u);
    EXPECT_EQ(session.editor.CopyTarget, 2);
    EXPECT_EQ(session.editor.TextBuffer[StagingSlot], "staged");
    EXPECT_EQ(session.editor.CurrentLine, 4);
    EXPECT_EQ(session.Row(5), StatusLine(10, 4));
  }
}

TEST_F(Copy, OfferedLineBeyondTheTextChangesNothing) {
  HoldNumbered(10);
  editor.CopyTarget = 10;  // the copy went after line 10, which was later deleted
  editor.LineCount = 9;
  keys.Add({"C4\r", "\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(RowsFrom(4, 5), (Rows{CopyPrompt(11), StatusLine(9, 4)}));
  EXPECT_EQ(editor.CopyTarget, 10);

  keys.Add({"C4\r", "9\r"});  // a typed line still works
  Play(Continuation::PromptEntry);
  EXPECT_EQ(editor.LineCount, 10);
  EXPECT_EQ(editor.TextBuffer[10], "line 4");
}

TEST_F(Copy, AnswerNotStartingWithANumberTakesTheOfferedLine) {
  for (const char* answer : {"xy\r", "abc 7\r", "0\r", "  \r"}) {
    SCOPED_TRACE(testing::PrintToString(answer));
    Session session{answer};
    session.HoldNumbered(10);
    session.editor.CurrentLine = 8;
    session.editor.CopyTarget = 2;
    CopyCommand(session.editor);
    EXPECT_EQ(session.editor.TextBuffer[4], "line 8");
    EXPECT_EQ(session.editor.CopyTarget, 3);
  }
}

TEST_F(Copy, AnswerWithACommaIsAskedAgain) {
  HoldNumbered(10);
  editor.CurrentLine = 2;
  keys.Add({"5,6\r", "7\r"});
  CopyCommand(editor);
  // The second question is a bare "? ", without the COPY text.
  EXPECT_EQ(RowsFrom(2, 5), (Rows{CopyPrompt(1, "5,6"), "?Redo from start", "? 7", Increased}));
  EXPECT_EQ(editor.TextBuffer[8], "line 2");
}

TEST_F(Copy, FullTextRefusesButKeepsTheNewTarget) {
  HoldNumbered(999);
  keys.Add({"C5\r", "10\r", "C\r"});
  EXPECT_FALSE(Play(Continuation::PromptEntry));
  EXPECT_EQ(RowsFrom(3, 9),
            Join({{NumberedRow(5), CopyPrompt(1, "10"), Prefix + "*** LINES FULL ***"},
                  StatusAndPrompt(999, 5, "C"),
                  {NumberedRow(5), CopyPrompt(11)}}));
  // Target and staging slot are written before the limit is checked, hence the offer of 11 in the
  // second question; the lines themselves have not moved.
  EXPECT_EQ(editor.LineCount, 999);
  EXPECT_EQ(editor.TextBuffer[11], "line 11");
  EXPECT_EQ(editor.TextBuffer[StagingSlot], "line 5");
}

TEST_F(Copy, AnswerTooLargeForALineNumberIsReported) {
  HoldNumbered(10);
  keys.Add({"C3\r", "9E9\r"});
  Play(Continuation::PromptEntry);
  // Unlike 11 in a text of 10 lines, which is refused in silence, this answer ends the command
  // with an error and the help box.
  EXPECT_EQ(RowsFrom(5, 11),
            Join({{Prefix + "*** Error 6 in line 2210  ***"}, HelpBox(), {StatusLine(10, 3)}}));
  EXPECT_EQ(editor.LineCount, 10);
}

// The answer is a single key without Enter, shown as a capital. The step to the next line stops at
// the last one, so 10 of 10 stays on 10.
TEST_F(Delete, RefusedMovesToTheNextLine) {
  struct Case {
    int line, next;
  };
  for (const Case c : {Case{7, 8}, Case{10, 10}}) {
    SCOPED_TRACE("line " + std::to_string(c.line));
    Session session{"D" + std::to_string(c.line) + "\r", "n"};
    session.HoldNumbered(10);
    session.Play(Continuation::PromptEntry);
    EXPECT_EQ(session.RowsFrom(3, 5),
              (Rows{NumberedRow(c.line), DeleteQuestion("N"), StatusLine(10, c.next)}));
    EXPECT_EQ(session.editor.LineCount, 10);
  }
}

TEST_F(Delete, ConfirmedShowsTheLineNowInItsPlace) {
  struct Case {
    int line;
    const char* answer;
    const char* shown;
    int current;
  };
  for (const Case c : {Case{4, "y", "line 5", 4}, Case{10, "Y", "line 9", 9}}) {
    SCOPED_TRACE("line " + std::to_string(c.line));
    Session session{"D" + std::to_string(c.line) + "\r", c.answer};
    session.HoldNumbered(10);
    session.Play(Continuation::PromptEntry);
    EXPECT_EQ(session.RowsFrom(3, 7),
              (Rows{NumberedRow(c.line), DeleteQuestion("Y"), Decreased,
                    LineRow(c.current, c.shown), StatusLine(9, c.current)}));
    EXPECT_EQ(session.editor.LineCount, 9);
  }
}

TEST_F(Delete, OnlyLineLeavesAnEmptyTextForAdding) {
  Hold({"only"});
  editor.TextBuffer[StagingSlot] = "staged";
  // With no line left, L starts adding instead of a list.
  keys.Add({"D\r", "y", "L\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(editor.LineCount, 0);
  EXPECT_EQ(editor.CurrentLine, 0);
  EXPECT_EQ(RowsFrom(1, 3), (Rows{"To create a new file:",
                                  Prefix + "ADD new lines below (Blank Line to END)", "[  1] ▌"}));

  // The command is called directly here, so that its own rows stay on the screen. The current line
  // is 0 after the deletion, and the row shown for it holds the staged text.
  Session shown{"y"};
  shown.Hold({"only"});
  shown.editor.CurrentLine = 1;
  shown.editor.TextBuffer[StagingSlot] = "staged";
  DeleteCommand(shown.editor);
  EXPECT_EQ(shown.RowsFrom(3, 4), (Rows{Decreased, LineRow(0, "staged")}));
}

}  // namespace
}  // namespace qp
