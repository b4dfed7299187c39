// The real terminal behind the console, driven through its terminfo entry: the keyboard as a
// KeySource, and the screen model mirrored at the terminal's top left (a smaller terminal
// shows the part around the cursor).
//
//   TerminalOptions the terminal's input, output and type
//   Terminal        takes the terminal's raw mode, drawing glyphs as the locale's character set
//                   (set by the caller) allows; the destructor leaves
//   TerminalError   refuses input or output that is no terminal, a type terminfo does not know
//                   and a terminal that cannot place the cursor or clear the screen
//   Poll, AwaitKey  the KeySource: keys in PC form, typed-ahead keys kept in order
//   ShowProgress    shows the screen during long work, every ShowEvery
//   Show            brings the terminal up to date with the model in one write; AwaitKey calls it
//   ShowsGlyphs     false when the locale cannot show the glyphs and ASCII stands in
//   Close           leaves full-screen mode, restoring the terminal as it was found
//   CloseShowing    Close, with the last screen in view
//   UndescribedTypeMessage  what a terminal type without a terminfo entry is refused with
//
// The terminal's suspend key (Ctrl-Z) and SIGTSTP suspend the program with the terminal
// restored; after SIGCONT the screen is drawn again, as after an outside SIGSTOP. Only one
// terminal can be open at a time.
#pragma once

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/keys.hpp"
#include "console/screen.hpp"
#include "terminal/key_decoder.hpp"
#include "terminal/renderer.hpp"

namespace qp {

class TerminfoEntry;

// How often long work brings the terminal up to date, at the least.
inline constexpr std::chrono::milliseconds ShowEvery{200};

// Where the terminal is; the defaults are the process's own standard streams and $TERM.
struct TerminalOptions {
  std::FILE* input = nullptr;
  std::FILE* output = nullptr;
  const char* type = nullptr;
  void (*beforeWait)() = nullptr;  // for tests: called where a wait for a key begins
};

// The terminal could not be opened, e.g. its type is unknown to terminfo.
struct TerminalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The refusal of a terminal type that no installed terminfo entry describes, or of none set
// (`type` empty): `installed`, a usual type that one does, is suggested in its place (nullptr:
// none is installed), and for a type that is set, the package that describes many more.
std::string UndescribedTypeMessage(std::string_view type, const char* installed);

class Terminal final : public KeySource {
 public:
  Terminal() : Terminal(TerminalOptions{}) {}
  explicit Terminal(const TerminalOptions& options);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  Key Poll() override;
  void AwaitKey(Screen& screen, std::chrono::milliseconds patience) override;
  void Pause(Screen& screen, std::chrono::milliseconds moment) override;
  void ShowProgress(Screen& screen) override;

  // Marks the model as shown: what changed is sent, the terminal scrolling where the model
  // did, the cursor is placed and pending sounds ring once. `hideCursor`: for the beat of a
  // flickering marker, where a terminal that can hide its cursor does so.
  void Show(Screen& screen, bool hideCursor = false);

  bool ShowsGlyphs() const { return unicode_; }

  // Restores the terminal as it was found; later calls do nothing.
  void Close();
  // Close, with the screen's rows left in view on the terminal's normal screen: printed there
  // (trailing blanks and empty rows left out) when the terminal drew them on its alternate
  // screen, else brought up to date where they are drawn, the cursor put below them.
  void CloseShowing(Screen& screen);

 private:
  using Clock = std::chrono::steady_clock;
  enum class Look { Hidden, Overwrite, Insert };  // of the terminal's cursor

  Key Decoded();
  Key TakeKey();
  bool ReadInput();
  bool EscapeWaitOver() const;
  bool Suspended();
  void Suspend();
  void TakeSize();
  int BottomRow() const;
  void PrepareLeaving(int row);
  void LeaveInPlace(const Screen& screen);
  std::string LookSequence(Look look) const;

  std::unique_ptr<TerminfoEntry> entry_;
  // The entry's sequence that sets the cursor's shape (Ss), kept where it can also reset it
  // (Se); nullptr where it cannot do both.
  const char* cursorShape_ = nullptr;
  Glyphs glyphs_;
  std::unique_ptr<Renderer> renderer_;  // draws with entry_ and glyphs_
  KeyDecoder decoder_;
  bool keysLearnt_ = false;  // decoder_ knows the entry's keys, from the first input on
  std::FILE* output_;
  void (*beforeWait_)();       // TerminalOptions::beforeWait
  int inputFd_ = -1;           // the terminal's input, waited on for keys
  int outputFd_ = -1;          // where every update is written
  bool open_ = false;          // between the constructor and Close
  bool unicode_ = true;        // the glyphs are shown, not their ASCII stand-ins
  bool entered_ = false;       // full-screen mode's sequences are sent
  bool lookShown_ = false;     // the terminal's cursor has look_
  Look look_{};                // the cursor's look on the terminal, once lookShown_
  int height_ = 0;             // the terminal's rows
  int width_ = 0;              // the terminal's columns
  View view_;                  // the part of the console the terminal shows
  Key next_;                   // decoded, not yet polled
  Clock::time_point arrival_;  // when input last arrived, for the wait after Esc
  long quietSince_ = 0;        // ms of a coarse clock: the screen shown or a key taken last
  long progressSteps_ = 0;     // steps of long work shown with ShowProgress
  std::string update_;         // the bytes of one Show, sent in one write
};

}  // namespace qp
