// A file of today's systems in the real program: Unix line ends and UTF-8 text, shown as
// glyphs, edited with keys typed into tmux, and saved back in the form it came in.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/expected_rows.hpp"
#include "support/leave_program.hpp"
#include "support/temporary_directory.hpp"
#include "support/tmux.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified

TEST(ProgramForms, AUnixUtf8FileEditedWithEIsSavedInItsForm) {
  TemporaryDirectory drive;
  drive.Write("U.TXT", "hello world\ncafe cr\xc3\xa8me\n\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97");
  Tmux tmux({QP_PROGRAM, "U.TXT"}, InDirectory(drive.Path()));
  ASSERT_TRUE(tmux.WaitForText("Lines are numbered 1 to 3"));

  tmux.Type("e2");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("EDIT->▌"));
  tmux.Type("3 1dié");  // copy three, delete the e, insert é
  ASSERT_TRUE(tmux.WaitForText("EDIT->▌caf█é"));
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("[  2] ▌café crème"));

  tmux.Type("f");
  tmux.Press("Enter");
  tmux.Type("═");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("[  3] ▌╔═╗"));

  tmux.Type("s");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("Current filespec is: U.TXT"));
  tmux.Press("Enter");
  const Rows saved = {Prefix + "X=eXit.  New Filespec to SAVE or <Enter>:", StatusLine(3, 3),
                      CommandPrompt()};
  ASSERT_TRUE(tmux.WaitFor(
      [&](const Rows& rows) {
        return std::search(rows.begin(), rows.end(), saved.begin(), saved.end()) != rows.end();
      },
      "the status line after saving"));
  ASSERT_TRUE(LeaveProgram(tmux));
  EXPECT_EQ(drive.Read("U.TXT"),
            "hello world\ncaf\xc3\xa9 cr\xc3\xa8me\n\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97");
}

}  // namespace
}  // namespace qp
