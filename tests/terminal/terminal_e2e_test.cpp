// The terminal as the user meets it: console_demo runs in tmux, keys go in through tmux and the
// screen is read back from the pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "console/keys.hpp"
#include "console/screen.hpp"
#include "demo_screen.hpp"
#include "support/screen_rows.hpp"
#include "support/tmux.hpp"

namespace qp::test {
namespace {

// The demo's chart: code c at row 1 + c / 32, column 1 + 2 * (c % 32).
int ChartRow(int code) {
  return 1 + code / 32;
}
int ChartColumn(int code) {
  return 1 + 2 * (code % 32);
}

// What the demo draws before the first key, rebuilt on a model of its own.
Screen DemoStart(std::string_view glyphNote) {
  Screen screen;
  for (int code = 0; code < 256; ++code)
    screen.SetCell(ChartRow(code), ChartColumn(code), static_cast<std::uint8_t>(code));
  for (std::size_t i = 0; i < glyphNote.size(); ++i)
    screen.SetCell(9, static_cast<int>(i) + 1, CodeOf(glyphNote[i]));
  screen.MoveCursor(10, 1);
  return screen;
}

// Runs the demo in a shell that reports, once the demo has ended, its exit status and whether
// the terminal modes are those it found.
std::vector<std::string> Wrapped(std::vector<std::string> options) {
  std::vector<std::string> command = {
      "sh", "-c",
      "ulimit -c 0; before=$(stty -g); \"$0\" \"$@\"; status=$?; "
      "if [ \"$(stty -g)\" = \"$before\" ]; then state=restored; else state=changed; fi; "
      "echo \"tty $state, status $status\"",
      QP_CONSOLE_DEMO};
  command.insert(command.end(), options.begin(), options.end());
  return command;
}

std::string CodesOf(const Key& key) {
  std::string codes;
  for (char c : key) {
    if (!codes.empty()) codes += ' ';
    codes += std::to_string(CodeOf(c));
  }
  return codes;
}

// Checks that each code of the chart that fits in the pane shows as `glyph` would draw it.
::testing::AssertionResult ChartShows(const Rows& rows, char32_t (*glyph)(std::uint8_t),
                                      int width = 80) {
  for (int code = 0; code < 256; ++code) {
    const int row = ChartRow(code);
    const int column = ChartColumn(code);
    if (column > width) continue;
    if (row > static_cast<int>(rows.size()))
      return ::testing::AssertionFailure() << "no row " << row << ":\n" << Dump(rows);
    const char32_t expected = code == 0 ? U' ' : glyph(static_cast<std::uint8_t>(code));
    const char32_t shown = Cells(rows[row - 1], width)[column - 1];
    if (shown != expected)
      return ::testing::AssertionFailure()
             << "code " << code << " shows as U+" << std::hex << static_cast<unsigned>(shown)
             << " instead of U+" << static_cast<unsigned>(expected) << ":\n"
             << Dump(rows);
  }
  return ::testing::AssertionSuccess();
}

char32_t Unicode(std::uint8_t code) {
  return UnicodeOf(code);
}
char32_t StandIn(std::uint8_t code) {
  return static_cast<char32_t>(AsciiStandIn(code));
}

// A demo in tmux that counts the keys it has reported.
struct Demo {
  explicit Demo(TmuxOptions options, std::vector<std::string> demoOptions = {})
      : tmux(Wrapped(std::move(demoOptions)), std::move(options)) {}

  ::testing::AssertionResult Started() { return tmux.WaitForText("KEY 0:"); }

  // Presses a key by its tmux name and waits until the demo reports these codes for it.
  ::testing::AssertionResult Reports(std::string_view tmuxKey, const std::string& codes,
                                     bool literal = false) {
    literal ? tmux.Type(tmuxKey) : tmux.Press(tmuxKey);
    std::string report = "KEY ";
    report += std::to_string(++keys);
    report += ": ";
    report += codes;
    return tmux.WaitForText(report);
  }

