// The terminal as the real program meets it: bytes that are no character, characters split
// across reads, a long paste, and what one screen update writes.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/cp437.hpp"
#include "console/console.hpp"
#include "support/expected_rows.hpp"
#include "support/leave_program.hpp"
#include "support/program_run.hpp"
#include "terminal/terminfo.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified

// Whether the last row that is not blank ends with `text`.
bool EndsWith(const Rows& rows, std::string_view text) {
  const auto last =
      std::find_if(rows.rbegin(), rows.rend(), [](const std::string& row) { return !row.empty(); });
  return last != rows.rend() && last->ends_with(text);
}

const DriveFile TwoLines = {"TWO.TXT", "one\r\ntwo\r\n\x1a"};

bool HasRow(const Rows& rows, std::string_view row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

bool Shows(const Rows& rows, std::string_view text) {
  return std::any_of(rows.begin(), rows.end(),
                     [text](const std::string& row) { return row.find(text) != row.npos; });
}

// Bytes that make no character of the locale's set, sent where the program reads a command,
// moves through the list view, answers a one-key question and inserts into a line: each time
// the keys behind them do what they always do.
TEST(TerminalInputProgram, BytesThatAreNoCharacterChangeNothing) {
  const struct {
    const char* name;
    const char* locale;
    std::string bytes;
  } cases[] = {
      {"ff", "C.UTF-8", "\xff"},
      {"80", "C.UTF-8", "\x80"},
      {"c0 af, an overlong slash", "C.UTF-8", "\xc0\xaf"},
      {"ed a0 80, a surrogate", "C.UTF-8", "\xed\xa0\x80"},
      {"a lone c3", "C.UTF-8", "\xc3"},
      {"e9 in the C locale", "C", "\xe9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxOptions options;
    options.lang = c.locale;
    ProgramRun run({TwoLines}, options);
    ASSERT_TRUE(run.StartTypingFile(TwoLines.name, "Lines are numbered 1 to 2"));
    Tmux& tmux = *run.tmux;

    tmux.SendBytes(c.bytes);
    tmux.Type("L1");
    tmux.Press("Enter");
    ASSERT_TRUE(tmux.WaitForText("LIST: Arrw keys"));

    tmux.SendBytes(c.bytes);
    tmux.Type("/");
    ASSERT_TRUE(tmux.WaitFor([](const Rows& rows) { return EndsWith(rows, "Command :"); },
                             "the prompt after the list"));

    tmux.Type("D2");
    tmux.Press("Enter");
    ASSERT_TRUE(tmux.WaitForText("Are you sure (Y/N)?"));
    tmux.SendBytes(c.bytes);
    tmux.Type("n");
    ASSERT_TRUE(tmux.WaitFor(
        [](const Rows& rows) { return Shows(rows, "--> N") && EndsWith(rows, "Command :"); },
        "the answer N and the prompt"));

    tmux.Type("A");
    tmux.Press("Enter");
    ASSERT_TRUE(tmux.WaitForText("3] "));
    tmux.Type("xz");
    tmux.Press("Left");
    tmux.Press("IC");
    tmux.SendBytes(c.bytes);
    tmux.Type("y");
    tmux.Press("Enter");
    tmux.Press("Enter");
    ASSERT_TRUE(tmux.WaitForText("Lines are numbered 1 to 3"));
    tmux.Type("L3");
    tmux.Press("Enter");
    ASSERT_TRUE(tmux.WaitForText("3] ") && tmux.WaitForText("xyz"));
    tmux.Type("/");
    // Leaving the list drops a key typed ahead: the next one waits for the prompt.
    ASSERT_TRUE(tmux.WaitFor([](const Rows& rows) { return EndsWith(rows, "Command :"); },
                             "the prompt after the list"));
    EXPECT_TRUE(LeaveProgram(tmux));
  }
}

TEST(TerminalInputProgram, ACharacterSplitAcrossReadsIsTypedOnce) {
  ProgramRun run;
  ASSERT_TRUE(run.StartNewText());
  Tmux& tmux = *run.tmux;
  tmux.SendBytes("\xe2\x96");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  tmux.SendBytes("\x92");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("[  2] ▌"));
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText(StatusLine(1, 1)));
  tmux.Type("L1");
  tmux.Press("Enter");
  EXPECT_TRUE(tmux.WaitFor([](const Rows& rows) { return HasRow(rows, "[  1] ▌▒"); },
                           "line 1 holding one ▒"));
}

