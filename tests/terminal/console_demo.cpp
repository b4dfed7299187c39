// Shows the terminal at work: every code's glyph in a cell of its own, and the codes of each
// key typed. The end-to-end tests drive it in tmux; it is also a manual check of a terminal.
//
//   rows 1-8    code c at row 1 + c / 32, column 1 + 2 * (c % 32), blanks between
//   row 9       whether the terminal shows glyphs or ASCII stand-ins
//   row 25      "KEY n: a b", the codes of the n-th key, and a block in the last cell
//   L           prints 7 numbered lines at the cursor, scrolling the text area
//   R           a burst of random changes (demo_screen.hpp), each burst its own
//   I           toggles the cursor between the insert and the overwrite shape
//   F10, q q    end the demo, leaving its last screen printed on the terminal
//
// Options: --blink flashes a waiting marker on row 11 twice a second, as the editor's waiting
// loop does; --crash makes "!" abort and "$" raise SIGSEGV, to show the terminal is restored.
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "demo_screen.hpp"
#include "terminal/terminal.hpp"

namespace {

using qp::Screen;
using qp::demo::ShowKey;
using qp::demo::Write;

void DrawCodeChart(Screen& screen) {
  for (int code = 0; code < 256; ++code)
    screen.SetCell(1 + code / 32, 1 + 2 * (code % 32), static_cast<std::uint8_t>(code));
}

void PrintLines(Screen& screen, long& printed) {
  for (int i = 0; i < 7; ++i) {
    for (char c : "line " + std::to_string(++printed))
      screen.Put(qp::CodeOf(c));
    screen.LineEnd();
  }
}

int Run(int argc, char** argv) {
  bool blink = false;
  bool crash = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    blink = blink || option == "--blink";
    crash = crash || option == "--crash";
  }

  std::setlocale(LC_CTYPE, "");
  qp::Terminal terminal;
  qp::Console console(terminal);
  Screen& screen = console.screen;
  DrawCodeChart(screen);
  Write(screen, 9, 1, terminal.ShowsGlyphs() ? "glyphs: unicode" : "glyphs: ascii stand-ins");
  ShowKey(screen, 0, {});
  Write(screen, Screen::Rows, 8, "none yet (F10 or q q ends)");
  screen.MoveCursor(10, 1);

  constexpr int MarkerRow = 11;
  bool markerShown = false;
  using Clock = std::chrono::steady_clock;
  Clock::time_point nextBeat = Clock::now();
  long keysSeen = 0;
  long linesPrinted = 0;
  unsigned bursts = 0;
  bool lastWasQ = false;
  for (;;) {
    const qp::Key key = qp::PollKey(console);
    if (key.empty()) {
      if (!blink) {
        qp::AwaitKey(console, qp::Forever);
        continue;
      }
      if (Clock::now() >= nextBeat) {
        markerShown = !markerShown;
        for (int column = 1; column <= 7; ++column)
          screen.SetCell(MarkerRow, column, ' ');
        if (markerShown) screen.SetCell(MarkerRow, 7, 221);
        nextBeat = Clock::now() + qp::MarkerBeat;
      }
      qp::AwaitKey(console, std::chrono::ceil<std::chrono::milliseconds>(nextBeat - Clock::now()));
      continue;
    }
    ShowKey(screen, ++keysSeen, key);
    if (key == qp::ExtendedKey(qp::scan::F1 + 9) || (lastWasQ && key == "q")) break;
    lastWasQ = key == "q";
    if (key == "L") PrintLines(screen, linesPrinted);
    if (key == "R") qp::demo::ChangeAtRandom(screen, ++bursts);
    if (key == "I")
      screen.SetShape(screen.Shape() == qp::CursorShape::Insert ? qp::CursorShape::Overwrite
                                                                : qp::CursorShape::Insert);
    if (crash && key == "!") std::abort();
    if (crash && key == "$") std::raise(SIGSEGV);
  }
  terminal.CloseShowing(screen);
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const qp::TerminalError& error) {
    std::fprintf(stderr, "console_demo: %s\n", error.what());
    return EXIT_FAILURE;
  }
}
