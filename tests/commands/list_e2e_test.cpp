// The list view of the real program in a real terminal.
#include <gtest/gtest.h>

#include <string>

#include "support/expected_rows.hpp"
#include "support/temporary_directory.hpp"
#include "support/tmux.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified

constexpr int Lines = 100;

TEST(ListProgram, PagesDownTwiceUpOnceAndBackToTheCommands) {
  TemporaryDirectory drive;
  std::string bytes;
  for (int n = 1; n <= Lines; ++n)
    bytes += "line " + std::to_string(n) + "\r\n";
  drive.Write("HUNDRED.TXT", bytes + "\x1a");
  Tmux tmux({QP_PROGRAM}, InDirectory(drive.Path()));
  ASSERT_TRUE(tmux.WaitForText(FirstQuestion));
  tmux.Type("HUNDRED.TXT");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText(StatusLine(Lines, 1)));

  tmux.Type("L");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("LIST: Arrw keys"));
  tmux.Press("PgDn");
  ASSERT_TRUE(tmux.WaitForText(NumberedRow(21)));
  tmux.Press("PgDn");
  ASSERT_TRUE(tmux.WaitForText(NumberedRow(41)));
  tmux.Press("PgUp");
  ASSERT_TRUE(
      tmux.WaitFor([](const Rows& rows) { return rows.size() > 22 && rows[22] == NumberedRow(21); },
                   "the page upward ending on line 21"));
  tmux.Type("/");
  ASSERT_TRUE(tmux.WaitForText(StatusLine(Lines, 21)));

  Rows expected = {NumberedRow(40), NumberedRow(41)};
  for (int line = 40; line >= 21; --line)
    expected.push_back(NumberedRow(line));
  expected.push_back(StatusLine(Lines, 21));
  expected.push_back(CommandPrompt());
  expected.push_back("");  // the row below the text area stays blank
  EXPECT_EQ(tmux.Capture(), expected) << Dump(tmux.Capture());
}

}  // namespace
}  // namespace qp
