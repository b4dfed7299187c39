// The renderer's bytes, fed to a terminal emulator of this process: after every change of the
// screen model, the emulator's cells and cursor are the model's, under each kind of terminal
// the renderer knows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "console/screen.hpp"
#include "support/emulator.hpp"
#include "terminal/demo_screen.hpp"
#include "terminal/renderer.hpp"
#include "terminal/terminfo.hpp"

namespace qp {
namespace {

using test::Emulator;

// Every code as its glyph in UTF-8, as a terminal in a UTF-8 locale is sent it.
Glyphs Utf8Glyphs() {
  Glyphs glyphs;
  for (int code = 0; code < 256; ++code)
    glyphs[code] = Utf8BytesOf(UnicodeOf(static_cast<std::uint8_t>(code)));
  return glyphs;
}

// A terminal of a type, its emulator and the renderer that draws the model on it.
struct Drawn {
  explicit Drawn(const char* type)
      : entry(TerminfoEntry::Read(type, -1)),
        renderer(std::make_unique<Renderer>(*entry, glyphs)),
        emulator(Screen::Rows, Screen::Columns) {}

  // The model shown on a terminal of the size given, as Terminal::Show does it; the bytes sent.
  std::string Show(int height = Screen::Rows, int width = Screen::Columns,
                   bool placeCursor = true) {
    if (height != view.height || width != view.width) {
      if (view.height != 0) renderer->Forget();
      emulator.Resize(height, width);
    }
    view = ViewOf(height, width, screen.CursorRow(), screen.CursorColumn(), view);
    std::string bytes;
    renderer->Render(screen, view, placeCursor, bytes);
    screen.MarkShown();
    emulator.Feed(bytes);
    return bytes;
  }

  // Where the emulator's cells or cursor differ from the model's part in view, row by row; the
  // row of the notice of a small terminal is not looked at. Empty when none does.
  std::string Differences(bool placeCursor = true) const {
    std::string found;
    for (int row = 0; row < view.height; ++row) {
      if (view.notice && row == view.rows) continue;
      std::string wanted;
      for (int column = 0; column < view.width; ++column) {
        const bool inView = row < view.rows && column < view.columns;
        wanted +=
            Utf8BytesOf(inView ? UnicodeOf(screen.Cell(view.top + row, view.left + column)) : U' ');
      }
      if (emulator.Row(row) != wanted)
        found += "row " + std::to_string(row + 1) + ": shown  " + emulator.Row(row) +
                 "\n        wanted " + wanted + "\n";
    }
    const std::pair<int, int> cursor = {screen.CursorRow() - view.top,
                                        screen.CursorColumn() - view.left};
    if (placeCursor && emulator.Cursor() != cursor)
      found += "cursor at " + std::to_string(emulator.Cursor().first + 1) + "," +
               std::to_string(emulator.Cursor().second + 1) + ", wanted " +
               std::to_string(cursor.first + 1) + "," + std::to_string(cursor.second + 1) + "\n";
    return found;
  }

