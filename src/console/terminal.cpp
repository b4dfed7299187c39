#include "console/terminal.hpp"

#include <curses.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "console/cp437.hpp"
#include "console/ending.hpp"

namespace qp {
namespace {

constexpr int TextArea = Screen::TextAreaRows;
constexpr std::uint32_t TextAreaRows = (1u << TextArea) - 1;
constexpr std::uint32_t AllRows = (1u << Screen::Rows) - 1;
constexpr std::string_view Notice = "QP needs an 80x25 terminal";

// ncurses keeps one current terminal, so the glyphs drawn for it live beside it.
std::array<cchar_t, 256> cellOf;    // what each code puts in a terminal cell
std::array<char32_t, 256> glyphOf;  // the same, as a code point

// The open terminal's ncurses screen, for the ways out that do not pass the destructor.
SCREEN* volatile openScreen = nullptr;
volatile std::sig_atomic_t leaving = 0;

constexpr std::array FatalSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
std::array<struct sigaction, FatalSignals.size()> formerActions;

void LeaveFullScreen() {
  if (SCREEN* screen = openScreen; screen != nullptr && !leaving) {
    leaving = 1;
    set_term(screen);
    endwin();
  }
}

// A crash must not leave the user's terminal raw, silent and on the alternate screen; the
// signal then takes its default course, core dump included.
extern "C" void LeaveOnFatalSignal(int number) {
  LeaveFullScreen();
  std::signal(number, SIG_DFL);
  std::raise(number);
}

extern "C" void LeaveAtExit() {
  LeaveFullScreen();
}

void PrepareGlyphs(bool unicode) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    char32_t glyph = unicode ? UnicodeOf(c) : static_cast<char32_t>(AsciiStandIn(c));
    // A glyph the locale would draw wider or narrower than one cell would shift the rest of
    // its row, so such a glyph gives way to its look-alike.
    if (wcwidth(static_cast<wchar_t>(glyph)) != 1) glyph = static_cast<char32_t>(AsciiStandIn(c));
    glyphOf[code] = glyph;
    const wchar_t text[] = {static_cast<wchar_t>(glyph), L'\0'};
    setcchar(&cellOf[code], text, A_NORMAL, 0, nullptr);
  }
}

// Sequences some terminals send for keys that their terminfo entry names differently: tmux, for
// one, sends ESC [ 1 ~ for Home whatever TERM says. Taught only where the entry leaves them free.
struct Alias {
  const char* sequence;
  int key;
};
constexpr Alias Aliases[] = {
    {"\033[1~", KEY_HOME},  {"\033[7~", KEY_HOME},  {"\033[H", KEY_HOME},    {"\033OH", KEY_HOME},
    {"\033[4~", KEY_END},   {"\033[8~", KEY_END},   {"\033[F", KEY_END},     {"\033OF", KEY_END},
    {"\033[A", KEY_UP},     {"\033OA", KEY_UP},     {"\033[B", KEY_DOWN},    {"\033OB", KEY_DOWN},
    {"\033[C", KEY_RIGHT},  {"\033OC", KEY_RIGHT},  {"\033[D", KEY_LEFT},    {"\033OD", KEY_LEFT},
    {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},    {"\033[5~", KEY_PPAGE},  {"\033[6~", KEY_NPAGE},
    {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)},  {"\033[14~", KEY_F(4)},
    {"\033[15~", KEY_F(5)}, {"\033[[A", KEY_F(1)},  {"\033[[B", KEY_F(2)},   {"\033[[C", KEY_F(3)},
    {"\033[[D", KEY_F(4)},  {"\033[[E", KEY_F(5)},  {"\033[17~", KEY_F(6)},  {"\033[18~", KEY_F(7)},
    {"\033[19~", KEY_F(8)}, {"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)}, {"\033OM", KEY_ENTER},
};

void TeachIfFree(const std::string& sequence, int key) {
  if (key_defined(sequence.c_str()) == 0) define_key(sequence.c_str(), key);
}

// A key code no key of the terminal's entry uses yet.
int FreeKeyCode(int after) {
  int code = after + 1;
  while (has_key(code))
    ++code;
  return code;
}

bool Present(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<char*>(-1) && *capability;
}

}  // namespace

Terminal::Terminal(const TerminalOptions& options)
    : output_(options.output ? options.output : stdout) {
  if (openScreen != nullptr) throw TerminalError("a terminal is already open");
  // Of the user's locale only the character set matters, to ncurses and to the glyphs; the
  // other categories would only be read from disk at every start.
  std::setlocale(LC_CTYPE, "");
  glyphs_ = LocaleIsUtf8();
  std::FILE* input = options.input ? options.input : stdin;
  inputFd_ = fileno(input);
  SCREEN* screen = newterm(options.type, output_, input);
  if (screen == nullptr) {
    const char* type = options.type ? options.type : std::getenv("TERM");
    throw TerminalError(std::string("cannot use the terminal of type ") + (type ? type : "(none)"));
  }
  screen_ = screen;
  set_term(screen);
  leaving = 0;
  openScreen = screen;

  static bool exitHookSet = false;
  if (!exitHookSet) exitHookSet = std::atexit(LeaveAtExit) == 0;
  for (std::size_t i = 0; i < FatalSignals.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = LeaveOnFatalSignal;
    sigemptyset(&action.sa_mask);
    sigaction(FatalSignals[i], &action, &formerActions[i]);
  }

  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);  // reading never waits: AwaitKey does the waiting
  meta(stdscr, TRUE);
  set_escdelay(25);
  // Lets ncurses scroll the text area with the terminal's own scrolling instead of rewriting it.
  idlok(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  PrepareGlyphs(glyphs_);
  TeachKeys();
}

