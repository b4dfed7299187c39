/*
 * Checks the text search on its own and then the F command that shows its matches. The command
 * tests put lines into a session, play the command and its search text as keys, and compare the
 * rows from the prompt down to the status line. That line also tells which line is current
 * afterwards, which depends on whether the search ran to its end or was left at a pause.
 */
#include <gtest/gtest.h>

#include "search/search.hpp"
#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified
using Find = EditorFixture;

// The prompt row as shown, trailing blanks trimmed.
std::string FindRow(const std::string& typed) {
  const std::string row = Prefix + "Enter search string to FIND :";
  return typed.empty() ? row : row + " " + typed;
}
const std::string Pause = Prefix + "X=eXit.    Any key to continue  --> ";

TEST(FindText, PositionsAreCountedFromOneAndZeroMeansNone) {
  struct Case {
    std::string_view line, text;
    std::size_t start, position;
  };
  // The start itself counts as a place to match, so "b" in "ab" is found from 2 but not from 3. An
  // empty text matches at the start as long as a character stands there, which an empty line
  // cannot offer.
  for (const Case& c :
       {Case{"xabcx", "abc", 1, 2}, Case{"abcabc", "abc", 2, 4}, Case{"abc", "ABC", 1, 0},
        Case{"abc", "abcd", 1, 0}, Case{"ab", "b", 2, 2}, Case{"ab", "b", 3, 0},
        Case{"ab", "", 2, 2}, Case{"ab", "", 3, 0}, Case{"", "", 1, 0}})
    EXPECT_EQ(FindText(c.line, c.text, c.start), c.position)
        << c.line << " / " << c.text << " from " << c.start;
}

TEST(FindCommand, ShowsEachLineHoldingTheTextOnceAndEndsOnTheLastLine) {
  struct Case {
    std::vector<Text> lines;
    std::string command, text;
    Rows shown;
  };
  const Case cases[] = {
      {{"abc", "ABC", "xabcx"}, "F", "abc", {"[  1] ▌abc", "[  3] ▌xabcx"}},
      {{"banana"}, "f", "a", {"[  1] ▌banana"}},
      {{"one", "", "three"}, "F", "", {"[  1] ▌one", "[  3] ▌three"}},
      {{"one", "two"}, "F", "none", {}},
      {{"a1", "a2", "b3"}, "F3", "a", {"[  1] ▌a1", "[  2] ▌a2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + testing::PrintToString(c.text));
    Session session{c.command + "\r", c.text + "\r"};
    // Raising the count first puts the first line at index 1.
    for (const Text& line : c.lines)
      session.editor.TextBuffer[++session.editor.LineCount] = line;
    session.Play(Continuation::PromptEntry);
    const int lines = static_cast<int>(c.lines.size());
    // Without a match the status line moves up to row 4, and the last line still becomes the
    // current one.
    const int first = 4, after = first + static_cast<int>(c.shown.size());
    EXPECT_EQ(session.Row(3), FindRow(c.text));
    EXPECT_EQ(session.RowsFrom(first, after), Join({c.shown, {StatusLine(lines, lines)}}));
    EXPECT_EQ(LinesOf(session.editor), c.lines);
  }
}

TEST(FindCommand, PausesAfterEveryFifthMatch) {
  struct Case {
    int lines;
    std::string key, echo;
    Rows afterPause;
    int current;
  };
  const Case cases[] = {
      {7, "n", "N", {"[  6] ▌line 6", "[  7] ▌line 7"}, 7},
      {7, "x", "X", {}, 5},
      {7, "X", "X", {}, 5},
      {5, "n", "N", {}, 5},
      {5, "x", "X", {}, 5},
  };
  for (const Case& c : cases) {
    Session session{"F\r", "line\r", c.key};
    session.HoldNumbered(c.lines);
    session.Play(Continuation::PromptEntry);
    Rows firstFive;
    for (int n = 1; n <= 5; ++n)
      firstFive.push_back("[  " + std::to_string(n) + "] ▌line " + std::to_string(n));
    // Five matches fill rows 4 to 8 and the pause row 9; status and prompt end on row 11, or on 13
    // when two more matches follow.
    EXPECT_EQ(
        session.RowsFrom(4, 11 + static_cast<int>(c.afterPause.size())),
        Join({firstFive, {Pause + c.echo}, c.afterPause, StatusAndPrompt(c.lines, c.current)}))
        << c.lines << " lines, key " << c.key;
  }
}

}  // namespace
}  // namespace qp