  Tmux tmux;
  int keys = 0;
};

class EveryTerminalType : public ::testing::TestWithParam<const char*> {
 protected:
  TmuxOptions Options() const {
    TmuxOptions options;
    options.term = GetParam();
    return options;
  }
};

TEST_P(EveryTerminalType, ShowsEachCodeAsItsGlyphInItsCell) {
  Demo demo(Options());
  ASSERT_TRUE(demo.Started());
  const Rows rows = demo.tmux.Capture();
  EXPECT_TRUE(ChartShows(rows, Unicode));
  EXPECT_EQ(rows.at(8), "glyphs: unicode");
  // The bottom right cell is drawn without scrolling the screen.
  EXPECT_EQ(Cells(rows.at(24))[79], U'█') << Dump(rows);
}

TEST_P(EveryTerminalType, KeysArriveInPcForm) {
  const struct {
    const char* tmuxKey;
    Key key;
  } cases[] = {
      {"Up", ExtendedKey(scan::Up)},
      {"Down", ExtendedKey(scan::Down)},
      {"Left", ExtendedKey(scan::Left)},
      {"Right", ExtendedKey(scan::Right)},
      {"Home", ExtendedKey(scan::Home)},
      {"End", ExtendedKey(scan::End)},
      {"PgUp", ExtendedKey(scan::PgUp)},
      {"PgDn", ExtendedKey(scan::PgDn)},
      {"IC", ExtendedKey(scan::Ins)},
      {"DC", ExtendedKey(scan::Del)},
      {"F1", ExtendedKey(scan::F1)},
      {"F5", ExtendedKey(scan::F1 + 4)},
      {"F9", ExtendedKey(scan::F1 + 8)},
      {"C-End", ExtendedKey(scan::CtrlEnd)},
      {"BSpace", Key(1, code::Backspace)},
      {"C-h", Key(1, code::Backspace)},
      {"Tab", Key(1, code::Tab)},
      {"Enter", Key(1, code::Enter)},
      {"C-j", Key(1, code::Enter)},
      {"Escape", Key(1, code::Esc)},
      {"C-c", Key(1, code::Break)},
      {"C-a", Key(1, 1)},
      {"a", Key(1, 'a')},
  };
  Demo demo(Options());
  ASSERT_TRUE(demo.Started());
  for (const auto& [tmuxKey, key] : cases)
    ASSERT_TRUE(demo.Reports(tmuxKey, CodesOf(key))) << tmuxKey;
}

// Esc has no sequence of its own, so it is known for what it is only after a silence: it
// must arrive alone, without waiting for a key behind it.
TEST_P(EveryTerminalType, EscAloneArrives) {
  Demo demo(Options());
  ASSERT_TRUE(demo.Started());
  demo.tmux.Press("Escape");
  EXPECT_TRUE(demo.tmux.WaitForText("KEY 1: 27"));
}

TEST_P(EveryTerminalType, TypedCharactersArriveAsTheirCodes) {
  Demo demo(Options());
  ASSERT_TRUE(demo.Started());
  EXPECT_TRUE(demo.Reports("é", "130", true));
  EXPECT_TRUE(demo.Reports("½", "171", true));
  EXPECT_TRUE(demo.Reports("\u00A0", "255", true));
  // Without a code the euro sign is no key at all: the next key is the next one reported.
  EXPECT_TRUE(demo.Reports("\u20ACx", "120", true));
  // Typed-ahead keys are all reported, in order.
  demo.tmux.Type("xyz");
  demo.keys += 3;
  EXPECT_TRUE(demo.tmux.WaitForText("KEY 7: 122"));
}

// The demo prints 7 numbered lines per L; the pane must follow the model as it scrolls.
TEST_P(EveryTerminalType, ScrollingKeepsThePaneEqualToTheModel) {
  Demo demo(Options());
  ASSERT_TRUE(demo.Started());
  Screen model = DemoStart("glyphs: unicode");
  int printed = 0;
  for (int press = 1; press <= 5; ++press) {
    for (int i = 0; i < 7; ++i) {
      for (char c : "line " + std::to_string(++printed))
        model.Put(CodeOf(c));
      model.LineEnd();
    }
    ASSERT_TRUE(demo.Reports("L", "76"));
    const Rows expected = ShownRows(model, 1, Screen::TextAreaRows);
    ASSERT_TRUE(demo.tmux.WaitFor(
        [&](const Rows& rows) {
          return rows.size() >= expected.size() &&
                 std::equal(expected.begin(), expected.end(), rows.begin());
        },
        "the model's rows after " + std::to_string(press) + " presses of L:\n" + Dump(expected)));
  }
}

// Bursts of changes of every kind: the pane, its cursor included, must follow the model
// whichever way the terminal is brought up to date.
TEST_P(EveryTerminalType, RandomChangesKeepThePaneEqualToTheModel) {
  Demo demo(Options());
  ASSERT_TRUE(demo.Started());
  Screen model = DemoStart("glyphs: unicode");
  for (unsigned burst = 1; burst <= 40; ++burst) {
    demo::ShowKey(model, burst, "R");
    demo::ChangeAtRandom(model, burst);  // a form feed among its codes clears row 25 as well
    demo.tmux.Press("R");
    const Rows expected = ShownRows(model, 1, Screen::Rows);
    const std::pair<int, int> cursor{model.CursorRow(), model.CursorColumn()};
    ASSERT_TRUE(demo.tmux.WaitFor(
        [&](const Rows& rows) { return rows == expected && demo.tmux.CursorAt() == cursor; },
        "the model after burst " + std::to_string(burst) + ", the cursor at " +
            std::to_string(cursor.first) + "," + std::to_string(cursor.second) + ":\n" +
            Dump(expected)));
  }
}

TEST_P(EveryTerminalType, EndingRestoresTheTerminalAndLeavesTheLastScreen) {
  Demo demo(Options());
  ASSERT_TRUE(demo.Started());
  ASSERT_TRUE(demo.Reports("Up", "0 72"));
  demo.tmux.Press("F10");
  ASSERT_TRUE(demo.tmux.WaitForText("tty restored, status 0"));
  const Rows all = demo.tmux.CaptureWithHistory();
  Screen model = DemoStart("glyphs: unicode");
  Rows printed = ShownRows(model, 1, 9);
  auto first = std::search(all.begin(), all.end(), printed.begin(), printed.end());
  EXPECT_NE(first, all.end()) << "the chart is not printed after the end:\n" << Dump(all);
  EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const std::string& row) {
    return row.starts_with("KEY 2: 0 68") && row.ends_with("█");
  })) << Dump(all);
}

