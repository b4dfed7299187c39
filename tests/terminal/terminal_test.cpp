// The terminal driven in this process, on a pty whose other side is read here: the bytes it
// sends for the cursor's shape, and the screens long work shows.
#include "terminal/terminal.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/ending.hpp"
#include "support/emulator.hpp"
#include "terminal/terminfo.hpp"

namespace qp {
namespace {

using Clock = std::chrono::steady_clock;

// An 80x25 pty; the terminal is opened on its slave side.
class Pty {
 public:
  Pty() {
    winsize size{};
    size.ws_row = Screen::Rows;
    size.ws_col = Screen::Columns;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("pty");
    file_ = fdopen(slave_, "r+");
  }
  ~Pty() {
    std::fclose(file_);
    close(master_);
  }
  TerminalOptions Options(const char* type) const { return {file_, file_, type, nullptr}; }
  // What has been written so far.
  std::string Read() const {
    std::string bytes;
    for (pollfd ready{master_, POLLIN, 0}; poll(&ready, 1, 20) > 0;) {
      char buffer[4096];
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::FILE* file_ = nullptr;
};

bool Holds(const std::string& bytes, const std::string& sequence) {
  return !sequence.empty() && bytes.find(sequence) != std::string::npos;
}

// Where the terminal can shape its cursor, inserting shows a bar and overwriting a block, and
// the terminal's own shape comes back as it is left; elsewhere no shape is ever sent.
TEST(Terminal, CursorShapesGoWhereTheEntrySetsThem) {
  const auto xterm = TerminfoEntry::Read("xterm-256color", -1);
  ASSERT_NE(xterm, nullptr);
  const std::string bar = xterm->Control("Ss", 6);
  const std::string block = xterm->Control("Ss", 2);
  const std::string reset = xterm->Control("Se");
  ASSERT_FALSE(bar.empty() || block.empty() || reset.empty());

  for (const char* type : {"xterm-256color", "screen", "linux"}) {
    SCOPED_TRACE(type);
    const bool shapes = std::string(type) == "xterm-256color";
    Pty pty;
    Terminal terminal(pty.Options(type));
    Screen screen;
    terminal.Show(screen);
    const std::string overwriting = pty.Read();
    screen.SetShape(CursorShape::Insert);
    terminal.Show(screen);
    const std::string inserting = pty.Read();
    screen.SetShape(CursorShape::Overwrite);
    terminal.Show(screen);
    const std::string overwritingAgain = pty.Read();
    terminal.Close();
    const std::string left = pty.Read();

    EXPECT_EQ(Holds(overwriting, block), shapes);
    EXPECT_EQ(Holds(inserting, bar), shapes);
    EXPECT_EQ(Holds(overwritingAgain, block), shapes);
    EXPECT_EQ(Holds(left, reset), shapes);
    for (const std::string& bytes : {overwriting, inserting, overwritingAgain, left}) {
      if (shapes) continue;
      EXPECT_FALSE(Holds(bytes, bar) || Holds(bytes, block) || Holds(bytes, reset));
    }
  }
}

// What the terminal sends for its cursor, seen on an emulator: hidden for the beat of a
// flickering marker where the entry can hide it, shown again at the model's cursor, a bar for
// inserting and a block for overwriting where the entry sets shapes, as it was when left.
class TerminalOnEmulator : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalOnEmulator, TheCursorIsHiddenShownAndShapedAsTheEntryAllows) {
  const auto entry = TerminfoEntry::Read(GetParam(), -1);
  ASSERT_NE(entry, nullptr);
  const bool hides = entry->Find("civis") != nullptr;
  const bool shapes = entry->Find("Ss") != nullptr && entry->Find("Se") != nullptr;
  Pty pty;
  test::Emulator emulator(Screen::Rows, Screen::Columns);
  Terminal terminal(pty.Options(GetParam()));
  Screen screen;
  screen.MoveCursor(12, 30);
  const auto show = [&](bool hideCursor) {
    terminal.Show(screen, hideCursor);
    emulator.Feed(pty.Read());
  };
  const std::pair<int, int> cursor = {11, 29};