  Glyphs glyphs = Utf8Glyphs();
  std::unique_ptr<TerminfoEntry> entry;
  std::unique_ptr<Renderer> renderer;
  Emulator emulator;
  Screen screen;
  View view;
};

void Write(Screen& screen, int row, int column, std::string_view codes) {
  screen.MoveCursor(row, column);
  screen.PutText(codes);
}

// Rows 1-24 show rows 1-24 of a text of numbered rows from `first` on.
void ShowTextFrom(Screen& screen, int first) {
  for (int row = 1; row <= Screen::TextAreaRows; ++row) {
    const std::string text = "row " + std::to_string(first + row - 1) + " of the text";
    for (int column = 1; column <= Screen::Columns; ++column)
      screen.SetCell(row, column, column <= static_cast<int>(text.size()) ? text[column - 1] : ' ');
  }
}

struct Change {
  const char* what;
  std::function<void(Screen&)> make;
  int height = Screen::Rows;
  int width = Screen::Columns;
  bool placeCursor = true;
};

// The screen changes a terminal must follow, one after the other.
const std::vector<Change>& Changes() {
  static const std::vector<Change> changes = {
      {"the first screen", [](Screen& s) { ShowTextFrom(s, 1); }},
      {"a changed run in mid-row",
       [](Screen& s) { Write(s, 12, 30, "\x01\x02 changed \xB0\xB1\xB2\xDB"); }},
      {"scrolled up by one",
       [](Screen& s) {
         s.MoveCursor(24, 1);
         s.PutText("a row that came in");
         s.LineEnd();
       }},
      {"scrolled up by five",
       [](Screen& s) {
         for (int n = 0; n < 5; ++n) {
           s.PutText("in " + std::to_string(n));
           s.LineEnd();
         }
       }},
      {"scrolled up by 23",
       [](Screen& s) {
         for (int n = 0; n < 23; ++n) {
           s.PutText("again " + std::to_string(n));
           s.LineEnd();
         }
       }},
      {"a text from its row 41 on", [](Screen& s) { ShowTextFrom(s, 41); }},
      {"the text moved down by one", [](Screen& s) { ShowTextFrom(s, 40); }},
      {"the text moved down by six", [](Screen& s) { ShowTextFrom(s, 34); }},
      {"the text moved up by two", [](Screen& s) { ShowTextFrom(s, 36); }},
      {"the last cell",
       [](Screen& s) {
         s.SetCell(Screen::Rows, Screen::Columns - 1, 'y');
         s.SetCell(Screen::Rows, Screen::Columns, 219);
         s.SetCell(Screen::TextAreaRows, Screen::Columns, 'z');
       }},
      {"the last cell changed alone",
       [](Screen& s) { s.SetCell(Screen::Rows, Screen::Columns, 'Q'); }},
      {"a full bottom row",
       [](Screen& s) {
         for (int column = 1; column <= Screen::Columns; ++column)
           s.SetCell(Screen::Rows, column, static_cast<std::uint8_t>('0' + column % 43));
       }},
      {"scrolled up by two, the bottom row in use",
       [](Screen& s) {
         s.MoveCursor(24, 1);
         s.LineEnd();
         s.LineEnd();
       }},
      {"scrolled up by twelve, the bottom row in use",
       [](Screen& s) {
         for (int n = 0; n < 12; ++n) {
           s.PutText("and " + std::to_string(n));
           s.LineEnd();
         }
       }},
      {"cells far apart down a column",
       [](Screen& s) {
         for (const int row : {2, 21, 4, 17})
           s.SetCell(row, 11, 'v');
       }},
      {"cells far apart along a row",
       [](Screen& s) {
         for (const int column : {3, 71, 9, 60})
           s.SetCell(8, column, 'h');
       }},
      {"cleared", [](Screen& s) { s.Clear(); }},
      {"every code",
       [](Screen& s) {
         for (int code = 0; code < 256; ++code)
           s.SetCell(1 + code / Screen::Columns, 1 + code % Screen::Columns,
                     static_cast<std::uint8_t>(code));
         s.MoveCursor(10, 1);
       }},
      {"cursor hidden while the screen changes",
       [](Screen& s) {
         Write(s, 15, 5, "drawn with the cursor hidden");
         s.MoveCursor(3, 70);
       },
       Screen::Rows, Screen::Columns, false},
      {"cursor placed again", [](Screen& s) { s.MoveCursor(20, 40); }},
      {"resized smaller", [](Screen& s) { s.MoveCursor(22, 75); }, 15, 60},
      {"a change out of view and one in",
       [](Screen& s) {
         Write(s, 2, 2, "out of view");
         Write(s, 20, 50, "in view");
       },
       15, 60},
      {"resized larger", [](Screen&) {}, 30, 100},
      {"back to the console's size", [](Screen& s) { Write(s, 24, 1, "bottom row"); }},
  };
  return changes;
}

// A terminal with automatic margins that wraps at once, not with the next character, would
// scroll the screen if a glyph were written in its bottom right cell; the emulator always
// waits for the next character, so for such a terminal no glyph may go there at all.
bool WrapsAtOnce(const TerminfoEntry& entry) {
  return entry.Flag("am") && !entry.Flag("xenl");
}

bool WroteLastCell(const Drawn& drawn) {
  const std::pair<int, int> last = {drawn.view.height - 1, drawn.view.width - 1};
  return std::find(drawn.emulator.GlyphCells().begin(), drawn.emulator.GlyphCells().end(), last) !=
         drawn.emulator.GlyphCells().end();
}

class RendererOnEmulator : public ::testing::TestWithParam<const char*> {};

TEST_P(RendererOnEmulator, TheTerminalShowsTheModelAfterEveryChange) {
  Drawn drawn(GetParam());
  ASSERT_NE(drawn.entry, nullptr);
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.what);
    change.make(drawn.screen);
    drawn.Show(change.height, change.width, change.placeCursor);
    EXPECT_EQ(drawn.Differences(change.placeCursor), "");
    if (WrapsAtOnce(*drawn.entry)) {
      EXPECT_FALSE(WroteLastCell(drawn));
    }
  }
}

