// Hostile input to the real program in a real terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/expected_rows.hpp"
#include "support/program_run.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified

TEST(HostileInputProgram, APasteOfAHundredThousandCharactersKeepsTheFirst255AtOnce) {
  ProgramRun run;
  ASSERT_TRUE(run.StartNewText());
  Tmux& tmux = *run.tmux;

  std::string paste;
  for (int n = 0; n < 100000; ++n)
    paste += static_cast<char>('a' + n % 26);
  tmux.Paste(paste);
  tmux.Press("Enter");
  // Within the usual patience: the refused keys ring once, not once each.
  ASSERT_TRUE(tmux.WaitForText("[  2] ▌"));
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText(StatusLine(1, 1)));
  tmux.Type("s");
  tmux.Press("Enter");
  tmux.Type("PASTE.TXT");
  tmux.Press("Enter");
  const auto saved = run.drive.Path() / "PASTE.TXT";
  ASSERT_TRUE(tmux.WaitFor([&](const Rows&) { return std::filesystem::exists(saved); }, "saved"));
  EXPECT_EQ(run.drive.Read("PASTE.TXT"), paste.substr(0, 255) + "\r\n\x1a");
}

}  // namespace
}  // namespace qp
