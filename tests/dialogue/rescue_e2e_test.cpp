// The real program keeps its text when its terminal closes, when it is told to stop, and on
// the break key.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/expected_rows.hpp"
#include "support/leave_program.hpp"
#include "support/program_run.hpp"

namespace qp {
namespace {

using test::ProgramRun;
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
  ProgramRun run{{}, {}, {"sh", "-c", BetweenModeReadings}};
  TemporaryDirectory& drive = run.drive;
  std::optional<Tmux>& tmux = run.tmux;

  // Starts the program and types a new text of two lines, up to the command prompt.
  void SetUp() override {
    ASSERT_TRUE(run.StartNewText());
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
  std::string KeptFile() const { return (drive.Path() / "QP.SAV").string(); }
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

// "Was text file saved? Y" is believed only as far as it is true.
TEST(EndOfARun, LeavingWithYesKeepsAChangedTextAndNamesItsFile) {
  for (const bool changed : {true, false}) {
    SCOPED_TRACE(changed ? "changed" : "as loaded");
    ProgramRun run(std::vector<test::DriveFile>{{"NOTE.TXT", "one\r\n"}});
    ASSERT_TRUE(run.StartTypingFile("NOTE.TXT"));
    Tmux& tmux = *run.tmux;
    const TemporaryDirectory& drive = run.drive;
    if (changed) {
      tmux.Type("i1");
      tmux.Press("Enter");
      tmux.Type("two");
      tmux.Press("Enter");
      ASSERT_TRUE(tmux.WaitForText("Lines are numbered 1 to 2"));
    }
    ASSERT_TRUE(test::LeaveProgram(tmux));
    const std::string kept = (drive.Path() / "NOTE.TXT.SAV").string();
    EXPECT_EQ(std::filesystem::exists(kept), changed);
    const test::Rows screen = tmux.CaptureWithHistory();
    const bool named =
        std::find(screen.begin(), screen.end(), "qp: the text is kept in " + kept) != screen.end();
    EXPECT_EQ(named, changed) << test::Dump(screen);
    if (changed) {
      EXPECT_EQ(drive.Read("NOTE.TXT.SAV"), "one\r\ntwo\r\n\x1a");
    }
  }
}

// Runs R S from the command prompt, replacing `oldText` by `newText` without questions.
void ReplaceWithoutQuestions(Tmux& tmux, const std::string& oldText, const std::string& newText) {
  tmux.Type("r");
  tmux.Press("Enter");
  tmux.Type("s");
  ASSERT_TRUE(tmux.WaitForText("to be REPLACED :"));
  tmux.Type(oldText);
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("replacement string :"));
  tmux.Type(newText);
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("each change (Y/N)? -->"));
  tmux.Type("n");
}

// Whether some row is a full row of the letter, either case: a piece of a long line shown.
bool ShowsARowOf(const test::Rows& rows, char letter) {
  return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
    return row.size() == 80 && std::all_of(row.begin(), row.end(), [&](char c) {
             return std::tolower(static_cast<unsigned char>(c)) == letter;
           });
  });
}

