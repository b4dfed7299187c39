/*
 * Feeds the same bytes to two libvterm terminals and answers questions about the result. One keeps
 * the screen, from which cells and the cursor are read; the other has bare state callbacks and
 * reports glyphs as they are placed. During a feed libvterm calls the free functions here, which
 * reach the Emulator through the user pointer.
 */
#include "support/emulator.hpp"

#include <vterm.h>

#include "base/cp437.hpp"

namespace qp::test {
namespace {

// The value is a union, so only the member that fits the property is read; other properties go on
// as 0, and NoteProperty ignores them.
int SetProperty(VTermProp property, VTermValue* value, void* user) {
  const bool boolean = property == VTERM_PROP_CURSORVISIBLE;
  const int number = boolean                              ? value->boolean
                     : property == VTERM_PROP_CURSORSHAPE ? value->number
                                                          : 0;
  static_cast<Emulator*>(user)->NoteProperty(property, number);
  return 1;
}

int PutGlyph(VTermGlyphInfo*, VTermPos position, void* user) {
  static_cast<Emulator*>(user)->NoteGlyph(position.row, position.col);
  return 1;
}

// The watcher keeps no cells: a scroll is taken as done, which libvterm would otherwise do
// by moving and erasing cells through callbacks it expects.
int IgnoreScroll(VTermRect, int, int, void*) {
  return 1;
}

// libvterm keeps the address of this table and of the next one, not a copy, so both must outlive
// the terminals.
const VTermScreenCallbacks ScreenCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = SetProperty,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = nullptr,
    .sb_popline = nullptr,
};

const VTermStateCallbacks WatcherCallbacks = {
    .putglyph = PutGlyph,
    .movecursor = nullptr,
    .scrollrect = IgnoreScroll,
    .moverect = nullptr,
    .erase = nullptr,
    .initpen = nullptr,
    .setpenattr = nullptr,
    .settermprop = nullptr,
    .bell = nullptr,
    .resize = nullptr,
    .setlineinfo = nullptr,
};

}  // namespace

Emulator::Emulator(int rows, int columns)
    : terminal_(vterm_new(rows, columns)), watcher_(vterm_new(rows, columns)), columns_(columns) {
  vterm_set_utf8(terminal_, 1);
  VTermScreen* screen = vterm_obtain_screen(terminal_);
  // The callbacks get this as their user pointer, so the Emulator must stay at one address while
  // the terminals live.
  vterm_screen_set_callbacks(screen, &ScreenCallbacks, this);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  vterm_set_utf8(watcher_, 1);
  VTermState* state = vterm_obtain_state(watcher_);
  vterm_state_set_callbacks(state, &WatcherCallbacks, this);
  vterm_state_reset(state, 1);
}

Emulator::~Emulator() {
  vterm_free(watcher_);
  vterm_free(terminal_);
}

void Emulator::Feed(std::string_view bytes) {
  // Cleared before the writes, since PutGlyph fills the list while the watcher takes in the bytes.
  glyphCells_.clear();
  vterm_input_write(terminal_, bytes.data(), bytes.size());
  vterm_input_write(watcher_, bytes.data(), bytes.size());
}

void Emulator::Resize(int rows, int columns) {
  vterm_set_size(terminal_, rows, columns);
  vterm_set_size(watcher_, rows, columns);
  // Row reads this many cells, so it has to follow the terminals' width.
  columns_ = columns;
}

char32_t Emulator::Cell(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vterm_obtain_screen(terminal_), {row, column}, &cell);
  // Only a cell's first code point is returned; combining marks after it are dropped.
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string Emulator::Row(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column)
    text += Utf8BytesOf(Cell(row, column));
  return text;
}

std::pair<int, int> Emulator::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return {position.row, position.col};
}

void Emulator::NoteProperty(int property, int value) {
  if (property == VTERM_PROP_CURSORVISIBLE) cursorVisible_ = value != 0;
  if (property == VTERM_PROP_CURSORSHAPE) cursorShape_ = value;
}

}  // namespace qp::test