  show(false);
  EXPECT_TRUE(emulator.CursorVisible());
  EXPECT_EQ(emulator.Cursor(), cursor);
  show(true);
  EXPECT_EQ(emulator.CursorVisible(), !hides);
  show(false);
  EXPECT_TRUE(emulator.CursorVisible());
  EXPECT_EQ(emulator.Cursor(), cursor);
  const int before = emulator.CursorShape();
  screen.SetShape(CursorShape::Insert);
  show(false);
  EXPECT_EQ(emulator.CursorShape(), shapes ? VTERM_PROP_CURSORSHAPE_BAR_LEFT : before);
  screen.SetShape(CursorShape::Overwrite);
  show(true);
  show(false);
  EXPECT_EQ(emulator.CursorShape(), shapes ? VTERM_PROP_CURSORSHAPE_BLOCK : before);
  EXPECT_TRUE(emulator.CursorVisible());
  screen.SetShape(CursorShape::Insert);
  show(true);
  terminal.Close();
  emulator.Feed(pty.Read());
  EXPECT_TRUE(emulator.CursorVisible());
  EXPECT_EQ(emulator.CursorShape(), shapes ? VTERM_PROP_CURSORSHAPE_BLOCK : before);
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalOnEmulator,
                         ::testing::Values("xterm-256color", "screen", "tmux-256color", "vt100",
                                           "vt220"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

// The emulator knows no shapes of the Linux console's own, and ansi can neither hide its
// cursor nor change it: their bytes are held to their entries. The console shows inserting by
// its very visible cursor and overwriting by its normal one.
TEST(Terminal, TheLinuxConsoleAndAnsiGetTheirEntrysCursorSequences) {
  for (const char* type : {"linux", "ansi"}) {
    SCOPED_TRACE(type);
    const auto entry = TerminfoEntry::Read(type, -1);
    ASSERT_NE(entry, nullptr);
    const std::string hide = entry->Control("civis");
    const std::string normal = entry->Control("cnorm");
    const std::string visible = entry->Control("cvvis");
    Pty pty;
    Terminal terminal(pty.Options(type));
    Screen screen;
    terminal.Show(screen);
    pty.Read();
    terminal.Show(screen, true);
    const std::string hidden = pty.Read();
    screen.SetShape(CursorShape::Insert);
    terminal.Show(screen);
    const std::string inserting = pty.Read();
    screen.SetShape(CursorShape::Overwrite);
    terminal.Show(screen);
    const std::string overwriting = pty.Read();

    if (std::string(type) == "linux") {
      EXPECT_TRUE(Holds(hidden, hide));
      EXPECT_TRUE(Holds(inserting, visible));
      EXPECT_TRUE(Holds(overwriting, normal));
    } else {
      EXPECT_TRUE(hide.empty() && normal.empty() && visible.empty());
      EXPECT_EQ(inserting, "");
      EXPECT_EQ(overwriting, "");
    }
  }
}

// Long work that takes longer than ShowEvery shows its screen every ShowEvery or so; work
// that ends sooner shows nothing before it ends.
TEST(Terminal, LongWorkIsShownNowAndThen) {
  Pty pty;
  Terminal terminal(pty.Options("xterm-256color"));
  Screen screen;
  const Clock::time_point start = Clock::now();
  terminal.Show(screen);
  pty.Read();

  std::vector<Clock::duration> shown;
  for (long step = 0; Clock::now() - start < std::chrono::seconds(1); ++step) {
    screen.SetCell(1, 1 + step % 80, static_cast<std::uint8_t>('a' + step % 26));
    terminal.ShowProgress(screen);
    if (step % 1000 == 0 && !pty.Read().empty()) shown.push_back(Clock::now() - start);
  }
  ASSERT_GE(shown.size(), 2u);  // five, on a machine that is not too busy
  EXPECT_GE(shown.front(), ShowEvery - std::chrono::milliseconds(10));
}

// A type without an entry is answered with a usual type that has one, where the machine holds
// one; the real program shows the first form (the command line's end-to-end tests).
TEST(Terminal, AnUndescribedTypeIsAnsweredWithOneThatIsDescribed) {
  const struct {
    std::string_view type;
    const char* installed;
    std::string message;
  } cases[] = {
      {"xterm-kitty", "xterm-256color",
       "no terminfo description of the terminal type xterm-kitty is installed; try "
       "TERM=xterm-256color, or install the package ncurses-term for many more types"},
      {"xterm-kitty", nullptr,
       "no terminfo description of the terminal type xterm-kitty is installed; install the "
       "package ncurses-term for many more types"},
      {"", "vt100", "no terminal type is set in TERM; try TERM=vt100"},
      {"", nullptr, "no terminal type is set in TERM"},
  };
  for (const auto& [type, installed, message] : cases)
    EXPECT_EQ(UndescribedTypeMessage(type, installed), message);
}

// An ending signal that comes after the last look for one, while the screen is drawn, ends the
// wait that follows at once: the signal is sent from the moment the wait begins. Run in a child
// of its own, whose signal stays noted; the alarm only ends a child that would wait for ever.
TEST(TerminalDeathTest, AnEndingSignalJustBeforeTheWaitEndsIt) {
  constexpr unsigned NoEndInSight = 10;  // seconds
  for (const auto patience : {Forever, std::chrono::milliseconds(NoEndInSight * 2000)}) {
    SCOPED_TRACE(patience.count());
    EXPECT_EXIT(
        {
          CatchEndingSignals();
          Pty pty;
          TerminalOptions options = pty.Options("xterm-256color");
          options.beforeWait = [] { std::raise(SIGTERM); };
          Terminal terminal(options);
          Screen screen;
          ::alarm(NoEndInSight);
          terminal.AwaitKey(screen, patience);
          std::_Exit(EndingSignal() == SIGTERM ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace qp