INSTANTIATE_TEST_SUITE_P(Terminal, EveryTerminalType,
                         ::testing::Values("tmux-256color", "xterm-256color", "screen", "linux",
                                           "vt100", "vt220", "ansi"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(Terminal, WithoutUtf8ShowsAsciiStandIns) {
  TmuxOptions options;
  options.lang = "C";
  Demo demo(options);
  ASSERT_TRUE(demo.Started());
  const Rows rows = demo.tmux.Capture();
  EXPECT_TRUE(ChartShows(rows, StandIn));
  EXPECT_EQ(rows.at(8), "glyphs: ascii stand-ins");
  for (const std::string& row : rows)
    for (char c : row)
      ASSERT_TRUE(CodeOf(c) >= 32 && CodeOf(c) < 127) << Dump(rows);
  ASSERT_TRUE(demo.Reports("Up", "0 72"));
  demo.tmux.Press("F10");
  ASSERT_TRUE(demo.tmux.WaitForText("tty restored, status 0"));
  for (const std::string& row : demo.tmux.CaptureWithHistory())
    for (char c : row)
      ASSERT_TRUE(CodeOf(c) < 128) << row;
}

TEST(Terminal, SmallPaneShowsWhatFitsAndANotice) {
  TmuxOptions options;
  options.columns = 60;
  options.rows = 20;
  Demo demo(options);
  const auto noticeOnLastRow = [](const Rows& rows) {
    return rows.size() == 20 && rows[19] == "QP needs an 80x25 terminal";
  };
  ASSERT_TRUE(demo.tmux.WaitFor(noticeOnLastRow, "the notice on row 20"));
  Rows rows = demo.tmux.Capture();
  EXPECT_TRUE(ChartShows(rows, Unicode, 60));
  EXPECT_EQ(rows[8], "glyphs: unicode");
  for (int row = 10; row < 20; ++row)
    EXPECT_EQ(rows[row - 1], "") << Dump(rows);

  // Keys still work, and a terminal grown to full size shows all, the notice gone.
  demo.tmux.Press("Down");
  demo.tmux.Resize(80, 25);
  ASSERT_TRUE(demo.tmux.WaitForText("KEY 1: 0 80"));
  rows = demo.tmux.Capture();
  EXPECT_TRUE(ChartShows(rows, Unicode));
  for (const std::string& row : rows)
    EXPECT_EQ(row.find("QP needs"), std::string::npos);

  demo.tmux.Resize(60, 20);
  ASSERT_TRUE(demo.tmux.WaitFor(noticeOnLastRow, "the notice back on row 20"));
  EXPECT_TRUE(ChartShows(demo.tmux.Capture(), Unicode, 60));
}

TEST(Terminal, WaitingMarkerBlinksAndKeysStillArrive) {
  Demo demo(TmuxOptions{}, {"--blink"});
  ASSERT_TRUE(demo.Started());
  const auto marker = [](bool shown) {
    return [shown](const Rows& rows) {
      return rows.size() > 10 && (Cells(rows[10])[6] == U'▌') == shown;
    };
  };
  for (int beat = 0; beat < 2; ++beat) {
    ASSERT_TRUE(demo.tmux.WaitFor(marker(true), "the marker shown", std::chrono::seconds(2)));
    ASSERT_TRUE(demo.tmux.WaitFor(marker(false), "the marker hidden", std::chrono::seconds(2)));
  }
  EXPECT_TRUE(demo.Reports("PgDn", "0 81"));
}

class FatalSignal : public ::testing::TestWithParam<std::pair<std::string, int>> {};

TEST_P(FatalSignal, RestoresTheTerminalAndDiesOfTheSignal) {
  const auto [key, status] = GetParam();
  Demo demo(TmuxOptions{}, {"--crash"});
  ASSERT_TRUE(demo.Started());
  demo.tmux.Type(key);
  EXPECT_TRUE(demo.tmux.WaitForText("tty restored, status " + std::to_string(status)));
  // Off the alternate screen, the chart is no longer in view.
  const Rows rows = demo.tmux.Capture();
  EXPECT_EQ(rows.at(0).find("☺"), std::string::npos) << Dump(rows);
}

INSTANTIATE_TEST_SUITE_P(Terminal, FatalSignal,
                         ::testing::Values(std::pair<std::string, int>{"!", 128 + SIGABRT},
                                           std::pair<std::string, int>{"$", 128 + SIGSEGV}),
                         [](const auto& info) {
                           return std::string(info.param.first == "!" ? "Abort" : "Segv");
                         });

// Later tests of the whole program rely on the helper telling an exit from a crash.
TEST(TmuxHelper, ReportsHowTheCommandEnded) {
  const std::pair<const char*, int> cases[] = {
      {"exit 0", 0}, {"exit 3", 3}, {"kill -SEGV $$", 128 + SIGSEGV}};
  for (const auto& [script, status] : cases) {
    Tmux tmux({"sh", "-c", script});
    EXPECT_EQ(tmux.ExitStatus(), status) << script;
  }
  Tmux running({"sleep", "30"});
  EXPECT_EQ(running.ExitStatus(std::chrono::milliseconds(100)), std::nullopt);
}

}  // namespace
}  // namespace qp::test