TEST(TerminalInputProgram, APasteOfHalfAMegabyteOfGlyphsFillsTheText) {
  ProgramRun run;
  ASSERT_TRUE(run.StartNewText());
  Tmux& tmux = *run.tmux;
  // Lines of box drawing and shades: once the text is full, the rest reaches the prompt, where
  // none of them is a command. The help asked for last shows that all has been read.
  std::string paste;
  for (int line = 0; paste.size() < 500'000; ++line) {
    std::string codes;
    for (int i = 0; i < 100; ++i)
      codes += CharOf(176 + (line + i) % 48);
    paste += Utf8Of(codes) + "\r";
  }
  tmux.Paste(paste + "?\r");
  ASSERT_TRUE(tmux.WaitFor(
      [](const Rows& rows) {
        return Shows(rows, "Commands:") && Shows(rows, "Lines are numbered 1 to 999");
      },
      "the help after the text is full", std::chrono::seconds(30)));
  EXPECT_TRUE(LeaveProgram(tmux));
}

// Refused before anything is written: only the reason shows, and the status is 1.
TEST(TerminalRefusalProgram, WhatIsNoUsableTerminalIsRefused) {
  const struct {
    const char* name;
    std::string term;
    std::vector<std::string> launcher;  // runs the program, its last argument
    std::string reason;
  } cases[] = {
      {"TERM=dumb",
       "dumb",
       {},
       "qp: the terminal of type dumb cannot place the cursor or clear the screen"},
      {"a pipe as input",
       "tmux-256color",
       {"sh", "-c", "echo x | \"$0\""},
       "qp: standard input is not a terminal"},
      {"a file as output",
       "tmux-256color",
       {"sh", "-c", "\"$0\" > output; status=$?; cat output; exit $status"},
       "qp: standard output is not a terminal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TmuxOptions options;
    options.term = c.term;
    ProgramRun run({}, options, c.launcher);
    run.Launch();
    Tmux& tmux = *run.tmux;
    EXPECT_EQ(tmux.ExitStatus(), 1);
    // Besides the reason, only tmux's word that the command has ended.
    Rows written;
    const Rows shown = tmux.CaptureWithHistory();
    for (const std::string& row : shown)
      if (!row.empty() && !row.starts_with("Pane is dead")) written.push_back(row);
    EXPECT_EQ(written, Rows{c.reason}) << Dump(shown);
  }
}

// Whether the pane shows `before`, its cursor where it was.
::testing::AssertionResult ShowsAgain(Tmux& tmux, const Rows& before, std::pair<int, int> cursor) {
  return tmux.WaitFor([&](const Rows& rows) { return rows == before && tmux.CursorAt() == cursor; },
                      "the screen as it was:\n" + Dump(before));
}

// The terminal's suspend key, or SIGTSTP from outside, gives the terminal back to a shell
// with job control, in the modes it had; fg brings the screen back as it was, and the
// dialogue goes on where it stood.
TEST(TerminalSuspensionProgram, SuspendedAndBroughtBackTheScreenIsAsItWas) {
  for (const bool key : {true, false}) {
    SCOPED_TRACE(key ? "Ctrl-Z" : "SIGTSTP");
    TemporaryDirectory folder;
    TmuxOptions options = InDirectory(folder.Path());
    options.environment = {"PS1=$ "};
    Tmux tmux({"bash", "--norc", "--noprofile", "-i"}, options);
    ASSERT_TRUE(tmux.WaitForText("$"));
    tmux.Type(QP_PROGRAM);
    tmux.Press("Enter");
    ASSERT_TRUE(tmux.WaitForText(FirstQuestion));
    tmux.Type("ab");
    ASSERT_TRUE(tmux.WaitForText(FirstQuestion + " ab"));
    const Rows before = tmux.Capture();
    const std::pair<int, int> cursor = tmux.CursorAt();

    if (key) {
      tmux.Press("C-z");
    } else {
      int program = 0;  // the shell's child
      std::ifstream(std::string("/proc/") + std::to_string(tmux.CommandPid()) + "/task/" +
                    std::to_string(tmux.CommandPid()) + "/children") >>
          program;
      ASSERT_GT(program, 0);
      kill(program, SIGTSTP);
    }
    ASSERT_TRUE(tmux.WaitForText("Stopped"));
    tmux.Type("stty -a | grep -o -- '-*icanon'");
    tmux.Press("Enter");
    EXPECT_TRUE(tmux.WaitFor([](const Rows& rows) { return HasRow(rows, "icanon"); },
                             "the shell's line editing back"));
    tmux.Type("fg");
    tmux.Press("Enter");
    ASSERT_TRUE(ShowsAgain(tmux, before, cursor));
    tmux.Type("c");
    EXPECT_TRUE(tmux.WaitForText(FirstQuestion + " abc"));
  }
}

// SIGSTOP cannot be caught: once continued, the program draws everything again, whatever the
// terminal was made to show meanwhile.
TEST(TerminalSuspensionProgram, ContinuedAfterAnOutsideStopTheScreenIsDrawnAgain) {
  ProgramRun run;
  ASSERT_TRUE(run.Start());
  Tmux& tmux = *run.tmux;
  tmux.Type("ab");
  ASSERT_TRUE(tmux.WaitForText(FirstQuestion + " ab"));
  const Rows before = tmux.Capture();
  const std::pair<int, int> cursor = tmux.CursorAt();
  kill(tmux.CommandPid(), SIGSTOP);
  tmux.ResetTerminal();
  ASSERT_TRUE(tmux.WaitFor([](const Rows& rows) { return !Shows(rows, FirstQuestion); },
                           "the pane cleared"));
  kill(tmux.CommandPid(), SIGCONT);
  ASSERT_TRUE(ShowsAgain(tmux, before, cursor));
  tmux.Type("c");
  EXPECT_TRUE(tmux.WaitForText(FirstQuestion + " abc"));
}

// The row being typed on, and the cursor within it, stay in view of a small terminal: through
// the load dialogue, the list view and an edit. Grown back, it shows the whole console.
TEST(TerminalViewProgram, ASmallTerminalFollowsTheCursor) {
  std::string text;
  for (int n = 1; n <= 30; ++n)
    text += "line " + std::to_string(n) + " " + std::string(70, 'a' + n % 26) + "\r\n";
  TmuxOptions options;
  options.columns = 60;
  options.rows = 15;
  ProgramRun run(std::vector<DriveFile>{{"LONGNAME.TXT", text + "\x1a"}}, options);
  run.Launch();
  Tmux& tmux = *run.tmux;
  // The pane's row of the cursor, what is left of the cursor on it, and the notice.
  const auto typed = [&tmux](std::string_view text) {
    return [&tmux, text](const Rows& rows) {
      const auto [row, column] = tmux.CursorAt();
      if (rows.size() != 15 || rows[14] != "QP needs an 80x25 terminal") return false;
      if (row > 14 || column > 60) return false;
      return Cells(rows[row - 1], 60).substr(0, column - 1).ends_with(Cells(text, 0));
    };
  };
  ASSERT_TRUE(tmux.WaitFor(typed("NEW file : "), "the file prompt at the cursor"));
  tmux.Type("LONGNAME.TXT");
  ASSERT_TRUE(tmux.WaitFor(typed("file : LONGNAME.TXT"), "the name typed past column 60"));
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitFor(typed("Command : "), "the command prompt"));
  tmux.Type("L1");
  tmux.Press("Enter");
  tmux.Press("PgDn");
  ASSERT_TRUE(
      tmux.WaitFor([&](const Rows& rows) { return typed("")(rows) && Shows(rows, "line 21 "); },
                   "the list at the bottom of the console"));
  tmux.Type("/");
  ASSERT_TRUE(tmux.WaitFor(typed("Command : "), "the prompt again"));
  // The intraline editor's marker is its cursor; the terminal's is hidden meanwhile.
  const auto editRow = [](std::string_view text) {
    return [text](const Rows& rows) {
      return rows.size() == 15 && rows[14] == "QP needs an 80x25 terminal" &&
             rows[13].find(text) != std::string::npos;
    };
  };
  tmux.Type("E30");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitFor(editRow("->▌"), "the edit row"));
  tmux.Type("70 ");
  ASSERT_TRUE(tmux.WaitFor(editRow(std::string(50, 'e')), "the line copied past column 60"));

  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitFor(
      [](const Rows& rows) {
        return rows.size() == 25 && !Shows(rows, "QP needs") &&
               Shows(rows, "EDIT->▌line 30 " + std::string(62, 'e'));
      },
      "the whole console"));
}

