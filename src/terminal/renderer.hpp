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
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// A sequence of the entry without parameters, read from the entry when it is first asked for:
// most are never needed, and none before the first screen but those it draws with.
class EntrySequence {
 public:
  EntrySequence(const TerminfoEntry& entry, const char* name) : entry_(entry), capability_(name) {}
  // Empty where the entry lacks the sequence.
  const std::string& operator()() const {
    if (!read_) Read();
    return *read_;
  }

 private:
  void Read() const;

  const TerminfoEntry& entry_;
  const char* capability_;                   // its terminfo name
  mutable std::optional<std::string> read_;  // once read
};

// A sequence of the entry with a count, such as a move by n columns, filled in once for each
// count it is given: the filling takes more than the rest of drawing.
class CountedSequence {
 public:
  // `leading`: a parameter that comes before the count, the same for every count; -1: none.
  CountedSequence(const TerminfoEntry& entry, const char* name, int leading = -1)
      : entry_(entry), countedCapability_(name), leading_(leading) {}
  // Empty where the entry lacks the sequence. What it gives stays valid for the run.
  std::string_view operator()(int count) const {
    if (static_cast<std::size_t>(count) < filled_.size() && filled_[count]) return *filled_[count];
    return Fill(count);
  }

 private:
  std::string_view Fill(int count) const;

  const TerminfoEntry& entry_;
  const char* countedCapability_;           // its terminfo name
  int leading_;                             // the parameter before the count; -1: none
  mutable bool found_ = false;              // sequence_ is looked up
  mutable const char* sequence_ = nullptr;  // the entry's; nullptr: none
  // By count, those filled in, each where it stays.
  mutable std::vector<std::unique_ptr<const std::string>> filled_;
};

class Renderer {
 public:
  Renderer(const TerminfoEntry& entry, const Glyphs& glyphs);

  // `placeCursor`: false while the cursor is hidden, when where it stands does not matter.
  void Render(const Screen& screen, const View& view, bool placeCursor, std::string& out);
  void Forget() { known_ = false; }

 private:
  using Cells = std::array<Screen::RowOfCells, Screen::Rows>;
  enum class Where { Known, PastRowEnd, Unknown };
  struct Cursor {
    Where where = Where::Unknown;
    int row = 0;     // terminal row, from 0; for PastRowEnd the row whose last column was written
    int column = 0;  // terminal column, from 0

    bool operator==(const Cursor&) const = default;
  };
  // The ways of bringing the terminal up to date: from what it shows, from a cleared screen, or
  // from the model's scroll done by the terminal, all of it or the text area alone.
  enum class Way { Known, Cleared, ScrolledWhole, ScrolledRegion };

  // The bytes of one way of bringing the terminal up to date, appended in place: a glyph is a
  // copy of its four bytes, with no growth of a string for each piece.
  class Bytes {
   public:
    std::size_t Size() const { return size_; }
    const char* Data() const { return data_.get(); }
    void Clear() { size_ = 0; }
    void Truncate(std::size_t size) { size_ = size; }
    void Add(std::string_view piece) {
      if (piece.empty()) return;
      Room(piece.size());
      std::memcpy(data_.get() + size_, piece.data(), piece.size());
      size_ += piece.size();
    }
    void Add(const Utf8Bytes& glyph) { size_ = Put(Make(1), glyph) - data_.get(); }
    // Room for `glyphs` glyphs from the end on, to be written with Put and kept with Took.
    char* Make(std::size_t glyphs) {
      Room(glyphs * Utf8Bytes{}.bytes.size());
      return data_.get() + size_;
    }
    static char* Put(char* at, const Utf8Bytes& glyph) {
      std::memcpy(at, glyph.bytes.data(), glyph.bytes.size());
      return at + glyph.size;
    }
    void Took(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

   private:
    void Room(std::size_t more) {
      if (size_ + more > capacity_) Grow(more);
    }
    void Grow(std::size_t more);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;      // the bytes in data_
    std::size_t capacity_ = 0;  // its room
  };

  // One way of bringing the terminal up to date: the cells and cursor it leaves, and its bytes;
  // and where the drawing of the cells began, once the way's clear or scroll was done.
  struct Draft {
    Cells shown;
    Cursor cursor;
    Bytes bytes;
    Cells started;
    Cursor startCursor;
    std::size_t startBytes = 0;
  };

