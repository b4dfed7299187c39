/*
 * Keeps the lines in slots 1 to LineCount without gaps by moving texts between neighbouring slots.
 */
#include "core/buffer.hpp"

#include <algorithm>
#include <utility>

namespace qp {

void AppendLine(EditorState& state, Text text) {
  state.TextChanged = true;
  ++state.LineCount;
  state.TextBuffer[state.LineCount] = std::move(text);
}

void InsertLineAfter(EditorState& state, int n, Text text) {
  state.TextChanged = true;
  auto& slots = state.TextBuffer;
  // Goes from the top down so that no text is overwritten before it has moved: with 5 lines and n
  // = 2, slots 5, 4, 3 go to 6, 5, 4.
  for (int slot = state.LineCount + 1; slot > n + 1; --slot)
    slots[slot] = std::move(slots[slot - 1]);
  ++state.LineCount;
  slots[n + 1] = std::move(text);
}

void DeleteLine(EditorState& state, int n) {
  state.TextChanged = true;
  auto& slots = state.TextBuffer;
  for (int slot = n; slot < state.LineCount; ++slot)
    slots[slot] = std::move(slots[slot + 1]);
  // The former last slot is not cleared; LineCount alone says where the text ends.
  --state.LineCount;
}

Text& LineToChange(EditorState& state, int n) {
  state.TextChanged = true;
  return state.TextBuffer[n];
}

long FreeSpace(const EditorState& state) {
  long free = static_cast<long>(MaxLines) * static_cast<long>(MaxLineInput);
  for (int n = 1; n <= state.LineCount; ++n)
    free -= static_cast<long>(state.TextBuffer[n].size());
  return std::max(free, 0L);
}

}  // namespace qp