// A flickering marker is the cursor of its own: the terminal's cursor is hidden meanwhile,
// and shows again at the next prompt.
TEST(TerminalViewProgram, TheCursorHidesWhileAMarkerFlickers) {
  ProgramRun run({TwoLines});
  ASSERT_TRUE(run.Start());
  Tmux& tmux = *run.tmux;
  EXPECT_TRUE(tmux.CursorShown());
  tmux.Type("TWO.TXT");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("Lines are numbered 1 to 2"));
  tmux.Type("L1");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("LIST: Arrw keys"));
  for (int beat = 0; beat < 6; ++beat) {
    std::this_thread::sleep_for(MarkerBeat / 2);
    EXPECT_FALSE(tmux.CursorShown()) << "beat " << beat;
  }
  tmux.Type("/");
  ASSERT_TRUE(tmux.WaitFor([](const Rows& rows) { return EndsWith(rows, "Command :"); },
                           "the prompt after the list"));
  EXPECT_TRUE(
      tmux.WaitFor([&tmux](const Rows&) { return tmux.CursorShown(); }, "the cursor shown again"));
}

// What a pane holds once its command has ended: tmux's word that it has ended, and the empty
// rows at the end, left out.
Rows Written(Rows rows) {
  std::erase_if(rows, [](const std::string& row) { return row.starts_with("Pane is dead"); });
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  return rows;
}

