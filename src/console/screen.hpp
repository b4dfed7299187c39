// The screen model: 25 rows of 80 cells holding character codes, and a cursor.
//
// This is the whole truth of what the user sees; the terminal renderer only mirrors it.
// Contents:
//   IsPlain        whether a text holds only glyphs, none of the codes the table acts on
//   Screen         the model; an output channel
//   Put            one character through the character table (beep, tab, line ends, ...)
//   PutText        a text through the same table, plain runs of characters at once
//   PutPlainText   a text its caller knows to be plain, at once
//   LineEnd, ColumnIndex                         the channel's line end and column index
//   PutGlyph       the glyph of any code, whatever its meaning in the table
//   SetCell        one cell, the cursor staying where it is
//   Clear, MoveCursor
//   Cell, Row, RowCells, RowOfCells, CursorRow, CursorColumn    what is shown
//   CursorShape, SetShape, Shape                 the cursor's shape: overwriting or inserting
//   ScrollCount    rows scrolled out since the screen was made
//   Sounds, Beep, TwoToneBeep, TakeSounds        sounds waiting to be played
//   DirtyRows, PendingScroll, MarkShown          what changed since the renderer last looked
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/channel.hpp"

namespace qp {

enum class CursorShape { Overwrite, Insert };

struct Sounds {
  int beeps = 0;         // short beeps since last taken
  int twoToneBeeps = 0;  // two-tone beeps (refused keys) since last taken
};

// Whether a text holds none of the codes the character table gives a meaning, so that each of
// its characters is only a glyph.
bool IsPlain(std::string_view codes);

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
  void PutPlainText(std::string_view codes) override { PutPlain(codes); }
  void LineEnd() override;
  int ColumnIndex() const override { return column_ - 1; }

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
  const RowOfCells& RowCells(int row) const { return cells_[Slot(row)]; }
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
};

}  // namespace qp
