// The real program's answers to its command line. The terminal type is one that terminfo does
// not know, so a program that touched the terminal would fail instead of answering.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "support/temporary_directory.hpp"

extern char** environ;

namespace qp {
namespace {

constexpr auto Patience = std::chrono::seconds(5);

struct Outcome {
  int status = -1;     // the exit status, or -1 when the program did not exit by itself
  int signal = 0;      // the signal that ended it, if one did
  std::string output;  // what it wrote on standard output
  std::string errors;  // what it wrote on standard error
};

Outcome Invoke(std::vector<std::string> arguments, const std::string& term = "no-such-terminal") {
  test::TemporaryDirectory folder;
  const std::string output = (folder.Path() / "output").string();
  const std::string errors = (folder.Path() / "errors").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT, 0600);

  arguments.insert(arguments.begin(), QP_PROGRAM);
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> settings = {"LANG=C.UTF-8"};
  if (!term.empty()) settings.push_back("TERM=" + term);
  std::vector<char*> envp;
  for (std::string& setting : settings)
    envp.push_back(setting.data());
  envp.push_back(nullptr);

  Outcome outcome;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, QP_PROGRAM, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;
  // A program that hangs is ended, so that the test fails instead of waiting for ever.
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.output = folder.Read("output");
  outcome.errors = folder.Read("errors");
  return outcome;
}

TEST(CommandLine, VersionAndHelpGoToStandardOutput) {
  const Outcome version = Invoke({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "qp " QP_VERSION "\n");
  EXPECT_EQ(version.errors, "");

  const Outcome help = Invoke({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: qp ")) << help.output;
  EXPECT_EQ(help.errors, "");
}

TEST(CommandLine, ASecondFileIsAMisuseAnsweredWithTheUsage) {
  const Outcome misuse = Invoke({"notes.txt", "more.txt"});
  EXPECT_EQ(misuse.status, 2);
  EXPECT_EQ(misuse.output, "");
  EXPECT_EQ(misuse.errors,
            "qp: one file at a time: \"more.txt\" is one too many\n" + Invoke({"--help"}).output);
}

// Before the terminal is touched (its type here is unknown).
TEST(CommandLine, ADriveMappedToNoFolderNorImageIsAMisuse) {
  const Outcome misuse = Invoke({"-a", "/no/such/folder", "notes.txt"});
  EXPECT_EQ(misuse.status, 2);
  EXPECT_EQ(misuse.output, "");
  EXPECT_EQ(misuse.errors,
            "qp: drive A: is mapped to \"/no/such/folder\", which is neither a folder nor a disk "
            "image\n");

  test::TemporaryDirectory folder;
  folder.Write("NOTFAT.IMG", std::string(1440 << 10, '\xf6'));
  const std::string image = (folder.Path() / "NOTFAT.IMG").string();
  const Outcome notFat = Invoke({"-b", image});
  EXPECT_EQ(notFat.status, 2);
  EXPECT_EQ(notFat.output, "");
  EXPECT_EQ(notFat.errors,
            "qp: drive B: is mapped to \"" + image + "\", a file that holds no FAT file system\n");
}

// What QP says before it starts names what is wrong and what to do. A terminal type without an
// entry is answered with a usual type that has one: xterm-256color comes with ncurses-base, which
// every Debian system holds.
TEST(CommandLine, RefusalsNameWhatIsWrong) {
  const std::string usage = Invoke({"--help"}).output;
  const struct {
    std::vector<std::string> arguments;
    std::string term;  // empty: TERM is not set
    int status;
    std::string errors;
  } cases[] = {
      {{"--bogus"}, "no-such-terminal", 2, "qp: unknown option '--bogus'\n" + usage},
      {{"-x", "FILE"}, "no-such-terminal", 2, "qp: unknown option '-x'\n" + usage},
      {{},
       "no-such-terminal",
       1,
       "qp: no terminfo description of the terminal type no-such-terminal is installed; try "
       "TERM=xterm-256color, or install the package ncurses-term for many more types\n"},
      {{"FILE"}, "", 1, "qp: no terminal type is set in TERM; try TERM=xterm-256color\n"},
  };
  for (const auto& [arguments, term, status, errors] : cases) {
    SCOPED_TRACE(errors);
    const Outcome outcome = Invoke(arguments, term);
    EXPECT_EQ(outcome.status, status);
    EXPECT_EQ(outcome.output, "");
    // Only the first lines are the program's: under the leak checker, the memory that the
    // terminal library keeps from its failed start is reported after them.
    EXPECT_TRUE(outcome.errors.starts_with(errors)) << outcome.errors;
  }
}

// Input that is no terminal (here /dev/null) is refused before anything is written.
TEST(CommandLine, InputThatIsNoTerminalIsRefused) {
  const Outcome editor = Invoke({}, "xterm-256color");
  EXPECT_EQ(editor.status, 1);
  EXPECT_EQ(editor.output, "");
  EXPECT_TRUE(editor.errors.starts_with("qp: standard input is not a terminal\n")) << editor.errors;
}

}  // namespace
}  // namespace qp