// A terminal without an alternate screen shows the console on the shell's own screen. Left,
// the console's last screen stays there once, as it stood, and the shell goes on below it (here
// its echo): no row of it printed again, none left stale above it.
TEST(TerminalLeavingProgram, WithoutAnAlternateScreenTheLastScreenStaysOnce) {
  for (const char* type : {"linux", "vt100", "vt220", "ansi"}) {
    for (const int lines : {2, 40}) {
      SCOPED_TRACE(std::string(type) + ", a text of " + std::to_string(lines) + " lines");
      std::string text;
      for (int n = 1; n <= lines; ++n)
        text += "line " + std::to_string(n) + "\r\n";
      TmuxOptions options;
      options.term = type;
      // The shell waits after its echo, so that the pane is read before tmux adds its own word.
      ProgramRun run(
          std::vector<DriveFile>{{"TEXT.TXT", text + "\x1a"}}, options,
          {"sh", "-c", "\"$0\" TEXT.TXT; status=$?; echo PROMPT; read done; exit $status"});
      run.Launch();
      Tmux& tmux = *run.tmux;
      ASSERT_TRUE(tmux.WaitForText("Command :"));
      tmux.Type("L1");
      tmux.Press("Enter");
      tmux.Press("PgDn");
      ASSERT_TRUE(tmux.WaitForText(
          LineRow(std::min(lines, 21), "line " + std::to_string(std::min(lines, 21)))));
      tmux.Type("/");
      ASSERT_TRUE(tmux.WaitFor([](const Rows& rows) { return EndsWith(rows, "Command :"); },
                               "the prompt after the list"));
      tmux.Type("x");
      tmux.Press("Enter");
      tmux.Type("y");
      ASSERT_TRUE(tmux.WaitForText("Run again (Y/N)? -->"));
      const Rows before = tmux.Capture();
      const std::size_t scrolledBefore = tmux.CaptureWithHistory().size() - before.size();
      tmux.Type("n");
      ASSERT_TRUE(tmux.WaitFor([](const Rows& rows) { return EndsWith(rows, "PROMPT"); },
                               "the shell's echo"));
      const Rows after = tmux.Capture();
      const Rows all = tmux.CaptureWithHistory();
      tmux.Press("Enter");
      EXPECT_EQ(tmux.ExitStatus(), 0);

      // The console's last screen: the one before the last key, with its echo, scrolled by as
      // many rows as the end of the program took.
      Rows last = Written(before);
      last.back() += " N";
      const Rows shown = Written(after);
      ASSERT_FALSE(shown.empty());
      const std::size_t scrolled = last.size() + 1 - std::min(shown.size(), last.size() + 1);
      last.erase(last.begin(), last.begin() + static_cast<long>(scrolled));
      last.push_back("PROMPT");
      EXPECT_EQ(shown, last) << Dump(after);
      // Only the console's own scrolling puts rows into the scrollback.
      EXPECT_LE(all.size() - after.size(), scrolledBefore + scrolled) << Dump(all);
      if (lines == 2) {
        EXPECT_EQ(Written(all), last) << Dump(all);
      }
    }
  }
}