// Bursts of random changes of every kind, as the console demo makes them.
TEST_P(RendererOnEmulator, TheTerminalFollowsRandomChanges) {
  Drawn drawn(GetParam());
  ASSERT_NE(drawn.entry, nullptr);
  for (unsigned burst = 1; burst <= 200; ++burst) {
    demo::ChangeAtRandom(drawn.screen, burst);
    drawn.Show();
    ASSERT_EQ(drawn.Differences(), "") << "burst " << burst;
  }
}

INSTANTIATE_TEST_SUITE_P(Types, RendererOnEmulator,
                         ::testing::Values("xterm-256color", "screen", "tmux-256color", "vt100",
                                           "vt220", "ansi", "linux"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

// The ansi terminal wraps at once and cannot turn its margins off: its last cell is written
// one cell to the left and pushed into place by inserting its neighbour, with the sequence
// its entry gives for inserting a character.
TEST(RendererOnAnsi, TheLastCellIsPushedIntoPlace) {
  Drawn drawn("ansi");
  ASSERT_NE(drawn.entry, nullptr);
  ASSERT_TRUE(WrapsAtOnce(*drawn.entry));
  drawn.Show();
  drawn.screen.SetCell(Screen::Rows, Screen::Columns - 1, 'y');
  drawn.screen.SetCell(Screen::Rows, Screen::Columns, 'z');
  const std::string bytes = drawn.Show();
  EXPECT_EQ(drawn.Differences(), "");
  EXPECT_FALSE(WroteLastCell(drawn));
  EXPECT_NE(bytes.find(drawn.entry->Control("ich", 1) + "y"), std::string::npos)
      << testing::PrintToString(bytes);
}

// Changes as editing makes them: a few cells near the cursor, now and then a line end, the
// cursor moved a little; most of the bytes that show them move the cursor.
void ChangeNearTheCursor(Screen& screen, std::minstd_rand& random) {
  const auto below = [&random](int bound) { return static_cast<int>(random() % bound); };
  const auto near = [&below](int at, int reach, int last) {
    return std::clamp(at - reach + below(2 * reach + 1), 1, last);
  };
  // One draw a statement, so that every compiler draws them in the same order.
  for (int cells = below(3); cells >= 0; --cells) {
    const int row = near(screen.CursorRow(), 4, Screen::TextAreaRows);
    const int column = near(screen.CursorColumn(), 20, Screen::Columns);
    screen.SetCell(row, column, static_cast<std::uint8_t>('a' + below(26)));
  }
  if (below(8) == 0) screen.LineEnd();
  const int row = near(screen.CursorRow(), 3, Screen::TextAreaRows);
  screen.MoveCursor(row, near(screen.CursorColumn(), 15, Screen::Columns));
}

// The renderer sent 36940 bytes for this replay when the budget was set, about a tenth less
// than it: a renderer that moves the cursor a dearer way than it could goes over it.
constexpr std::size_t ReplayBudget = 40'600;

TEST(RendererBytes, AReplayOfEditingStaysWithinItsBudget) {
  Drawn drawn("xterm-256color");
  ASSERT_NE(drawn.entry, nullptr);
  std::minstd_rand random(1);
  std::size_t sent = 0;
  for (int step = 0; step < 2000; ++step) {
    ChangeNearTheCursor(drawn.screen, random);
    sent += drawn.Show().size();
    ASSERT_EQ(drawn.Differences(), "") << "step " << step;
  }
  EXPECT_LE(sent, ReplayBudget);
}

}  // namespace
}  // namespace qp
