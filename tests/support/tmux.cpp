/*
 * Drives a command in a tmux pane by running the tmux binary once or more for each operation and
 * parsing what it prints. The constructor writes a configuration, starts a server on a socket name
 * of its own and runs the command under a small shell; later operations reach the same pane
 * through that socket name and the target. Nothing is pushed from tmux, so waiting means asking
 * again until a deadline. The destructor kills the server first and only then removes its socket
 * and folder.
 */
#include "support/tmux.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace qp::test {
namespace {

// Each poll starts a tmux process, so the pause bounds the load: the default patience of 5000 ms
// allows at most about 250 polls.
constexpr std::chrono::milliseconds PollEvery{20};
// The pane's title once the command has ended, followed by its exit status.
constexpr std::string_view EndedTitle = "qp-test-ended ";

// The environment tmux itself runs in: the test's own, less what would tie it to a tmux the
// tests may be running in, with a UTF-8 locale so that it reads and writes UTF-8.
std::vector<std::string> ToolEnvironment() {
  std::vector<std::string> settings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view setting = *entry;
    // For an entry without "=", find gives npos and the whole entry counts as the name.
    const std::string_view name = setting.substr(0, setting.find('='));
    // The LC_ settings have to go as well, since they would take precedence over the LANG added
    // below.
    if (name == "TMUX" || name == "TMUX_PANE" || name == "LANG" || name.starts_with("LC_"))
      continue;
    settings.emplace_back(setting);
  }
  settings.emplace_back("LANG=C.UTF-8");
  return settings;
}

// Builds the null-terminated array that exec-style calls expect. The pointers lead into the
// strings of texts, which must outlive the result and stay unchanged.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Blank rows are kept, but the final newline makes no extra row: "a\n\nb\n" gives "a", "" and "b".
Rows SplitRows(const std::string& text) {
  Rows rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    rows.push_back(line);
  return rows;
}

// A text in double quotes, for a failure message.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted += text;
  quoted += '"';
  return quoted;
}

}  // namespace

