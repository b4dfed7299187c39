/*
 * Checks the list view key by key: which lines a key shows, in which order, and which line is
 * current afterwards. The command prints its header and the current line, then acts on keys until
 * one leaves it, so the scripts end in a leaving key. Most tests call the command directly on a
 * numbered text; the last one goes through the command prompt to see what follows the list.
 */
#include <gtest/gtest.h>

#include "commands/line_commands.hpp"
#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified
using List = EditorFixture;

const std::string Header =
    Prefix + "LIST: Arrw keys  /=Commnds  X=eXit  ?=Help  <Home>=CLS  <PgUp>  <PgDn>";

Rows ListHelpRows() {
  return {Rule(),
          "    LIST Subcommands:" + std::string(17, ' ') + "/=Commands                 X=eXit",
          "<Up Arrow>=Scroll backward    <Left Arrow>=First line   ?=Help       <PgUp>",
          "<Down Arrow>=Scroll forward   <Right Arrow>=Last line   <Home>=CLS   <PgDn>", Rule()};
}

// Lines `from` to `to` of HoldNumbered as shown, in that order, upward or downward.
Rows Shown(int from, int to) {
  Rows rows;
  const int step = from <= to ? 1 : -1;
  // The bound is one step past `to`, so both ends are included: Shown(40, 21) gives 20 rows,
  // Shown(1, 1) one. It cannot give none, which is why the cases without movement use {}.
  for (int line = from; line != to + step; line += step)
    rows.push_back(NumberedRow(line));
  return rows;
}

ScriptedKeys::Typed Extended(std::uint8_t scanCode) {
  return Press(ExtendedKey(scanCode));
}

// A page is at most 20 lines and leaves out the current one: from 1 it shows 2 to 21, from 95 the
// five lines left. Upward the lines come in falling order. At an end of the text a page shows
// nothing and stays there.
TEST_F(List, KeysMoveThroughTheText) {
  struct Case {
    int start;
    std::uint8_t key;
    Rows shown;
    int end;
  };
  const Case cases[] = {
      {50, scan::Down, Shown(51, 51), 51},    {50, scan::Up, Shown(49, 49), 49},
      {50, scan::Left, Shown(1, 1), 1},       {50, scan::Right, Shown(100, 100), 100},
      {1, scan::PgDn, Shown(2, 21), 21},      {95, scan::PgDn, Shown(96, 100), 100},
      {99, scan::PgDn, Shown(100, 100), 100}, {100, scan::PgDn, {}, 100},
      {41, scan::PgUp, Shown(40, 21), 21},    {21, scan::PgUp, Shown(20, 1), 1},
      {15, scan::PgUp, Shown(14, 1), 1},      {3, scan::PgUp, Shown(2, 1), 1},
      {2, scan::PgUp, Shown(1, 1), 1},        {1, scan::PgUp, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.start << " key " << int(c.key));
    Session session{Extended(c.key), "/"};
    session.HoldNumbered(100);
    session.editor.CurrentLine = static_cast<LineNumber>(c.start);
    EXPECT_EQ(ListCommand(session.editor), Continuation::PromptEntry);
    const int rows = static_cast<int>(c.shown.size());
    // The blank row at the end makes sure that nothing more was printed.
    EXPECT_EQ(session.RowsFrom(1, rows + 3), Join({{Header, NumberedRow(c.start)}, c.shown, {""}}));
    EXPECT_EQ(session.editor.CurrentLine, c.end);
  }
}

// Only the single steps wrap around; a text of one line comes back to that line.
TEST_F(List, StepPastEitherEndShowsTheHelpAndGoesToTheOtherEnd) {
  struct Case {
    int lines, start;
    std::uint8_t key;
    int end;
  };
  for (const Case c : {Case{100, 100, scan::Down, 1}, Case{100, 1, scan::Up, 100},
                       Case{1, 1, scan::Down, 1}, Case{1, 1, scan::Up, 1}}) {
    SCOPED_TRACE(testing::Message()
                 << c.lines << " lines, from " << c.start << " key " << int(c.key));
    Session session{Extended(c.key), "/"};
    session.HoldNumbered(c.lines);
    session.editor.CurrentLine = static_cast<LineNumber>(c.start);
    ListCommand(session.editor);
    EXPECT_EQ(session.RowsFrom(1, 9),
              Join({{Header, NumberedRow(c.start)}, ListHelpRows(), {NumberedRow(c.end), ""}}));
    EXPECT_EQ(session.editor.CurrentLine, c.end);
  }
}

TEST_F(List, HomeClearsTheScreenAndStartsAgain) {
  HoldNumbered(10);
  editor.CurrentLine = 5;
  keys.Add({Extended(scan::Down), Extended(scan::Home), "/"});
  ListCommand(editor);
  EXPECT_EQ(RowsFrom(1, 3), (Rows{Header, NumberedRow(6), ""}));
  EXPECT_EQ(editor.CurrentLine, 6);
}

TEST_F(List, QuestionMarkShowsTheHelpAndTheLineAgain) {
  HoldNumbered(10);
  editor.CurrentLine = 5;
  keys.Add({"?/"});
  ListCommand(editor);
  EXPECT_EQ(RowsFrom(1, 9), Join({{Header, NumberedRow(5)}, ListHelpRows(), {NumberedRow(5), ""}}));
  EXPECT_EQ(editor.CurrentLine, 5);
}

TEST_F(List, OtherKeysAreIgnored) {
  HoldNumbered(10);
  editor.CurrentLine = 5;
  // G, H, I, K, M, P and Q have the codes of the scan codes acted on.
  keys.Add({"aGHIKMPQ\r\x1b", Extended(scan::F1), Extended(scan::End), Extended(scan::Del), "/"});
  // The extended keys in the script are ones the list has no use for; the blank row 3 shows that
  // Enter and Esc print nothing either.
  EXPECT_EQ(ListCommand(editor), Continuation::PromptEntry);
  EXPECT_EQ(RowsFrom(1, 3), (Rows{Header, NumberedRow(5), ""}));
  EXPECT_EQ(editor.CurrentLine, 5);
}

TEST_F(List, LeavingGoesBackToTheCommandsAndDropsAKeyTypedAhead) {
  struct Case {
    const char* key;
    bool help;
  };
  for (const Case c : {Case{"X", true}, Case{"x", true}, Case{"/", false}}) {
    SCOPED_TRACE(c.key);
    Session session{"l90\r", Extended(scan::PgDn), c.key, "D"};
    session.HoldNumbered(100);
    EXPECT_FALSE(session.Play(Continuation::PromptEntry));
    // X brings up the help box before the status line, the slash goes straight to it.
    const Rows after =
        c.help ? Join({HelpBox(), StatusAndPrompt(100, 100)}) : StatusAndPrompt(100, 100);
    EXPECT_EQ(session.RowsFrom(3, 15 + static_cast<int>(after.size())),
              Join({{Header, NumberedRow(90)}, Shown(91, 100), after, {""}}));
  }
}

}  // namespace
}  // namespace qp
