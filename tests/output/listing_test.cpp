/*
 * Plays the P command from the command prompt and checks both the questions on the screen and the
 * exact bytes sent to the printer. The keys are queued in the order the command reads them: P with
 * Enter, a single key for the line numbers, then the lowest and the highest line, each closed by
 * Enter. The expected printout is put together from a header, the text lines and six empty lines.
 * Where a test runs through a table of cases, each case has its own session, because the printed
 * bytes pile up within one.
 */
#include "output/listing.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/failure.hpp"
#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified
using Print = EditorFixture;

const std::string LineEnd = "\r\n";
const std::string Ready = Prefix + "Ready printer...";
// The blank at the end is kept because the echo of the pressed key is appended directly.
const std::string Question = Prefix + "X=eXit.  PRINT index line numbers (Y/N)? --> ";
const std::string SixEmptyLines = LineEnd + LineEnd + LineEnd + LineEnd + LineEnd + LineEnd;

// The header rows for a file specification that leaves the time its place in column 40.
std::string Header(const std::string& fileSpec) {
  // Seven blanks and at most 32 characters fill the 39 columns before the time. A longer name
  // would be cut here, so the test for long names builds its first row itself.
  std::string row = "       " + fileSpec;
  row.resize(39, ' ');
  return row + SessionTime + LineEnd + LineEnd;
}

// Both ends are included, and the texts are those that HoldNumbered puts into the buffer.
std::string Unnumbered(int lowest, int highest) {
  std::string body;
  for (int n = lowest; n <= highest; ++n)
    body += "       line " + std::to_string(n) + LineEnd;
  return body;
}

