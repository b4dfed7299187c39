// Whole sessions of the program: start-up, loading and merging, the command loop and the
// error handler, keys in and screen out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "dialogue/startup.hpp"
#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified
using Program = EditorFixture;

// The nine rows end at the colon, because rows are compared without their trailing blanks. They
// serve two tests: the first start and the restart after "Run again", which must look the same.
const Rows StartUpRows = {
    "          QP - Quill Pad - IBM PC File Editor",
    "          Vers. 3.4   by the Quill Pad team",
    Rule(),
    "      This program is designed to edit ASCII text files.",
    "      BASIC programs must be saved in the ,A ASCII",
    "      format for editing.",
    Rule(),
    Prefix + "Enter the filespec of the file to be LOADED",
    Prefix + "? = Dir or <Enter> to create a NEW file :",
};

// Fills the text with blanks up to the width, so that what is appended starts in the next column.
// A longer text would be cut to the width.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST_F(Program, StartUpShowsTheTitleAndAsksForAFile) {
  // No key is queued, so Play gives false: the program is still waiting for an answer. Only the
  // exit test, where both questions are answered, expects true.
  EXPECT_FALSE(Play());
  EXPECT_EQ(RowsFrom(1, 9), StartUpRows);
  EXPECT_EQ(Row(10), "");
  EXPECT_EQ(console.screen.CursorRow(), 9);
  // The cursor stands one blank behind the colon, where the typed name will appear, as the echo of
  // NOPE.TXT further down shows.
  EXPECT_EQ(console.screen.CursorColumn(), 52);
}

TEST_F(Program, LoadingAFileShowsTheHelpAndTheStatusLine) {
  // The closing 0x1A byte marks the end of the file and must not become a fourth line.
  driveA.Write("PROG.BAS", "10 PRINT\r\n20 END\r\n30 REM\r\n\x1a");
  keys.Add({"PROG.BAS\r"});
  EXPECT_FALSE(Play());
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"10 PRINT", "20 END", "30 REM"}));
  EXPECT_EQ(editor.FileSpec, "PROG.BAS");
  // The help box fills five rows, the status line and prompt two more. The empty eighth row shows
  // that nothing of the title screen is left below them.
  EXPECT_EQ(RowsFrom(1, 8), Join({HelpBox(), StatusAndPrompt(3, 1), {""}}));
}

TEST_F(Program, ProgressFigureStandsRightOfTheTitleText) {
  driveA.Write("PROG.BAS", "10 PRINT\r\n20 END\r\n30 REM\r\n");
  // The steps are called one by one, since a whole session would replace the title with the help
  // box before the figure could be read. The file has to be open before the buffer is filled from
  // it.
  TitleScreen(editor);
  files.OpenForInput("PROG.BAS");
  ReadFileIntoBuffer(editor);
  // Padding to 39 puts the figure in column 40. It shows 3, the count after the last line.
  EXPECT_EQ(Row(6), Padded("      format for editing.", 39) + "Index Line # 3");
}

TEST_F(Program, LoadingStopsAt999Lines) {
  std::string bytes;
  for (int n = 1; n <= 1005; ++n)
    bytes += "line " + std::to_string(n) + "\r\n";
  driveA.Write("BIG.TXT", bytes);
  driveA.Write("MORE.TXT", "more\r\n");
  // The merge is tried while the text is already full. The count must stay at 999 and the last
  // line must still be the one from BIG.TXT.
  keys.Add({"BIG.TXT\r", "&\r", "MORE.TXT\r"});
  EXPECT_FALSE(Play());
  EXPECT_EQ(editor.LineCount, 999);
  EXPECT_EQ(editor.TextBuffer[999], "line 999");
  EXPECT_EQ(RowsFrom(1, 7), Join({HelpBox(), StatusAndPrompt(999, 1)}));
}