// The program on a pty of its own, where this side plays the terminal: every byte it writes
// is read here, and the kernel counts its writes.
class PtyProgram {
 public:
  PtyProgram(const std::filesystem::path& directory, const char* type) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(127);
      setenv("TERM", type, 1);
      setenv("LANG", "C.UTF-8", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      execl(QP_PROGRAM, QP_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtyProgram() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(master_);
  }

  void Send(std::string_view bytes) const {
    EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the program writes until `text` has come and the output has been quiet a moment.
  std::string ReadThrough(std::string_view text) const {
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + Tmux::Patience;
    for (bool seen = false;;) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, seen ? 30 : 100) <= 0) {
        if (seen || std::chrono::steady_clock::now() > deadline) return bytes;
        continue;
      }
      char buffer[4096];
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) return bytes;
      bytes.append(buffer, static_cast<std::size_t>(got));
      seen = seen || bytes.find(text) != std::string::npos;
    }
  }
  // The write calls the program has made so far.
  long Writes() const {
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    for (std::string field; io >> field;) {
      long value = 0;
      io >> value;
      if (field == "syscw:") return value;
    }
    return -1;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
};

TEST(TerminalOutputProgram, APageDownIsOneWriteThatScrollsTheTerminal) {
  constexpr const char* Type = "xterm-256color";
  TemporaryDirectory drive;
  // Lines unlike each other, so that no line is more cheaply made from the one it replaces.
  std::string text;
  std::minstd_rand random(1);
  for (int n = 1; n <= 60; ++n) {
    text += "line " + std::to_string(n) + ".";
    for (int i = 0; i < 64; ++i)
      text += static_cast<char>('a' + random() % 26);
    text += "\r\n";
  }
  drive.Write("SIXTY.TXT", text + "\x1a");
  const auto entry = TerminfoEntry::Read(Type, -1);
  ASSERT_NE(entry, nullptr);

  PtyProgram program(drive.Path(), Type);
  program.ReadThrough(FirstQuestion);
  program.Send("SIXTY.TXT\r");
  program.ReadThrough("Current line #");
  program.Send("L1\r");
  program.ReadThrough("line 1.");
  program.Send(entry->KeySequence("knp"));
  program.ReadThrough("line 21.");
  const long before = program.Writes();
  program.Send(entry->KeySequence("knp"));
  const std::string page = program.ReadThrough("line 41.");
  EXPECT_EQ(program.Writes() - before, 1);
  // The terminal moves the rows still in view itself: only the twenty new lines are sent.
  EXPECT_NE(page.find(entry->Control("indn", 20)), std::string::npos) << page;
  EXPECT_EQ(page.find("line 21."), std::string::npos) << page;
}

}  // namespace
}  // namespace qp
