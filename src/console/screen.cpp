#include "console/screen.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/text.hpp"

namespace qp {
namespace {

constexpr std::uint32_t TextAreaBits = (1u << Screen::TextAreaRows) - 1;
constexpr Screen::RowOfCells BlankRow = [] {
  Screen::RowOfCells row{};
  row.fill(Screen::Blank);
  return row;
}();

// The codes the character table gives a meaning (Put); every other code is a glyph.
constexpr std::uint32_t MeaningfulCodes =
    1u << 7 | 1u << 9 | 1u << 10 | 1u << 12 | 1u << 13 | 1u << 28 | 1u << 29;
bool HasMeaning(std::uint8_t code) {
  return code < 32 && (MeaningfulCodes >> code & 1u) != 0;
}

// Codes are looked at a block at a time, or in a text shorter than a block a chunk at a time.
constexpr std::size_t Block = 256;
constexpr std::size_t CodeChunk = 16;

// The lowest of `Length` codes, in a loop the compiler turns into vector instructions.
template <std::size_t Length>
std::uint8_t LowestCode(const char* codes) {
  std::uint8_t lowest = 255;
  for (std::size_t i = 0; i < Length; ++i)
    lowest = std::min(lowest, CodeOf(codes[i]));
  return lowest;
}

// The place of the first code from `from` on that has a meaning, or the text's length. Texts
// rarely hold control codes, so a block or a chunk without any is passed over at once; a rest
// shorter than one is looked at as the text's last, which overlaps what was passed over.
std::size_t NextMeaningful(std::string_view codes, std::size_t from) {
  while (from < codes.size()) {
    std::size_t looked = Block;  // the codes looked at one by one where a block holds a low one
    if (codes.size() >= Block) {
      const std::size_t block = std::min(from, codes.size() - Block);
      if (LowestCode<Block>(codes.data() + block) >= 32) {
        from = block + Block;
        continue;
      }
    } else if (codes.size() >= CodeChunk) {
      const std::size_t chunk = std::min(from, codes.size() - CodeChunk);
      if (LowestCode<CodeChunk>(codes.data() + chunk) >= 32) {
        from = chunk + CodeChunk;
        continue;
      }
      looked = CodeChunk;
    }
    for (const std::size_t end = std::min(from + looked, codes.size()); from < end; ++from)
      if (HasMeaning(CodeOf(codes[from]))) return from;
  }
  return codes.size();
}

}  // namespace

std::optional<PlainText> IsPlain(std::string_view codes) {
  if (NextMeaningful(codes, 0) != codes.size()) return std::nullopt;
  return PlainText(codes);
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

void Screen::PutText(std::string_view codes) {
  for (std::size_t start = 0; start < codes.size();) {
    const std::size_t meaningful = NextMeaningful(codes, start);
    PutPlain(codes.substr(start, meaningful - start));
    if (meaningful < codes.size()) Put(CodeOf(codes[meaningful]));
    start = meaningful + 1;
  }
}

// Glyphs only, a row's piece at a time. Of a run that goes on past the text area's last cell,
// the rows that would scroll out unseen are only counted.
void Screen::PutPlain(std::string_view codes) {
  const long before = (row_ - 1) * Columns + (column_ - 1);  // cells of the area before the run
  const long end = before + static_cast<long>(codes.size());
  if (const long scrolls = end / Columns - (TextAreaRows - 1); scrolls > row_ - 1) {
    Scroll(scrolls);
    codes.remove_prefix(static_cast<std::size_t>(scrolls * Columns - before));
    row_ = column_ = 1;
  }
  while (!codes.empty()) {
    const std::size_t room = Columns - (column_ - 1);
    const std::size_t piece = std::min(room, codes.size());
    std::memcpy(RowCells(row_).data() + (column_ - 1), codes.data(), piece);
    Touch(row_);
    codes.remove_prefix(piece);
    if (piece == room)
      NextRow();
    else
      column_ += static_cast<int>(piece);
  }
}

void Screen::LineEnd() {
  NextRow();
}

void Screen::LineEnds(long count) {
  if (count <= 0) return;
  column_ = 1;
  const long down = TextAreaRows - row_;  // rows the cursor goes down before the area scrolls
  if (count <= down) {
    row_ += static_cast<int>(count);
    return;
  }
  row_ = TextAreaRows;
  Scroll(count - down);
}

void Screen::Settle() {
  if (Deferred* writer = std::exchange(deferred_, nullptr)) writer->Draw(*this);
}

void Screen::PutGlyph(std::uint8_t code) {
  RowCells(row_)[column_ - 1] = code;
  Touch(row_);
  Advance();
}

void Screen::SetCell(int row, int column, std::uint8_t code) {
  RowCells(row)[column - 1] = code;
  Touch(row);
}

void Screen::Clear() {
  for (auto& row : cells_)
    row.fill(Blank);
  top_ = 0;
  dirtyRows_ = (1u << Rows) - 1;
  pendingScroll_ = 0;
  row_ = column_ = 1;
}

void Screen::MoveCursor(int row, int column) {
  row_ = std::clamp(row, 1, TextAreaRows);
  column_ = std::clamp(column, 1, Columns);
}

std::string Screen::Row(int row) const {
  const RowOfCells& cells = RowCells(row);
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
  Scroll(1);
}

// Rows 1-24 move up by `rows` rows; the rows that come in at the bottom are blank.
void Screen::Scroll(long rows) {
  const int moved = static_cast<int>(std::min<long>(rows, TextAreaRows));
  // The slots of the rows that go out at the top, from row 1's on, come in at the bottom.
  const auto slots = cells_.begin();
  const int end = top_ + moved;
  std::fill(slots + top_, slots + std::min(end, TextAreaRows), BlankRow);
  std::fill(slots, slots + std::max(end - TextAreaRows, 0), BlankRow);
  top_ = end % TextAreaRows;
  scrollCount_ += rows;
  pendingScroll_ = std::min(pendingScroll_ + moved, TextAreaRows);
  const std::uint32_t cameIn = TextAreaBits & ~(TextAreaBits >> moved);
  dirtyRows_ = (dirtyRows_ & TextAreaBits) >> moved | (dirtyRows_ & ~TextAreaBits) | cameIn;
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