Terminal::~Terminal() {
  Close();
}

void Terminal::TeachKeys() {
  for (const Alias& alias : Aliases)
    TeachIfFree(alias.sequence, alias.key);

  ctrlEndCode_ = FreeKeyCode(KEY_MAX);
  ignoredCode_ = FreeKeyCode(ctrlEndCode_);
  // Taught even over an existing binding: entries bind kEND5 to a code of their own choosing.
  if (char* ctrlEnd = tigetstr("kEND5"); Present(ctrlEnd)) define_key(ctrlEnd, ctrlEndCode_);

  // Entries such as screen and linux lack the xterm forms of modified keys that tmux and most
  // emulators send; unknown, each would arrive as Esc followed by stray characters.
  for (int modifier = 2; modifier <= 8; ++modifier) {
    const std::string m = std::to_string(modifier);
    for (char final : std::string_view("ABCDHF")) {
      const int key = modifier == 5 && final == 'F' ? ctrlEndCode_ : ignoredCode_;
      TeachIfFree("\033[1;" + m + final, key);
    }
    for (const char* number : {"2", "3", "5", "6"})
      TeachIfFree(std::string("\033[") + number + ";" + m + "~", ignoredCode_);
  }
}

Key Terminal::Translate(int kind, unsigned int value) const {
  if (kind == KEY_CODE_YES) {
    const int key = static_cast<int>(value);
    if (key >= KEY_F(1) && key <= KEY_F(10)) return ExtendedKey(scan::F1 + (key - KEY_F(1)));
    if (key == ctrlEndCode_) return ExtendedKey(scan::CtrlEnd);
    switch (key) {
      case KEY_HOME:
      case KEY_A1:
        return ExtendedKey(scan::Home);
      case KEY_UP:
        return ExtendedKey(scan::Up);
      case KEY_PPAGE:
      case KEY_A3:
        return ExtendedKey(scan::PgUp);
      case KEY_LEFT:
        return ExtendedKey(scan::Left);
      case KEY_RIGHT:
        return ExtendedKey(scan::Right);
      case KEY_END:
      case KEY_C1:
        return ExtendedKey(scan::End);
      case KEY_DOWN:
        return ExtendedKey(scan::Down);
      case KEY_NPAGE:
      case KEY_C3:
        return ExtendedKey(scan::PgDn);
      case KEY_IC:
        return ExtendedKey(scan::Ins);
      case KEY_DC:
        return ExtendedKey(scan::Del);
      case KEY_BACKSPACE:
        return Key(1, code::Backspace);
      case KEY_ENTER:
        return Key(1, code::Enter);
      default:
        return {};
    }
  }
  // Terminals disagree on what Backspace and Enter send; the editor knows one code for each.
  if (value == 8 || value == 127) return Key(1, code::Backspace);
  if (value == '\n' || value == '\r') return Key(1, code::Enter);
  // Code 0 alone would read as the start of an extended key.
  if (value == 0) return {};
  if (value < 127) return Key(1, CharOf(static_cast<int>(value)));
  // The glyphs of the control codes map back to those codes, but a typed glyph is text, never
  // a control key, so only the upper half of the set is taken.
  if (auto code = CodeOfUnicode(static_cast<char32_t>(value)); code && *code >= 128)
    return Key(1, CharOf(*code));
  return {};
}

Terminal::Arrival Terminal::Read() {
  wint_t value = 0;
  const int kind = wget_wch(stdscr, &value);
  if (kind == ERR) return Arrival::Nothing;
  if (kind == KEY_CODE_YES && value == KEY_RESIZE) {
    repaint_ = true;
    return Arrival::Resize;
  }
  Key key = Translate(kind, value);
  if (key.empty()) return Arrival::Ignored;
  keys_.push_back(std::move(key));
  return Arrival::Key;
}

void Terminal::ReadWaiting() {
  while (Read() != Arrival::Nothing) {
  }
}