// Long work listens for ending signals. The lines are made long first (each of 254 a's grows
// to 32512); then every a is replaced by an A, which shows the whole long line each time. The
// tab in front of each line makes showing it cost what the line is long, so the run takes
// seconds however fast the build. A signal while it goes on ends it at once, keeping the text as
// it stands.
TEST(EndOfARun, AnEndingSignalStopsALongReplacementAtOnce) {
  constexpr std::size_t Lines = 200;
  const std::string line = "\t" + std::string(254, 'a');
  const std::string longLine = "\t" + std::string(254 * 128, 'a');
  const std::string replacedLine = "\t" + std::string(254 * 128, 'A');
  std::string file;
  for (std::size_t n = 0; n < Lines; ++n)
    file += line + "\r\n";
  ProgramRun run(std::vector<test::DriveFile>{{"LONG.TXT", file}});
  ASSERT_TRUE(run.StartTypingFile("LONG.TXT"));
  Tmux& tmux = *run.tmux;
  ReplaceWithoutQuestions(tmux, "a", std::string(128, 'a'));
  const auto backAtThePrompt = [](const test::Rows& rows) {
    bool menu = false;
    bool prompt = false;
    for (const std::string& row : rows) {
      menu |= row.find("REPLACE:") != std::string::npos;
      prompt |= row.find("Command :") != std::string::npos;
    }
    return prompt && !menu;
  };
  ASSERT_TRUE(tmux.WaitFor(backAtThePrompt, "the long lines made", std::chrono::seconds(60)));
  ReplaceWithoutQuestions(tmux, "a", "A");
  // Under way once the question is cleared away and a line has been shown, after its first
  // replacement.
  ASSERT_TRUE(tmux.WaitFor(
      [](const test::Rows& rows) {
        return ShowsARowOf(rows, 'a') &&
               std::none_of(rows.begin(), rows.end(), [](const std::string& row) {
                 return row.find("each change") != std::string::npos;
               });
      },
      "the second replacement under way", std::chrono::seconds(10)));

  const auto signalled = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(tmux.CommandPid(), SIGTERM), 0);
  EXPECT_EQ(tmux.ExitStatus(), 128 + SIGTERM);
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(1));

  std::vector<std::string> kept;
  const std::string bytes = run.drive.Read("LONG.TXT.SAV");
  for (std::size_t from = 0, end; (end = bytes.find("\r\n", from)) != std::string::npos;
       from = end + 2)
    kept.push_back(bytes.substr(from, end - from));
  // Lines done, the line it was on in part, and lines not reached, in that order.
  ASSERT_EQ(kept.size(), Lines);
  std::size_t stopped = 0;
  while (stopped < Lines && kept[stopped] == replacedLine)
    ++stopped;
  ASSERT_LT(stopped + 1, Lines) << "the replacement ended before the signal";
  const std::string& partly = kept[stopped];
  const std::size_t replaced = partly.find_first_not_of('A', 1);
  EXPECT_TRUE(stopped > 0 || replaced > 1) << "nothing was replaced";
  EXPECT_TRUE(partly.size() == longLine.size() && partly.find('A', replaced) == std::string::npos)
      << "line " << stopped + 1 << " is not replaced up to a place";
  for (std::size_t n = stopped + 1; n < Lines; ++n)
    ASSERT_TRUE(kept[n] == longLine) << "line " << n + 1 << " holds " << kept[n].size();
}

// Memory running out in the middle of long work ends the program, but the text is kept as it
// stands, and the end says why, with status 70. The program runs under a limit of its address
// space that its start takes well, and that a text of 999 lines growing to 32512 characters
// each soon reaches.
TEST(EndOfARun, MemoryRunningOutKeepsTheText) {
#ifdef QP_SANITIZED
  GTEST_SKIP() << "a sanitized program takes more address space than any limit leaves";
#endif
  constexpr std::size_t Lines = 999;
  constexpr std::size_t Short = 254;
  std::string file;
  for (std::size_t n = 0; n < Lines; ++n)
    file += std::string(Short, 'a') + "\r\n";
  ProgramRun run(std::vector<test::DriveFile>{{"BIG.TXT", file}}, {},
                 {"sh", "-c", "ulimit -v 20000 && exec \"$0\" \"$@\""});
  ASSERT_TRUE(run.StartNamingFile("BIG.TXT"));
  Tmux& tmux = *run.tmux;
  ReplaceWithoutQuestions(tmux, "a", std::string(128, 'a'));
  EXPECT_EQ(tmux.ExitStatus(), 70);
  EXPECT_TRUE(tmux.WaitForText("qp: ended by an unexpected failure: std::bad_alloc"));
  EXPECT_TRUE(
      tmux.WaitForText("qp: the text is kept in " + (run.drive.Path() / "BIG.TXT.SAV").string()));

  // Lines grown, the line it was on in part, and lines not reached, in that order.
  std::vector<std::size_t> lengths;
  const std::string bytes = run.drive.Read("BIG.TXT.SAV");
  for (std::size_t from = 0, end; (end = bytes.find("\r\n", from)) != std::string::npos;
       from = end + 2)
    lengths.push_back(end - from);
  ASSERT_EQ(lengths.size(), Lines);
  EXPECT_EQ(bytes.find_first_not_of("a\r\n"), bytes.size() - 1) << "the end mark alone";
  EXPECT_GT(lengths.front(), Short) << "nothing was replaced";
  EXPECT_EQ(lengths.back(), Short) << "the replacement ended before memory ran out";
  EXPECT_TRUE(std::is_sorted(lengths.rbegin(), lengths.rend()));
}

