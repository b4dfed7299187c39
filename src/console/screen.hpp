// The screen model: 25 rows of 80 cells holding character codes, and a cursor.
//
// This is the whole truth of what the user sees; the terminal renderer only mirrors it.
// Contents:
//   PlainText, IsPlain, PlainString   texts known to hold only glyphs, none of the codes the
//                  table acts on
//   Screen         the model; an output channel
//   Put            one character through the character table (beep, tab, line ends, ...)
//   PutText        a text through the same table, plain runs of characters at once
//   PutPlainText   a plain text, at once
//   LineEnd, ColumnIndex                         the channel's line end and column index
//   PutGlyph       the glyph of any code, whatever its meaning in the table
//   SetCell        one cell, the cursor staying where it is
//   LineEnds       many line ends at once
//   Clear, MoveCursor
//   Cell, Row, RowCells, RowOfCells, CursorRow, CursorColumn    what is shown
//   CursorShape, SetShape, Shape                 the cursor's shape: overwriting or inserting
//   ScrollCount    rows scrolled out since the screen was made
//   Sounds, Beep, TwoToneBeep, TakeSounds        sounds waiting to be played
//   DirtyRows, PendingScroll, MarkShown          what changed since the renderer last looked
//   Deferred, Defer, Settle        output put off by its writer until the screen is looked at
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/channel.hpp"

namespace qp {

enum class CursorShape { Overwrite, Insert };

struct Sounds {
  int beeps = 0;         // short beeps since last taken
  int twoToneBeeps = 0;  // two-tone beeps (refused keys) since last taken
};

// A text that holds none of the codes the character table gives a meaning, so that each of its
// characters is only a glyph and the screen need not look for codes that act. Only IsPlain
// makes one of any text; a slice of a plain text is plain, and so is a text made of plain texts
// (PlainString). It views the text, which outlives it.
class PlainText {
 public:
  PlainText() = default;  // the empty text
  std::string_view Codes() const { return codes_; }
  std::size_t Length() const { return codes_.size(); }
  PlainText Slice(std::size_t from, std::size_t length = std::string_view::npos) const {
    return PlainText(codes_.substr(from, length));
  }

 private:
  friend std::optional<PlainText> IsPlain(std::string_view codes);
  friend class PlainString;
  explicit PlainText(std::string_view codes) : codes_(codes) {}

  std::string_view codes_;  // the text viewed
};

// The text as a plain one, where it holds none of the codes the character table gives a
// meaning.
std::optional<PlainText> IsPlain(std::string_view codes);

// A text made of plain texts one after the other.
class PlainString {
 public:
  void Append(PlainText text) { text_.append(text.Codes()); }
  std::size_t Length() const { return text_.size(); }
  PlainText Slice(std::size_t from, std::size_t length = std::string_view::npos) const {
    return PlainText(std::string_view(text_).substr(from, length));
  }
  std::string Take() && { return std::move(text_); }

 private:
  std::string text_;  // the texts appended
};

class Screen final : public OutputChannel {
 public:
  static constexpr int Rows = 25;  // row 25 is never written by output
  static constexpr int Columns = 80;
  static constexpr int TextAreaRows = 24;  // rows 1-24 scroll
  static constexpr int TabWidth = 8;
  static constexpr std::uint8_t Blank = 32;  // the code of an empty cell

  Screen();

  void Put(std::uint8_t code) override;
  void PutText(std::string_view codes) override;
  void PutPlainText(PlainText text) override { PutPlain(text.Codes()); }
  void LineEnd() override;
  int ColumnIndex() const override { return column_ - 1; }
  // As `count` line ends one after the other, at the cost of one.
  void LineEnds(long count);

  void PutGlyph(std::uint8_t code);
  void SetCell(int row, int column, std::uint8_t code);  // the cursor stays
  void Clear();
  void MoveCursor(int row, int column);  // row 1-24, column 1-80
  void Beep() { ++sounds_.beeps; }
  void TwoToneBeep() { ++sounds_.twoToneBeeps; }
  void SetShape(CursorShape shape) { shape_ = shape; }

  using RowOfCells = std::array<std::uint8_t, Columns>;

  std::uint8_t Cell(int row, int column) const { return RowCells(row)[column - 1]; }
  std::string Row(int row) const;  // the 80 codes of a row
  const RowOfCells& RowCells(int row) const {
    assert(Settled());
    return cells_[Slot(row)];
  }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  CursorShape Shape() const { return shape_; }
  // Rows scrolled out at the top since the screen was made; lets a reader follow text it
  // wrote earlier as it moves up.
  long ScrollCount() const { return scrollCount_; }

  // For the renderer: bit r-1 is set for each row r that changed since MarkShown, after
  // PendingScroll rows had scrolled out of rows 1-24.
  std::uint32_t DirtyRows() const { return dirtyRows_; }
  int PendingScroll() const { return pendingScroll_; }
  void MarkShown();
  Sounds TakeSounds();

  // A writer that puts its output off keeps what it has to show until the screen is settled,
  // when it draws it. Meanwhile nothing else may write to the screen or look at it.
  class Deferred {
   public:
    virtual void Draw(Screen& screen) = 0;

   protected:
    ~Deferred() = default;
  };
  // The screen has one writer at a time whose output waits; it is drawn at the next Settle.
  void Defer(Deferred& writer) {
    assert(Settled());
    deferred_ = &writer;
  }
  bool Settled() const { return deferred_ == nullptr; }
  // Draws what was put off. The terminal settles the screen before it shows it.
  void Settle();

 private:
  // Where row `row` is kept: the text area's rows turn round in their slots as it scrolls, so
  // that a scroll moves no cells; row 25 keeps the last slot.
  int Slot(int row) const { return row > TextAreaRows ? row - 1 : (top_ + row - 1) % TextAreaRows; }
  RowOfCells& RowCells(int row) { return cells_[Slot(row)]; }
  void PutPlain(std::string_view codes);
  void NextRow();
  void Scroll(long rows);
  void Advance();
  void Back();
  void Touch(int row) { dirtyRows_ |= 1u << (row - 1); }

  std::array<RowOfCells, Rows> cells_;          // codes 0-255; see Slot
  int top_ = 0;                                 // the slot of row 1, 0-23
  int row_ = 1;                                 // cursor row, 1-24
  int column_ = 1;                              // cursor column, 1-80
  CursorShape shape_ = CursorShape::Overwrite;  // shown by the cursor
  Sounds sounds_;                               // not yet played
  long scrollCount_ = 0;                        // rows scrolled out since creation
  std::uint32_t dirtyRows_ = (1u << Rows) - 1;  // rows changed since MarkShown
  int pendingScroll_ = 0;                       // rows scrolled since MarkShown, 0-24
  Deferred* deferred_ = nullptr;                // the writer whose output waits; none: null
};

}  // namespace qp