Tmux::Tmux(const std::vector<std::string>& command, TmuxOptions options) {
  static std::atomic<int> sessions{0};
  // The process id keeps test programs running side by side apart, and the counter keeps the
  // sessions within one program apart, as in qp-test-4321-0 and qp-test-4321-1.
  socket_ = "qp-test-" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
  std::string folder = (std::filesystem::temp_directory_path() / "qp-tmux-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = folder;
  const std::string configuration = folder_ + "/tmux.conf";
  // No status line, so the pane has every row of the window; a dead pane stays to be read.
  std::ofstream(configuration) << "set -g status off\n"
                                  "set -g remain-on-exit on\n"
                                  "set -g history-limit 500\n";
  target_ = "qp";
  std::vector<std::string> arguments = {"-f",          configuration,
                                        "new-session", "-d",
                                        "-s",          target_,
                                        "-x",          std::to_string(options.columns),
                                        "-y",          std::to_string(options.rows)};
  // These options must precede the command's words, because tmux takes everything after its own
  // options as the command.
  if (!options.directory.empty()) {
    arguments.push_back("-c");
    arguments.push_back(options.directory);
  }
  arguments.insert(arguments.end(), {"env", "TERM=" + options.term, "LANG=" + options.lang,
                                     "LC_ALL=" + options.lang});
  // The caller's settings follow the defaults, so env lets them win when a name appears twice.
  arguments.insert(arguments.end(), options.environment.begin(), options.environment.end());
  // When the command has ended, its shell makes its exit status the pane's title, behind every
  // byte the command wrote, and then keeps the pane open, waiting on a pipe no one writes to:
  // tmux drops what it has not yet read of a pane whose process is gone, so only a title that
  // shows says that all of the command's output is on the pane.
  const std::string hold = folder_ + "/hold";
  // The pipe has to exist before the session starts, or the shell's redirection would fail and the
  // pane would not be held open.
  if (mkfifo(hold.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  // The last "sh" becomes $0 and the command's words become $1 onwards, so "$@" runs them without
  // splitting or expanding them again. A command that exits with 3 leaves the title "qp-test-ended
  // 3".
  arguments.insert(arguments.end(), {"sh", "-c",
                                     "\"$@\"; printf '\\033]2;" + std::string(EndedTitle) +
                                         "%d\\007' $?; : < '" + hold + "'",
                                     "sh"});
  arguments.insert(arguments.end(), command.begin(), command.end());
  Tool(arguments);
  // The server itself is asked for the path, because -L gives only a name and tmux chooses the
  // directory. The destructor needs the full path.
  socketPath_ = Tool({"display-message", "-p", "#{socket_path}"});
  while (!socketPath_.empty() && socketPath_.back() == '\n')
    socketPath_.pop_back();
}

Tmux::~Tmux() {
  // The server may already be gone, so a failing status is accepted here instead of being thrown
  // from a destructor.
  Tool({"kill-server"}, false);
  // A killed server leaves its socket behind; thousands of test runs would pile them up.
  std::error_code ignored;
  if (!socketPath_.empty()) std::filesystem::remove(socketPath_, ignored);
  std::filesystem::remove_all(folder_, ignored);
}

// Runs one tmux command on the private server, waits for it and returns its standard output and
// error together. With mustWork, a command that can't be started or doesn't exit with 0 throws,
// quoting the command line and the reason. Otherwise the output is returned whatever the status.
std::string Tmux::Tool(std::vector<std::string> arguments, bool mustWork) const {
  // This insertion comes before Pointers, since it may move the strings that argv points to.
  arguments.insert(arguments.begin(), {"tmux", "-u", "-L", socket_});
  std::vector<char*> argv = Pointers(arguments);
  std::vector<std::string> environment = ToolEnvironment();
  std::vector<char*> envp = Pointers(environment);

  int pipeEnds[2];
  // Close-on-exec keeps the original pipe ends out of the child, while the copies made on 1 and 2
  // stay open. A stray write end in a long-lived process would keep the read loop from ever seeing
  // the end of the output.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  pid_t child = 0;
  const int failed = posix_spawnp(&child, "tmux", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading, or read would never return 0.
  close(pipeEnds[1]);
  std::string output;
  if (failed == 0) {
    char buffer[4096];
    // The pipe is drained before waitpid: a child blocked on a full pipe would never exit. A read
    // interrupted by a signal is tried again.
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      output.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(pipeEnds[0]);
  int status = 0;
  if (failed == 0) waitpid(child, &status, 0);
  const bool worked = failed == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!worked && mustWork) {
    std::string line;
    for (const std::string& argument : arguments)
      line += argument + " ";
    // posix_spawnp returns its error number rather than setting errno, and a child that never
    // started has no output to quote.
    throw std::runtime_error("tmux failed: " + line + "\n" +
                             (failed != 0 ? std::strerror(failed) : output));
  }
  return output;
}

void Tmux::Type(std::string_view text) {
  // With -l the text is literal: "Enter" types five letters, whereas Press would send the key.
  Tool({"send-keys", "-t", target_, "-l", std::string(text)});
}

// Through a paste buffer: send-keys refuses a text of more than some thousand characters.
void Tmux::Paste(std::string_view text) {
  const std::string file = folder_ + "/paste";
  std::ofstream(file, std::ios::binary) << text;
  Tool({"load-buffer", file});
  // The -d deletes the buffer once pasted, so pastes don't pile up in the server.
  Tool({"paste-buffer", "-d", "-t", target_});
}

void Tmux::SendBytes(std::string_view bytes) {
  std::vector<std::string> arguments = {"send-keys", "-t", target_, "-H"};
  for (char byte : bytes) {
    char hex[3];
    // Without the cast, a signed char holding e9 would be widened and print as ffffffe9, which the
    // three-byte buffer would cut to "ff".
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(byte));
    arguments.emplace_back(hex);
  }
  Tool(arguments);
}

void Tmux::Press(std::string_view keyName) {
  Tool({"send-keys", "-t", target_, std::string(keyName)});
}

void Tmux::Resize(int columns, int rows) {
  Tool({"resize-window", "-t", target_, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

Rows Tmux::Capture() const {
  return SplitRows(Tool({"capture-pane", "-p", "-t", target_}));
}

Rows Tmux::CaptureWithHistory() const {
  // "-S -" starts at the oldest line kept. The configuration limits the history to 500 lines, so
  // earlier output is gone.
  return SplitRows(Tool({"capture-pane", "-p", "-S", "-", "-t", target_}));
}

std::pair<int, int> Tmux::CursorAt() const {
  std::istringstream where(
      Tool({"display-message", "-p", "-t", target_, "#{cursor_y} #{cursor_x}"}));
  int row = 0;
  int column = 0;
  where >> row >> column;
  // tmux counts cells from 0, so its answer "4 12" becomes row 5, column 13.
  return {row + 1, column + 1};
}

bool Tmux::CursorShown() const {
  return Tool({"display-message", "-p", "-t", target_, "#{cursor_flag}"}).starts_with("1");
}

void Tmux::ResetTerminal() {
  Tool({"send-keys", "-t", target_, "-R"});
  // The reset alone leaves scrolled-off lines behind, which CaptureWithHistory would still return.
  Tool({"clear-history", "-t", target_});
}

::testing::AssertionResult Tmux::WaitFor(const std::function<bool(const Rows&)>& condition,
                                         std::string_view what,
                                         std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const Rows rows = Capture();
    // The condition is tested before the deadline, so it is tried at least once even with no
    // patience, and a failure shows the very rows it last rejected.
    if (condition(rows)) return ::testing::AssertionSuccess();
    if (std::chrono::steady_clock::now() >= deadline)
      return ::testing::AssertionFailure() << "gave up waiting for " << what << " after "
                                           << patience.count() << " ms; the pane shows:\n"
                                           << Dump(rows);
    std::this_thread::sleep_for(PollEvery);
  }
}

::testing::AssertionResult Tmux::WaitForText(std::string_view text,
                                             std::chrono::milliseconds patience) {
  // The search goes row by row, so a text that wraps onto the next row is not found.
  return WaitFor(
      [text](const Rows& rows) {
        for (const std::string& row : rows)
          if (row.find(text) != std::string::npos) return true;
        return false;
      },
      Quoted(text), patience);
}

std::optional<int> Tmux::ExitStatus(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    const std::string title = Tool({"display-message", "-p", "-t", target_, "#{pane_title}"});
    // stoi stops at the newline tmux adds, so "qp-test-ended 130\n" gives 130.
    if (title.starts_with(EndedTitle)) return std::stoi(title.substr(EndedTitle.size()));
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(PollEvery);
  }
}

int Tmux::CommandPid() const {
  // The pane runs the shell that shows the exit status; the command is its only child.
  const std::string shell = Tool({"display-message", "-p", "-t", target_, "#{pane_pid}"});
  const int pid = std::stoi(shell);
  // Stays 0 when the shell has no child, as after the command has ended. Passing 0 to kill would
  // signal the caller's own process group.
  int child = 0;
  std::ifstream("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children") >>
      child;
  return child;
}

void Tmux::RecordOutput(const std::filesystem::path& file) {
  Tool({"pipe-pane", "-t", target_, "cat > '" + file.string() + "'"});
}

std::string CommandBytes(const std::string& recorded) {
  // While the title is absent, find gives npos and the whole recording is returned.
  return recorded.substr(0, recorded.find("\033]2;" + std::string(EndedTitle)));
}

std::u32string Cells(std::string_view row, int width) {
  std::u32string cells;
  for (std::size_t i = 0; i < row.size();) {
    const auto lead = static_cast<unsigned char>(row[i]);
    // The lead byte gives the length, and the shifted mask keeps its payload bits. For e2 96 92
    // the length is 3 and the mask 0f, so the value grows from 2 to 96 to 2592 in hex, which is ▒.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t value = length == 1 ? lead : lead & (0x3F >> (length - 1));
    // The bound on i + k keeps a character cut off at the end of the row from reading past it.
    for (int k = 1; k < length && i + k < row.size(); ++k)
      value = value << 6 | (static_cast<unsigned char>(row[i + k]) & 0x3F);
    cells += value;
    i += static_cast<std::size_t>(length);
  }
  // Only short rows change, since capture drops trailing blanks; a row longer than width is not
  // cut.
  if (cells.size() < static_cast<std::size_t>(width)) cells.resize(width, U' ');
  return cells;
}

std::string Dump(const Rows& rows) {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    // Numbers are right-aligned in three columns, so row 7 starts with "  7|". The min keeps the
    // unsigned subtraction from wrapping at four digits.
    text += std::string(3 - std::min<std::size_t>(3, number.size()), ' ') + number + "|" + rows[i] +
            "\n";
  }
  return text;
}

}  // namespace qp::test