TEST_F(Program, LoadingCutsLongLinesAndStopsAtTheEndMark) {
  driveA.Write("ODD.TXT", Text(300, 'x') + "\r\nshort\r\n\x1a" + "hidden\r\n");
  keys.Add({"ODD.TXT\r"});
  EXPECT_FALSE(Play());
  // Nothing of the long line is lost: 300 characters become one line of 255 and one of the
  // remaining 45. What follows the end mark is not read.
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{Text(255, 'x'), Text(45, 'x'), "short"}));
}

TEST_F(Program, MergingAppendsBehindTheText) {
  driveA.Write("A.TXT", "a1\r\na2\r\n");
  // This file ends its lines with a bare line feed, and the other one with carriage return and
  // line feed. Both forms must give the same kind of line.
  driveB.Write("B.TXT", "b1\nb2\n");
  keys.Add({"A.TXT\r", "&\r", "B:B.TXT\r"});
  EXPECT_FALSE(Play());
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"a1", "a2", "b1", "b2"}));
  // The file specification follows the file loaded last, although the text now holds lines from
  // both.
  EXPECT_EQ(editor.FileSpec, "B:B.TXT");
  EXPECT_EQ(RowsFrom(1, 7), Join({HelpBox(), StatusAndPrompt(4, 1)}));
}

TEST_F(Program, LeavingAMergeWithXOrEnterMergesNothing) {
  for (const char* answer : {"X\r", "x\r", "\r"}) {
    SCOPED_TRACE(testing::PrintToString(answer));
    // A new session for each answer keeps the screen and the text of one case out of the next.
    test::Session session{"&\r", answer};
    session.Hold({"kept"});
    session.editor.CurrentLine = 1;
    // Set beforehand so that the clearing shows: leaving the merge keeps the text and the current
    // line but empties the file specification.
    session.editor.FileSpec = "OLD";
    EXPECT_FALSE(session.Play(Continuation::PromptEntry));
    EXPECT_EQ(LinesOf(session.editor), std::vector<Text>{"kept"});
    EXPECT_EQ(session.editor.FileSpec, "");
    EXPECT_EQ(session.RowsFrom(1, 7), Join({HelpBox(), StatusAndPrompt(1, 1)}));
  }
}

TEST_F(Program, AMissingFileAsksAgain) {
  keys.Add({"NOPE.TXT\r"});
  EXPECT_FALSE(Play());
  // Row 9 is the last row of the title screen, so the message and the two question rows follow
  // directly, without the title being drawn again.
  EXPECT_EQ(RowsFrom(9, 12), (Rows{Prefix + "? = Dir or <Enter> to create a NEW file : NOPE.TXT",
                                   Prefix + "*** File not found ***",
                                   Prefix + "Enter the filespec of the file to be LOADED",
                                   Prefix + "? = Dir or <Enter> to create a NEW file :"}));
}

TEST_F(Program, AMissingFileInAMergeAsksAgainForAMerge) {
  Hold({"kept"});
  keys.Add({"&\r", "NOPE\r"});
  EXPECT_FALSE(Play(Continuation::PromptEntry));
  // The status line and the prompt with "&" take rows 1 and 2. After the failure the merge heading
  // comes back too, and the question still offers X instead of a new file.
  EXPECT_EQ(RowsFrom(3, 9),
            (Rows{Prefix + "To MERGE another file -",
                  Prefix + "Enter the filespec of the file to be LOADED",
                  Prefix + "? = Dir or X to eXit : NOPE", Prefix + "*** File not found ***",
                  Prefix + "To MERGE another file -",
                  Prefix + "Enter the filespec of the file to be LOADED",
                  Prefix + "? = Dir or X to eXit :"}));
}

TEST_F(Program, DirectoryListingOfADrive) {
  // Six entries of 12 characters with a blank between them take 77 columns. A seventh would need
  // 90, so G goes to a second row.
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT", "F.TXT", "G.TXT"})
    driveA.Write(name, "");
  // The drive is a single key without Enter, and its echo is in upper case.
  keys.Add({"?\r", "a"});
  EXPECT_FALSE(Play());
  EXPECT_EQ(RowsFrom(9, 16),
            (Rows{Prefix + "? = Dir or <Enter> to create a NEW file : ?",
                  Prefix + "Which drive (A/B) --> A", Rule(),
                  "A       .TXT B       .TXT C       .TXT D       .TXT E       .TXT F       .TXT",
                  "G       .TXT", Rule(), Prefix + "Enter the filespec of the file to be LOADED",
                  Prefix + "? = Dir or <Enter> to create a NEW file :"}));
}

