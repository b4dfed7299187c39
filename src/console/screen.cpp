#include "console/screen.hpp"

#include <algorithm>
#include <utility>

namespace qp {
namespace {
constexpr std::uint8_t Blank = 32;
}

Screen::Screen() {
  for (auto& row : cells_)
    row.fill(Blank);
}

void Screen::Put(std::uint8_t code) {
  switch (code) {
    case 7:
      Beep();
      return;
    case 9:
      do
        PutGlyph(Blank);
      while (ColumnIndex() % TabWidth != 0);
      return;
    case 10:
    case 13:
      NextRow();
      return;
    case 12:
      Clear();
      return;
    case 28:
      Advance();
      return;
    case 29:
      Back();
      return;
    default:
      PutGlyph(code);
  }
}

void Screen::LineEnd() {
  NextRow();
}

void Screen::PutGlyph(std::uint8_t code) {
  cells_[row_ - 1][column_ - 1] = code;
  Touch(row_);
  Advance();
}

void Screen::SetCell(int row, int column, std::uint8_t code) {
  cells_[row - 1][column - 1] = code;
  Touch(row);
}

void Screen::Clear() {
  for (auto& row : cells_)
    row.fill(Blank);
  dirtyRows_ = (1u << Rows) - 1;
  pendingScroll_ = 0;
  row_ = column_ = 1;
}

void Screen::MoveCursor(int row, int column) {
  row_ = std::clamp(row, 1, TextAreaRows);
  column_ = std::clamp(column, 1, Columns);
}

std::string Screen::Row(int row) const {
  const auto& cells = cells_[row - 1];
  return std::string(cells.begin(), cells.end());
}

void Screen::MarkShown() {
  dirtyRows_ = 0;
  pendingScroll_ = 0;
}

Sounds Screen::TakeSounds() {
  return std::exchange(sounds_, Sounds{});
}

void Screen::NextRow() {
  column_ = 1;
  if (row_ < TextAreaRows) {
    ++row_;
    return;
  }
  std::move(cells_.begin() + 1, cells_.begin() + TextAreaRows, cells_.begin());
  cells_[TextAreaRows - 1].fill(Blank);
  ++scrollCount_;
  pendingScroll_ = std::min(pendingScroll_ + 1, TextAreaRows);
  constexpr std::uint32_t textArea = (1u << TextAreaRows) - 1;
  dirtyRows_ = (dirtyRows_ >> 1 & textArea) | (dirtyRows_ & ~textArea) | 1u << (TextAreaRows - 1);
}

void Screen::Advance() {
  if (column_ < Columns)
    ++column_;
  else
    NextRow();
}

void Screen::Back() {
  if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = Columns;
  }
}

}  // namespace qp
