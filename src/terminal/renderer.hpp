// What the terminal shows, and the bytes that bring it up to date with the screen model.
//
//   Glyphs     the bytes that show each code in a cell
//   View       the part of the 80x25 console a terminal of some size shows, from its top left;
//   ViewOf     a smaller terminal's view follows the cursor
//   CountedSequence  a sequence of the entry with a count, filled in once for each count
//   Renderer   keeps a copy of the terminal's cells and of where its cursor is
//     Render   appends to a buffer the fewest bytes it finds that make the terminal show the
//              model: the terminal's own scrolling where the model scrolled (a scroll region
//              or line feeds at the bottom row), or a clear screen, then the cells that
//              differ, the cursor moved the cheapest way between them, and the cursor placed
//     Forget   the terminal's cells are unknown (it changed size): the next Render clears it
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/cp437.hpp"
#include "console/screen.hpp"

namespace qp {

class TerminfoEntry;

// The bytes that show each code in a terminal cell: its glyph in UTF-8, or an ASCII stand-in.
using Glyphs = std::array<Utf8Bytes, 256>;

struct View {
  int height = 0;       // the terminal's rows
  int width = 0;        // the terminal's columns
  int rows = 0;         // console rows shown, 0-25
  int columns = 0;      // console columns shown, 0-80
  int top = 1;          // the console row at the terminal's top, 1-25
  int left = 1;         // the console column at the terminal's left, 1-80
  bool notice = false;  // the terminal's row below the rows shown says that it is too small

  bool Fits() const { return rows == Screen::Rows && columns == Screen::Columns; }
};

// The view of a terminal of `height` rows and `width` columns. A terminal smaller than the
// console shows the part that holds the cursor (row and column, both from 1), moved no
// further from where the former view showed it than it must be.
View ViewOf(int height, int width, int cursorRow, int cursorColumn, const View& former);

// A sequence of the entry with a count, such as a move by n columns, filled in once for each
// count it is given: the filling takes more than the rest of drawing.
class CountedSequence {
 public:
  CountedSequence(const TerminfoEntry& entry, const char* name);
  // Empty where the entry lacks the sequence.
  const std::string& operator()(int count) const;

 private:
  const TerminfoEntry& entry_;
  const char* sequence_;                                     // the entry's; nullptr: none
  mutable std::vector<std::pair<int, std::string>> filled_;  // by count, those filled in
};

class Renderer {
 public:
  Renderer(const TerminfoEntry& entry, const Glyphs& glyphs);

  // `placeCursor`: false while the cursor is hidden, when where it stands does not matter.
  void Render(const Screen& screen, const View& view, bool placeCursor, std::string& out);
  void Forget() { known_ = false; }

 private:
  using Cells = std::array<Screen::RowOfCells, Screen::Rows>;
  // A way of moving the cursor: its bytes and their cost. Writing again what cells show counts
  // a byte at a time and a control sequence two, so that of ways about as long the one that
  // keeps the output text is taken: such a move is seen as content, not as overhead.
  struct Way {
    std::string bytes;
    int cost = 0;
  };
  using Choice = std::optional<Way>;  // nothing: no such way
  enum class Where { Known, PastRowEnd, Unknown };
  struct Cursor {
    Where where = Where::Unknown;
    int row = 0;     // terminal row, from 0; for PastRowEnd the row whose last column was written
    int column = 0;  // terminal column, from 0
  };
  // One way of bringing the terminal up to date: the cells and cursor it leaves, and its bytes.
  struct Draft {
    Cells shown;
    Cursor cursor;
    std::string bytes;
  };

  Draft Cleared() const;
  Draft ScrolledWhole(int rows, const View& view) const;
  Draft ScrolledRegion(int rows, const View& view) const;
  void Complete(Draft& draft, const Cells& wanted, const Screen& screen, const View& view,
                bool placeCursor) const;
  void DrawRow(Draft& draft, const View& view, int row, const Screen::RowOfCells& wanted) const;
  void DrawCells(Draft& draft, const View& view, int row, const Screen::RowOfCells& wanted,
                 int from, int to) const;
  void Draw(Draft& draft, const View& view, int row, int column, std::uint8_t code) const;
  void DrawLastCell(Draft& draft, const View& view, int row, int column, std::uint8_t code) const;
  void AppendMoves(Draft& draft, const View& view, int row, int column, bool writing) const;
  static Choice Sequence(std::string sequence);
  static Choice Joined(const Choice& first, const Choice& second);
  static void Consider(Choice& best, Choice way);
  Choice Across(const Draft& draft, int row, int from, int to) const;
  Choice Repeated(const std::string& once, const CountedSequence& counted, int times) const;
  Choice Rewritten(const Draft& draft, int row, int from, int to) const;

  const TerminfoEntry& entry_;
  const Glyphs& glyphs_;
  // The entry's sequences without parameters that the renderer uses; empty where it lacks one.
  std::string clear_, home_, clearToEnd_, carriageReturn_, right_, left_, down_, up_, scrollUp_;
  std::string marginsOff_, marginsOn_, insertOne_, insertModeOn_, insertModeOff_;
  // And those with a count.
  CountedSequence column_, rightBy_, leftBy_, downBy_, upBy_, scrollUpBy_;
  const char* cursorTo_;  // the entry's move to a cell, by row and column
  // The cost of the cursor's move to the top left cell, the cheapest move to a cell, and to the
  // bottom right one, the dearest: no other way that costs more is ever taken.
  int cheapestMove_;
  int dearestMove_;
  bool autoMargins_;    // writing the last column moves the cursor on to the next row
  bool delayedWrap_;    // ... only when the next character comes, so the last cell is safe
  Cells shown_{};       // what the terminal's rows 0-24 and columns 0-79 show
  Cursor cursor_;       // where the terminal's cursor is
  bool known_ = false;  // shown_ and cursor_ are the terminal's
};

}  // namespace qp