TEST_F(Program, ANameShownShortenedInTheListingLoadsItsFile) {
  // Both names shorten to the same six letters and the same three-letter extension, so only the
  // number behind the tilde tells them apart.
  driveA.Write("averylongname.text", "the long one\r\n");
  driveA.Write("averylongother.text", "the other one\r\n");
  keys.Add({"?\r", "a"});
  EXPECT_FALSE(Play());
  EXPECT_EQ(Row(12), "AVERYL~1.TEX AVERYL~2.TEX");
  keys.Add({"AVERYL~2.TEX\r"});
  // The second run goes on in the load dialogue of the same session, with the listing already
  // shown. Loading by the short name must reach the second file, and the specification stays as
  // typed.
  EXPECT_FALSE(Play(Continuation::LoadDialogue));
  EXPECT_EQ(LinesOf(editor), std::vector<Text>{"the other one"});
  EXPECT_EQ(editor.FileSpec, "AVERYL~2.TEX");
}

TEST_F(Program, DirectoryOfAnEmptyDriveIsNotFound) {
  keys.Add({"?\r", "b"});
  EXPECT_FALSE(Play());
  // The rule above the listing is already out when the drive turns out to be empty. The rule below
  // it never follows.
  EXPECT_EQ(RowsFrom(10, 13),
            (Rows{Prefix + "Which drive (A/B) --> B", Rule(), Prefix + "*** File not found ***",
                  Prefix + "Enter the filespec of the file to be LOADED"}));
}

TEST_F(Program, QuestionMarkWithAnotherDriveKeyIsAFileName) {
  keys.Add({"?\r", "c"});
  EXPECT_FALSE(Play());
  // No rule is shown here, unlike for an empty drive: the listing is not begun, and the "?" itself
  // is looked up as a file.
  EXPECT_EQ(RowsFrom(10, 12),
            (Rows{Prefix + "Which drive (A/B) --> C", Prefix + "*** File not found ***",
                  Prefix + "Enter the filespec of the file to be LOADED"}));
}

TEST_F(Program, XAtStartUpGoesOnWithAnEmptyText) {
  keys.Add({"X\r"});
  EXPECT_FALSE(Play());
  EXPECT_EQ(editor.LineCount, 0);
  EXPECT_EQ(RowsFrom(1, 7), Join({HelpBox(), StatusAndPrompt(0, 0)}));
}

TEST_F(Program, WithAnEmptyTextOnlyXAndQuestionMarkAreCommands) {
  struct Case {
    const char* command;
    std::string shown;  // the row after the command line, or the first row
  };
  // The match is exact: a small x, or an X with a number behind it, counts as no command here and
  // leads to adding lines.
  for (const Case& c : {Case{"X", Prefix + "EXIT...Was text file saved (Y/N)? -->"},
                        {"?", Rule()},
                        {"x", "To create a new file:"},
                        {"&", "To create a new file:"},
                        {"L", "To create a new file:"},
                        {"X5", "To create a new file:"}}) {
    SCOPED_TRACE(c.command);
    test::Session session{Text(c.command) + "\r"};
    EXPECT_FALSE(session.Play(Continuation::PromptEntry));
    // Adding starts on a fresh screen, so its heading is on row 1. The two real commands leave the
    // status line and prompt standing and answer on row 3.
    const bool adding = c.shown == "To create a new file:";
    EXPECT_EQ(session.Row(adding ? 1 : 3), c.shown);
  }
}