TEST_F(Print, AsksThreeQuestionsAndPrintsTheNumberedText) {
  // The empty line in the middle must still be printed, with its number and the two blanks behind
  // it.
  Hold({"first", "", "third"});
  editor.FileSpec = "NOTES.TXT";
  // Enter alone takes the bounds shown in the question, here 1 and 3.
  keys.Add({"P\r", "y", "\r", "\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(RowsFrom(3, 9),
            (Rows{Ready, Question + "Y", Prefix + "Enter LOWEST  line # to print ( 1 to 3 )?",
                  Prefix + "Enter HIGHEST line # to print ( 1 to 3 )?",
                  Prefix + "Printing index lines 1 to 3 ...", StatusLine(3, 0), CommandPrompt()}));
  EXPECT_EQ(printed, Header("NOTES.TXT") + "<  1>  first" + LineEnd + "<  2>  " + LineEnd +
                         "<  3>  third" + LineEnd + SixEmptyLines);
  // The last key is kept in upper case, and the line numbers typed after it do not replace it.
  EXPECT_EQ(editor.LastKey, "Y");
}

TEST_F(Print, WithoutNumbersEveryLineStandsBehindSevenBlanks) {
  HoldNumbered(6);
  keys.Add({"P\r", "n", "5\r", "6\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(printed, Header("") + Unnumbered(5, 6) + SixEmptyLines);
}

TEST_F(Print, Line999FillsTheNumberField) {
  HoldNumbered(999);
  keys.Add({"P\r", "Y", "998\r", "\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(printed,
            Header("") + "<998>  line 998" + LineEnd + "<999>  line 999" + LineEnd + SixEmptyLines);
}

TEST_F(Print, ALineLongerThanTheRoomBehindItsNumberStartsOnTheNextPrinterLine) {
  const std::string digits = "0123456789";
  std::string longLine;
  while (longLine.size() < 100)
    longLine += digits;
  // A printer line has 80 columns and the number takes 7, which leaves 73. With 73 characters the
  // full line is ended once by the wrap and once by its own line end. With 74 the text moves below
  // the number, and with 100 it is split there into 80 and 20.
  const struct {
    std::size_t length;
    std::string printed;
  } cases[] = {
      {73, "<  1>  " + longLine.substr(0, 73) + LineEnd + LineEnd},  // fills the printer line
      {74, "<  1>  " + LineEnd + longLine.substr(0, 74) + LineEnd},
      {100,
       "<  1>  " + LineEnd + longLine.substr(0, 80) + LineEnd + longLine.substr(80, 20) + LineEnd},
  };
  for (const auto& c : cases) {
    Session session{"P\r", "y", "\r", "\r"};
    session.Hold({longLine.substr(0, c.length)});
    session.Play(Continuation::PromptEntry);
    EXPECT_EQ(session.printed, Header("") + c.printed + SixEmptyLines) << c.length;
  }
}

TEST_F(Print, ALongFileSpecPutsTheTimeOnASecondHeaderLine) {
  const std::string longest(32, 'A');
  const std::string tooLong(33, 'B');
  const struct {
    std::string fileSpec;
    // A name of 33 characters would reach column 40, so it gets a line of its own and the time
    // follows on the next, still in column 40.
    std::string header;
  } cases[] = {
      {longest, Header(longest)},
      {tooLong, "       " + tooLong + LineEnd + Header("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "a file specification of " << c.fileSpec.size() << " characters");
    Session session{"P\r", "n", "\r", "\r"};
    session.Hold({"x"});
    session.editor.FileSpec = c.fileSpec;
    session.Play(Continuation::PromptEntry);
    EXPECT_EQ(session.printed, c.header + "       x" + LineEnd + SixEmptyLines);
  }
}

TEST_F(Print, LineNumbersOutOfRangeAreClampedSilently) {
  // The lowest line is bounded to 1 to 50. For the highest, nothing, zero, a negative number or
  // one past the end all mean 50, while 3 after a lowest of 10 is raised to 10.
  const struct {
    std::string lowest, highest;
    int printedFrom, printedTo;
  } cases[] = {
      {"", "", 1, 50},      {"0", "", 1, 50},     {"-7", "", 1, 50},
      {"60", "", 50, 50},   {"10", "3", 10, 10},  {"10", "0", 10, 50},
      {"10", "-2", 10, 50}, {"10", "99", 10, 50}, {"10", "20", 10, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.lowest) + " to " + testing::PrintToString(c.highest));
    Session session{"P\r", "n", c.lowest + "\r", c.highest + "\r"};
    session.HoldNumbered(50);
    session.Play(Continuation::PromptEntry);
    const std::string typed = c.highest.empty() ? "" : " " + c.highest;
    const std::string from = std::to_string(c.printedFrom);
    // The second question already shows the bounded lowest line: an answer of 60 gives "50 to 50".
    EXPECT_EQ(session.RowsFrom(6, 7),
              (Rows{Prefix + "Enter HIGHEST line # to print ( " + from + " to 50 )?" + typed,
                    Prefix + "Printing index lines " + from + " to " + std::to_string(c.printedTo) +
                        " ..."}));
    EXPECT_EQ(session.printed, Header("") + Unnumbered(c.printedFrom, c.printedTo) + SixEmptyLines);
  }
}

TEST_F(Print, OtherKeysAskAgainAndXLeavesWithoutPrinting) {
  Hold({"a"});
  keys.Add({"P\r", "q", Press(ExtendedKey(scan::Up)), "x"});
  Play(Continuation::PromptEntry);
  // A wrong key is echoed, and then both rows come again. The arrow key has the same effect, and a
  // small x is taken as X.
  EXPECT_EQ(RowsFrom(3, 4), (Rows{Ready, Question + "Q"}));
  EXPECT_EQ(Row(5), Ready);
  EXPECT_EQ(RowsFrom(7, 9), (Rows{Ready, Question + "X", StatusLine(1, 0)}));
  EXPECT_EQ(printed, "");
}

TEST_F(Print, APrinterFailureIsReportedEveryTimeAndTheEditorGoesOn) {
  Hold({"a", "b"});
  // The very first write fails, so the error comes up before anything is printed, with or without
  // line numbers.
  editor.printer = [](std::string_view) { Fail(ErrorCode::OutOfPaper); };
  const Rows reported =
      Join({{Prefix + "*** Error 27 in line 5220  ***"}, HelpBox(), StatusAndPrompt(2, 0)});
  keys.Add({"P\r", "y", "\r", "\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(RowsFrom(8, 15), reported);
  keys.Add({"P\r", "n", "2\r", "\r"});
  Play(Continuation::PromptEntry);
  // Counted on from row 15, the second report would take rows 21 to 28. The screen has scrolled up
  // by four rows, which puts it on rows 17 to 24.
  EXPECT_EQ(RowsFrom(17, 24), reported);
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"a", "b"}));
}

}  // namespace
}  // namespace qp
