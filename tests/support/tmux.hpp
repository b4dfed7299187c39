// A program run in a detached tmux session of a fixed size, for end-to-end tests: keys go in
// with send-keys, the screen comes out with capture-pane.
//
//   Tmux           starts the command on a private tmux server; the destructor kills it
//   Type, Press    literal text, or one key by its tmux name (Up, Home, PgDn, F1, BSpace,
//                  Tab, Enter, Escape, DC, IC, C-End, C-c, ...)
//   Paste          text of any length, as a terminal pastes it
//   SendBytes      bytes as they are, whether they make characters or not
//   Capture        the pane's rows as UTF-8; Cells splits a row into one code point a cell
//   CursorAt       the cell the pane's cursor is in; CursorShown whether it is visible
//   ResetTerminal  resets the pane's terminal, which then shows nothing
//   WaitFor        polls the pane until a condition holds, failing with the screen after a
//                  deadline, so that a test never hangs
//   ExitStatus     the command's exit status once it has ended and all it wrote is on the pane,
//                  which stays to be read
//   CommandPid     the command's process, to send it signals
//   RecordOutput   every byte the command writes from then on, into a file; CommandBytes the
//                  command's own, without the title its shell sets when it ends
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qp::test {

struct TmuxOptions {
  int columns = 80;
  int rows = 25;
  std::string term = "tmux-256color";
  std::string lang = "C.UTF-8";          // LANG and LC_ALL of the command
  std::string directory;                 // the command's working directory; empty: the current one
  std::vector<std::string> environment;  // more NAME=value settings for the command
};

using Rows = std::vector<std::string>;

// Options for a command that works in `directory`.
inline TmuxOptions InDirectory(const std::filesystem::path& directory) {
  TmuxOptions options;
  options.directory = directory.string();
  return options;
}

class Tmux {
 public:
  static constexpr std::chrono::milliseconds Patience{5000};

  // `command` is run as is, without a shell. Throws std::runtime_error if tmux fails.
  explicit Tmux(const std::vector<std::string>& command, TmuxOptions options = {});
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  void Type(std::string_view text);
  void Press(std::string_view keyName);
  void Paste(std::string_view text);
  void SendBytes(std::string_view bytes);
  void Resize(int columns, int rows);

  // The visible rows, as many as the pane is high, trailing blanks removed.
  Rows Capture() const;
  // The rows scrolled out of view followed by the visible ones.
  Rows CaptureWithHistory() const;
  // The row and column of the cursor, counted from 1.
  std::pair<int, int> CursorAt() const;
  bool CursorShown() const;
  void ResetTerminal();

  ::testing::AssertionResult WaitFor(const std::function<bool(const Rows&)>& condition,
                                     std::string_view what,
                                     std::chrono::milliseconds patience = Patience);
  ::testing::AssertionResult WaitForText(std::string_view text,
                                         std::chrono::milliseconds patience = Patience);
  // Waits for the command to end and gives its exit status (128 + n for signal n), or nothing
  // when it is still running after the patience.
  std::optional<int> ExitStatus(std::chrono::milliseconds patience = Patience);
  // The process id of the running command, for sending it signals.
  int CommandPid() const;
  // From now on, every byte the command writes to the pane, escapes and all, goes to `file`.
  void RecordOutput(const std::filesystem::path& file);

 private:
  std::string Tool(std::vector<std::string> arguments, bool mustWork = true) const;

  std::string socket_;
  std::string socketPath_;
  std::string folder_;  // holds the server's configuration
  std::string target_;
};

// Of a recording, the bytes the command wrote.
std::string CommandBytes(const std::string& recorded);
// The cells of one captured row, one code point each, padded with blanks to `width`.
std::u32string Cells(std::string_view row, int width = 80);
// The rows, numbered from 1, for a failure message.
std::string Dump(const Rows& rows);

}  // namespace qp::test