// The letters a text names as commands, each with whether it is shown taking a line number:
// "A" and "?" in "A,F,?" or "A=Add", "C" with a number in "Cn" or "Cn=Copy n".
std::vector<std::pair<char, bool>> NamedLetters(const std::vector<std::string>& names) {
  std::vector<std::pair<char, bool>> letters;
  for (const std::string& name : names)
    letters.emplace_back(name[0], name.size() == 2 && name[1] == 'n');
  // Sorting makes the order of the texts irrelevant. Duplicates stay in, so a letter named twice
  // fails the comparison.
  std::sort(letters.begin(), letters.end());
  return letters;
}

// The names before "=" in the rows of the help box.
std::vector<std::string> HelpNames(const Rows& rows) {
  std::vector<std::string> names;
  // Each name runs from behind the last blank before "=" up to the "=". With the blank at index 4
  // and "=" at 7, two characters from index 5 are taken, such as "Cn". A name at the very start of
  // a row works too, since npos + 1 wraps to 0.
  for (const std::string& row : rows)
    for (std::size_t at = row.find('='); at != std::string::npos; at = row.find('=', at + 1))
      names.push_back(row.substr(row.rfind(' ', at) + 1, at - row.rfind(' ', at) - 1));
  return names;
}

// The names between the brackets of the command prompt: "(A,F,? or Cn,Dn)".
std::vector<std::string> PromptNames(const std::string& row) {
  std::string list = row.substr(row.find('(') + 1, row.find(')') - row.find('(') - 1);
  // The " or " becomes one more comma, so that a single separator is left to split at. The prompt
  // must contain it: replace throws when find gives npos.
  list.replace(list.find(" or "), 4, ",");
  std::vector<std::string> names;
  // The last name has no comma behind it, so the end of the list stands in for one. For "A,F" the
  // start moves from 0 to 2 and then to 4, past the size of 3, which ends the loop.
  for (std::size_t from = 0; from <= list.size();) {
    const std::size_t comma = std::min(list.find(',', from), list.size());
    names.push_back(list.substr(from, comma - from));
    from = comma + 1;
  }
  return names;
}

// The prompt and the help box are fixed texts, kept apart from the table of commands: they
// name each command of the table once, with an n for those that take a line, and no other.
TEST_F(Program, ThePromptAndTheHelpNameEveryCommandOfTheTable) {
  std::vector<std::pair<char, bool>> table;
  for (const Command& command : Commands())
    table.emplace_back(command.letter, command.lineNumber != LineNumberUse::Ignored);
  std::sort(table.begin(), table.end());
  HoldNumbered(3);
  EXPECT_FALSE(Play(Continuation::HelpEntry));
  // Rows 2 to 4 are the help box without its two rules, and row 7 is the prompt below the status
  // line.
  EXPECT_EQ(NamedLetters(HelpNames(RowsFrom(2, 4))), table);
  EXPECT_EQ(NamedLetters(PromptNames(Row(7))), table);
}

TEST_F(Program, TheNumberAfterTheLetterSetsTheCurrentLine) {
  struct Case {
    const char* command;
    int current;
  };
  for (const Case& c : {Case{"E25", 20},
                        {"l12", 12},
                        {"L1.5", 2},
                        {"L 3", 3},
                        {"D0", 4},
                        {"D", 4},
                        {"K7", 7},
                        {"Z5", 5},
                        {"D12345", 4},
                        {"D-1", 4},
                        {"?9", 9}}) {
    SCOPED_TRACE(c.command);
    test::Session session{Text(c.command) + "\r"};
    session.HoldNumbered(20);
    session.editor.CurrentLine = 4;
    EXPECT_FALSE(session.Play(Continuation::PromptEntry));
    EXPECT_EQ(session.editor.CurrentLine, c.current);
  }
}

TEST_F(Program, RefusedCommandLinesOnlyShowThePromptAgain) {
  for (const char* command : {"D12345", "D-1", ""}) {
    SCOPED_TRACE(testing::PrintToString(command));
    test::Session session{Text(command) + "\r"};
    session.HoldNumbered(5);
    EXPECT_FALSE(session.Play(Continuation::PromptEntry));
    // The second status line and prompt stand directly below the first: no message comes between
    // them and the screen is not cleared.
    EXPECT_EQ(session.RowsFrom(1, 4),
              Join({StatusAndPrompt(5, 0, command), StatusAndPrompt(5, 0)}));
  }
}

