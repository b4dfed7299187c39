// The intraline editor in the real program: keys typed into tmux, the screen and the saved
// file read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/expected_rows.hpp"
#include "support/temporary_directory.hpp"
#include "support/tmux.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified

TEST(ProgramEdit, CountDeleteInsertAndEnterRebuildTheLine) {
  TemporaryDirectory drive;
  drive.Write("DEMO.TXT", "first line\r\nabcdefghij\r\nlast\r\n\x1a");
  Tmux tmux({QP_PROGRAM}, InDirectory(drive.Path()));
  ASSERT_TRUE(tmux.WaitForText(FirstQuestion));
  tmux.Type("DEMO.TXT");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("Command :"));

  tmux.Type("e2");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("EDIT->"));
  tmux.Type("2 2dixy");  // copy two, delete two, insert xy
  ASSERT_TRUE(tmux.WaitForText("EDIT->▌ab██xy"));
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("Current line # 3"));
  const Rows screen = tmux.Capture();
  const Rows expected = {
      Prefix + "EDIT:   n<C>  n<D>  <H>  <I>  <Q>  n<S>c  <X>  n< >  <Esc>  <?>",
      "[  2] ▌abcdefghij",
      "EDIT->▌ab██xyefghij",
      "[  2] ▌abxyefghij",
      StatusLine(3, 3),
  };
  EXPECT_NE(std::search(screen.begin(), screen.end(), expected.begin(), expected.end()),
            screen.end())
      << Dump(screen);

  tmux.Type("s");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("New Filespec to SAVE"));
  tmux.Press("Enter");
  const Rows saved = {Prefix + "X=eXit.  New Filespec to SAVE or <Enter>:", StatusLine(3, 3),
                      CommandPrompt()};
  ASSERT_TRUE(tmux.WaitFor(
      [&](const Rows& rows) {
        return std::search(rows.begin(), rows.end(), saved.begin(), saved.end()) != rows.end();
      },
      "the status line after saving"));
  EXPECT_EQ(drive.Read("DEMO.TXT"), "first line\r\nabxyefghij\r\nlast\r\n\x1a");
}

}  // namespace
}  // namespace qp
