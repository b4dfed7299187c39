// The real terminal behind the console, through ncursesw: the keyboard as a KeySource, and the
// screen model mirrored at the terminal's top left.
//
//   Terminal        takes the user's locale and enters full-screen mode; the destructor leaves
//   Poll, AwaitKey  the KeySource: keys in PC form, typed-ahead keys kept in order
//   Show            puts on the terminal what changed in the model; AwaitKey calls it
//   ShowsGlyphs     false when the locale cannot show the glyphs and ASCII stands in
//   CloseShowing    leaves full-screen mode and prints the last screen, so it stays in view
//
// Only one terminal can be open at a time.
#pragma once

#include <chrono>
#include <cstdio>
#include <deque>
#include <stdexcept>

#include "console/keys.hpp"
#include "console/screen.hpp"

namespace qp {

// Where the terminal is; the defaults are the process's own standard streams and $TERM.
struct TerminalOptions {
  std::FILE* input = nullptr;
  std::FILE* output = nullptr;
  const char* type = nullptr;
};

// The terminal could not be opened, e.g. its type is unknown to terminfo.
struct TerminalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Terminal final : public KeySource {
 public:
  Terminal() : Terminal(TerminalOptions{}) {}
  explicit Terminal(const TerminalOptions& options);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Key Poll() override;
  void AwaitKey(Screen& screen, std::chrono::milliseconds patience) override;

  // Marks the model as shown: rows scrolled are scrolled on the terminal, rows changed are
  // rewritten, the cursor is placed and pending sounds ring once.
  void Show(Screen& screen);

  bool ShowsGlyphs() const { return glyphs_; }

  // Restores the terminal as it was found; later calls do nothing.
  void Close();
  // Close, then prints the screen's rows on the terminal's normal screen (trailing blanks and
  // empty rows left out).
  void CloseShowing(const Screen& screen);

 private:
  enum class Arrival { Nothing, Key, Ignored, Resize };

  void TeachKeys();
  Arrival Read();
  void ReadWaiting();
  Key Translate(int kind, unsigned int value) const;
  void DrawRow(const Screen& screen, int row, int columns);
  void DrawNotice(int row, int columns);

  std::FILE* output_;
  int inputFd_ = -1;        // the terminal's input, waited on for keys
  void* screen_ = nullptr;  // the ncurses SCREEN, kept out of this header
  bool glyphs_ = true;
  std::deque<Key> keys_;  // read from the terminal, not yet polled
  bool repaint_ = false;  // the terminal changed size: everything is drawn anew
  int ctrlEndCode_ = 0;   // the private ncurses key code taught for Ctrl-End
  int ignoredCode_ = 0;   // the code taught for sequences of keys the editor has no use for
  int cursorVisibility_ = -1;
};

}  // namespace qp