// At the first question: begins a new text of one line and ends the program with the break key.
void BreakANewText(Tmux& tmux) {
  tmux.Press("Enter");
  tmux.Type("alpha");
  tmux.Press("Enter");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("Command :"));
  tmux.Press("C-c");
}

// A folder the program's user may read but not write serves as the working directory, the home
// directory and the temporary directory, and the system's temporary folder is made read-only
// for the program alone, so that no place can take the text.
TEST(EndOfARun, WithNoPlaceForTheTextTheEndSaysSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "making the system's temporary folder read-only needs root";
  // Inside a chroot, or a container without the right, no mount namespace of its own can be made.
  if (std::system(("unshare --mount --propagation private sh -c 'mount -o bind,ro " P_tmpdir
                   " " P_tmpdir "' 2>/dev/null")) != 0)
    GTEST_SKIP() << "no private mount namespace can be made here";
  namespace fs = std::filesystem;
  TemporaryDirectory top;
  fs::permissions(top.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const fs::path program = top.Path() / "qp";
  fs::copy_file(QP_PROGRAM, program);
  const fs::path locked = top.Path() / "locked";
  fs::create_directory(locked);
  // Root may write anywhere; the program runs as an ordinary user instead, in a mount namespace
  // of its own.
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const std::vector<std::string> launcher = {"unshare",
                                             "--mount",
                                             "--propagation",
                                             "private",
                                             "sh",
                                             "-c",
                                             "mount -o bind,ro " P_tmpdir " " P_tmpdir
                                             " && exec \"$@\"",
                                             "sh",
                                             "setpriv",
                                             "--reuid=" + std::to_string(nobody->pw_uid),
                                             "--regid=" + std::to_string(nobody->pw_gid),
                                             "--clear-groups",
                                             "--"};
  test::TmuxOptions options = test::InDirectory(locked);
  options.environment = {"HOME=" + locked.string(), "TMPDIR=" + locked.string()};
  ProgramRun run({}, options, launcher, program.string());
  ASSERT_TRUE(run.Start());
  Tmux& tmux = *run.tmux;
  BreakANewText(tmux);
  EXPECT_EQ(tmux.ExitStatus(), 1);
  EXPECT_TRUE(tmux.WaitForText("qp: the text could not be kept"));
  EXPECT_TRUE(fs::is_empty(locked));
}

// A path the program names after it has left its screen is printed so that its control
// characters cannot act on the terminal.
TEST(EndOfARun, APathNamedAtTheEndCarriesNoControlCharacters) {
  TemporaryDirectory top;
  const std::string name = "a\x1b]0;retitled\x07\x1b[2Jb";
  const std::filesystem::path folder = top.Path() / name;
  std::filesystem::create_directory(folder);
  ProgramRun run({}, test::InDirectory(folder));
  ASSERT_TRUE(run.Start());
  Tmux& tmux = *run.tmux;
  const std::filesystem::path output = top.Path() / "output";
  tmux.RecordOutput(output);
  BreakANewText(tmux);
  EXPECT_EQ(tmux.ExitStatus(), 0);
  ASSERT_TRUE(tmux.WaitForText("qp: the text is kept in"));
  EXPECT_TRUE(std::filesystem::exists(folder / "QP.SAV"));

  const std::string bytes = test::CommandBytes(top.Read("output"));
  const std::size_t message = bytes.find("qp: the text is kept in ");
  ASSERT_NE(message, std::string::npos);
  const std::string end = bytes.substr(message);
  EXPECT_EQ(end.find_first_of("\x1b\x07"), std::string::npos) << end;
  EXPECT_NE(end.find("a\\x1b]0;retitled\\x07\\x1b[2Jb/QP.SAV"), std::string::npos) << end;
}

}  // namespace
}  // namespace qp