  // The ways of moving the cursor are weighed by their costs, and only the one taken is
  // written. Writing again what cells show counts a byte at a time and a control sequence two,
  // so that of ways about as long the one that keeps the output text is taken: such a move is
  // seen as content, not as overhead.
  //
  // Steps: a one-step sequence written `times` times, or a sequence with a count written once.
  struct Steps {
    int cost = 0;
    std::string_view sequence{};
    int times = 1;
  };
  // A move along a row: after a carriage return where `fromStart`, the cells from `from` to
  // `to` written again, or steps, or nothing.
  struct Horizontal {
    enum class Kind { Nothing, Rewrite, Steps };
    int cost = 0;
    Kind kind = Kind::Nothing;
    bool fromStart = false;
    int from = 0;
    int to = 0;
    Steps steps{0, {}};
  };
  // A move to a cell, one of the kinds AppendMoves weighs.
  struct Move {
    enum class Kind { Sequence, RewriteFromStart, Wrap, VerticalAcross };
    int cost = 0;
    Kind kind = Kind::Sequence;
    std::string_view sequence{};  // for Sequence: home or the move to the cell
    Steps vertical{0, {}};        // for VerticalAcross
    Horizontal across{0};         // for VerticalAcross
  };

  void StartKnown(Draft& draft) const;
  void StartCleared(Draft& draft) const;
  bool StartScrolledWhole(Draft& draft, int rows, const View& view) const;
  bool StartScrolledRegion(Draft& draft, int rows, const View& view) const;
  bool Start(Draft& draft, Way way, int scrolled, const View& view) const;
  static bool SameStart(const Draft& draft, const Draft& drawn);
  static void FollowStart(Draft& draft, const Draft& drawn);
  std::size_t LeastBytes(const Draft& draft, const View& view, std::size_t bound) const;
  bool Complete(Draft& draft, const Screen& screen, const View& view, bool placeCursor,
                std::size_t bound) const;
  void DrawRow(Draft& draft, const View& view, int row) const;
  void DrawCells(Draft& draft, const View& view, int row, int from, int to) const;
  int RunEnd(const Screen::RowOfCells& shown, const Screen::RowOfCells& wanted, int from,
             int to) const;
  static int GapEnd(const Screen::RowOfCells& shown, const Screen::RowOfCells& wanted, int from,
                    int to);
  int RewrittenBytes(const Screen::RowOfCells& shown, int from, int to) const;
  void Draw(Draft& draft, const View& view, int row, int column, std::uint8_t code) const;
  void DrawLastCell(Draft& draft, const View& view, int row, int column, std::uint8_t code) const;
  void AppendMoves(Draft& draft, const View& view, int row, int column, bool writing) const;
  void Rewrite(Draft& draft, int row, int from, int to) const;
  void Append(Draft& draft, const Steps& steps) const;
  void Append(Draft& draft, int row, const Horizontal& across) const;
  Horizontal Across(const Draft& draft, int row, int from, int to) const;
  Steps Repeated(const std::string& once, const CountedSequence& counted, int times) const;
  int Rewritten(const Draft& draft, int row, int from, int to) const;
  std::string_view CursorTo(int row, int column) const;
  void WeighMoves();

  const TerminfoEntry& entry_;
  const Glyphs& glyphs_;
  // The entry's sequences without parameters that the renderer uses; empty where it lacks one.
  EntrySequence clear_, home_, clearToEnd_, carriageReturn_, right_, left_, down_, up_;
  EntrySequence scrollUp_, marginsOff_, marginsOn_, insertOne_, insertModeOn_, insertModeOff_;
  // And those with a count.
  CountedSequence column_, rightBy_, leftBy_, downBy_, upBy_, scrollUpBy_, insertBy_, region_;
  const char* cursorTo_;  // the entry's move to a cell, by row and column
  // The moves to cells, filled in as they are needed, by row * Screen::Columns + column.
  mutable std::unordered_map<int, std::string> cursorToFilled_;
  // The cost of the cursor's move to the top left cell, the cheapest move to a cell, and to the
  // bottom right one, the dearest: no other way that costs more is ever taken. Weighed at the
  // first update.
  int cheapestMove_ = 0;
  int dearestMove_ = -1;
  bool autoMargins_;    // writing the last column moves the cursor on to the next row
  bool delayedWrap_;    // ... only when the next character comes, so the last cell is safe
  bool asciiAsItself_;  // each printable ASCII character's glyph is its own byte
  Cells wanted_{};      // what the terminal is to show, by the view
  Cells shown_{};       // what the terminal's rows 0-24 and columns 0-79 show
  Cursor cursor_;       // where the terminal's cursor is
  bool known_ = false;  // shown_ and cursor_ are the terminal's
  // The best way found so far and the one weighed against it, in turn.
  std::array<Draft, 2> drafts_;
};

}  // namespace qp
