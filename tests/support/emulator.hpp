// A terminal emulator in the test's own process (libvterm), to see what the bytes QP sends to a
// terminal do: the cells they leave, where the cursor stands and how it looks.
//
//   Emulator       a screen of rows and columns that takes bytes as a terminal does
//   Feed, Resize   bytes in; a new size, as a terminal window resized
//   Cell           the code point a cell shows, a blank for an empty one; Row, the row as UTF-8
//   Cursor         where the cursor stands; CursorVisible and CursorShape how it looks
//   GlyphCells     every cell a glyph was written to, in order, since the last Feed began
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;

namespace qp::test {

class Emulator {
 public:
  Emulator(int rows, int columns);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);

  // Rows and columns from 0.
  char32_t Cell(int row, int column) const;
  std::string Row(int row) const;
  std::pair<int, int> Cursor() const;
  bool CursorVisible() const { return cursorVisible_; }
  // As DECSCUSR sets it: 1 a block, 2 an underline, 3 a bar; 0 until a sequence sets it.
  int CursorShape() const { return cursorShape_; }
  const std::vector<std::pair<int, int>>& GlyphCells() const { return glyphCells_; }

  // For libvterm's callbacks.
  void NoteProperty(int property, int value);
  void NoteGlyph(int row, int column) { glyphCells_.emplace_back(row, column); }

 private:
  VTerm* terminal_;  // the screen the bytes draw on
  // The same bytes on a second terminal that reports each glyph where it is written, which the
  // screen of the first keeps to itself.
  VTerm* watcher_;
  int columns_;
  bool cursorVisible_ = true;
  int cursorShape_ = 0;
  std::vector<std::pair<int, int>> glyphCells_;
};

}  // namespace qp::test
