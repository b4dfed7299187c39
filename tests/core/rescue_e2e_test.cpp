// The real program keeps its text when its terminal closes, when it is told to stop, and on
// the break key.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "support/expected_rows.hpp"
#include "support/temporary_directory.hpp"
#include "support/tmux.hpp"

namespace qp {
namespace {

using test::TemporaryDirectory;
using test::Tmux;

const std::string KeptText = "alpha\r\nbeta\r\n\x1a";
// Runs the program between two readings of the terminal's modes, keeping its exit status.
const std::string BetweenModeReadings =
    "stty -g > modes-before; \"$0\"; status=$?; stty -g > modes-after; exit $status";

int OnlyChildOf(int pid) {
  int child = 0;
  std::ifstream("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children") >>
      child;
  return child;
}

struct RescueEnd : ::testing::Test {
  TemporaryDirectory drive;
  std::unique_ptr<Tmux> tmux;

  // Starts the program and types a new text of two lines, up to the command prompt.
  void SetUp() override {
    tmux = std::make_unique<Tmux>(
        std::vector<std::string>{"sh", "-c", BetweenModeReadings, QP_PROGRAM},
        test::InDirectory(drive.path()));
    ASSERT_TRUE(tmux->WaitForText(test::FirstQuestion));
    tmux->Press("Enter");
    for (const char* line : {"alpha", "beta", ""}) {
      tmux->Type(line);
      tmux->Press("Enter");
    }
    ASSERT_TRUE(tmux->WaitForText("Command :"));
  }

  int ProgramPid() const { return OnlyChildOf(tmux->CommandPid()); }
  bool ModesRestored() const {
    const std::string before = drive.Read("modes-before");
    return !before.empty() && before == drive.Read("modes-after");
  }
  std::string KeptFile() const { return (drive.path() / "QP.SAV").string(); }
  bool ShowsWhereTheTextIs() { return tmux->WaitForText("qp: the text is kept in " + KeptFile()); }
};

TEST_F(RescueEnd, TerminateSignal) {
  ASSERT_EQ(::kill(ProgramPid(), SIGTERM), 0);
  EXPECT_EQ(tmux->ExitStatus(), 128 + SIGTERM);
  EXPECT_EQ(drive.Read("QP.SAV"), KeptText);
  EXPECT_TRUE(ModesRestored());
  EXPECT_TRUE(ShowsWhereTheTextIs());
}

TEST_F(RescueEnd, HangUpSignal) {
  ASSERT_EQ(::kill(ProgramPid(), SIGHUP), 0);
  EXPECT_EQ(tmux->ExitStatus(), 128 + SIGHUP);
  EXPECT_EQ(drive.Read("QP.SAV"), KeptText);
  EXPECT_TRUE(ModesRestored());
}

TEST_F(RescueEnd, BreakKey) {
  tmux->Press("C-c");
  EXPECT_EQ(tmux->ExitStatus(), 0);
  EXPECT_EQ(drive.Read("QP.SAV"), KeptText);
  EXPECT_TRUE(ModesRestored());
  EXPECT_TRUE(tmux->WaitForText("*Break*"));
  EXPECT_TRUE(ShowsWhereTheTextIs());
}

TEST_F(RescueEnd, ClosedTerminal) {
  tmux.reset();  // the terminal goes away under the program
  const auto deadline = std::chrono::steady_clock::now() + Tmux::Patience;
  while (drive.Read("QP.SAV") != KeptText && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(drive.Read("QP.SAV"), KeptText);
}

}  // namespace
}  // namespace qp