Key Terminal::Poll() {
  if (keys_.empty() && screen_ != nullptr) ReadWaiting();
  if (keys_.empty()) return {};
  Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void Terminal::AwaitKey(Screen& screen, std::chrono::milliseconds patience) {
  if (screen_ == nullptr) return;
  if (keys_.empty()) ReadWaiting();
  // Typed-ahead keys are handled before anything is shown: the screen they lead to is the one
  // worth drawing.
  if (!keys_.empty()) return;
  Show(screen);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + patience;
  for (;;) {
    int wait = -1;
    if (patience.count() >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return;
      wait = static_cast<int>(left.count());
    }
    // The wait is ours, not ncurses': ncurses sits out a signal, and an ending signal must cut
    // the wait short.
    pollfd input{inputFd_, POLLIN, 0};
    const int ready = ::poll(&input, 1, wait);
    if (EndingSignal() != 0) return;
    // Input, or a signal such as a resize, which ncurses reports as a key.
    bool read = false;
    for (Arrival arrival; (arrival = Read()) != Arrival::Nothing; read = true)
      if (arrival == Arrival::Resize) Show(screen);
    if (!keys_.empty()) return;
    // Hung up, or readable with nothing to read (the end of a file or pipe given as input):
    // the terminal is gone, and every wait would wake at once for ever. The program ends as
    // when the terminal says so with a hang-up.
    if (ready > 0 && ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 || !read)) {
      std::raise(SIGHUP);
      return;
    }
  }
}

void Terminal::DrawRow(const Screen& screen, int row, int columns) {
  std::array<cchar_t, Screen::Columns> cells;
  for (int column = 1; column <= columns; ++column)
    cells[column - 1] = cellOf[screen.Cell(row, column)];
  // Writing a row as one piece never moves the cursor or wraps, so the bottom right cell is
  // as safe as any other.
  mvwadd_wchnstr(stdscr, row - 1, 0, cells.data(), columns);
}

void Terminal::DrawNotice(int row, int columns) {
  std::array<cchar_t, Screen::Columns> cells;
  for (int column = 0; column < columns; ++column) {
    const auto c = static_cast<std::size_t>(column);
    cells[c] = cellOf[c < Notice.size() ? CodeOf(Notice[c]) : ' '];
  }
  mvwadd_wchnstr(stdscr, row - 1, 0, cells.data(), columns);
}

void Terminal::Show(Screen& screen) {
  if (screen_ == nullptr) return;
  int height = 0;
  int width = 0;
  getmaxyx(stdscr, height, width);
  const bool fits = height >= Screen::Rows && width >= Screen::Columns;
  // A small terminal shows what fits; its last row says why the rest is missing.
  const int rows = std::min(height, Screen::Rows) - (fits ? 0 : 1);
  const int columns = std::min(width, Screen::Columns);

  std::uint32_t dirty = screen.DirtyRows();
  const int scrolled = screen.PendingScroll();
  if (repaint_) {
    werase(stdscr);
    clearok(curscr, TRUE);
    dirty = AllRows;
    repaint_ = false;
  } else if (scrolled > 0 && scrolled < TextArea && fits) {
    wsetscrreg(stdscr, 0, TextArea - 1);
    scrollok(stdscr, TRUE);
    wscrl(stdscr, scrolled);
    scrollok(stdscr, FALSE);
  } else if (scrolled > 0) {
    dirty |= TextAreaRows;
  }

  for (int row = 1; row <= rows; ++row)
    if (dirty & 1u << (row - 1)) DrawRow(screen, row, columns);
  if (!fits && height > 0 && width > 0) DrawNotice(std::min(height, Screen::Rows), columns);

  if (height > 0 && width > 0) {
    const int row = std::clamp(screen.CursorRow(), 1, std::max(rows, 1));
    const int column = std::min(screen.CursorColumn(), columns);
    wmove(stdscr, row - 1, column - 1);
  }
  const int visibility = screen.Shape() == CursorShape::Insert ? 2 : 1;
  if (visibility != cursorVisibility_) {
    curs_set(visibility);
    cursorVisibility_ = visibility;
  }
  wrefresh(stdscr);
  // A burst of beeps rings once: the terminal would queue every one of them.
  if (const Sounds sounds = screen.TakeSounds(); sounds.beeps + sounds.twoToneBeeps > 0) beep();
  screen.MarkShown();
}

void Terminal::Close() {
  if (screen_ == nullptr) return;
  auto* screen = static_cast<SCREEN*>(screen_);
  set_term(screen);
  if (!leaving) endwin();
  openScreen = nullptr;
  for (std::size_t i = 0; i < FatalSignals.size(); ++i)
    sigaction(FatalSignals[i], &formerActions[i], nullptr);
  delscreen(screen);
  screen_ = nullptr;
  keys_.clear();
}

void Terminal::CloseShowing(const Screen& screen) {
  Close();
  std::vector<std::string> lines;
  for (int row = 1; row <= Screen::Rows; ++row) {
    std::string codes = screen.Row(row);
    codes.erase(codes.find_last_not_of(std::string_view(" \0", 2)) + 1);
    std::string line;
    for (char c : codes)
      AppendUtf8(line, glyphOf[CodeOf(c)]);
    lines.push_back(std::move(line));
  }
  while (!lines.empty() && lines.back().empty())
    lines.pop_back();
  for (const std::string& line : lines) {
    std::fwrite(line.data(), 1, line.size(), output_);
    std::fputc('\n', output_);
  }
  std::fflush(output_);
}

}  // namespace qp