TEST_F(Program, FreeSpaceAndHelpCommands) {
  HoldNumbered(3);
  keys.Add({"K7\r", "Z2\r"});
  EXPECT_FALSE(Play(Continuation::PromptEntry));
  EXPECT_EQ(RowsFrom(3, 11), Join({{Prefix + "Bytes free space = 254727"},
                                   StatusAndPrompt(3, 3, "Z2"),
                                   HelpBox(),
                                   {StatusLine(3, 2)}}));
}

TEST_F(Program, ACommandNumberOutOfRangeGetsTheGeneralReport) {
  HoldNumbered(20);
  editor.CurrentLine = 4;
  keys.Add({"L9E9\r"});
  EXPECT_FALSE(Play(Continuation::PromptEntry));
  // Unlike 25 in a text of 20 lines, 9E9 is not bounded to the last line but ends in the error
  // handler. The current line stays at 4.
  EXPECT_EQ(RowsFrom(3, 10),
            Join({{Prefix + "*** Error 6 in line 1070  ***"}, HelpBox(), StatusAndPrompt(20, 4)}));
}

TEST_F(Program, LineCommandsOnCurrentLineZeroTakeLineOne) {
  for (const char* command : {"C", "D", "E", "L"}) {
    SCOPED_TRACE(command);
    test::Session session{Text(command) + "\r"};
    // HoldNumbered leaves the current line at 0, the state each of these commands has to cope
    // with.
    session.HoldNumbered(5);
    EXPECT_FALSE(session.Play(Continuation::PromptEntry));
    EXPECT_EQ(session.editor.CurrentLine, 1);
  }
}

TEST_F(Program, ExitAskedTwiceEndsTheProgram) {
  HoldNumbered(2);
  // The two answers are single keys without Enter. The text is emptied even though no new run
  // follows.
  keys.Add({"X\r", "y", "n"});
  EXPECT_TRUE(Play(Continuation::PromptEntry));
  EXPECT_EQ(RowsFrom(3, 4), (Rows{Prefix + "EXIT...Was text file saved (Y/N)? --> Y",
                                  Prefix + "Run again (Y/N)? --> N"}));
  EXPECT_EQ(editor.LineCount, 0);
}

TEST_F(Program, ExitWithoutHavingSavedStays) {
  HoldNumbered(2);
  keys.Add({"X\r", "n"});
  EXPECT_FALSE(Play(Continuation::PromptEntry));
  // Answering N goes back to the prompt without asking about another run, and both lines are still
  // there.
  EXPECT_EQ(RowsFrom(3, 5),
            Join({{Prefix + "EXIT...Was text file saved (Y/N)? --> N"}, StatusAndPrompt(2, 0)}));
}

TEST_F(Program, RunAgainStartsAfreshWithEverythingReset) {
  HoldNumbered(2);
  // These fields get values other than their initial ones, so that a reset that misses one of them
  // shows.
  editor.FileSpec = "OLD.TXT";
  editor.CopyTarget = 7;
  editor.CountDigits = "12";
  editor.RepeatCount = 12;
  // Y answers whether the text was saved, and the Enter after it answers "Run again", where it
  // counts as yes.
  keys.Add({"X\r", "Y", "\r"});
  EXPECT_FALSE(Play(Continuation::PromptEntry));
  EXPECT_EQ(RowsFrom(1, 9), StartUpRows);
  EXPECT_EQ(editor.LineCount, 0);
  EXPECT_EQ(editor.CurrentLine, 0);
  EXPECT_EQ(editor.FileSpec, "");
  EXPECT_EQ(editor.CopyTarget, 0);
  EXPECT_EQ(editor.CountDigits, "");
  EXPECT_EQ(editor.RepeatCount, 0);
  // The old text itself must be gone, not just the line count.
  EXPECT_EQ(editor.TextBuffer[1], "");
}

}  // namespace
}  // namespace qp
