// The three operations that change the number of lines, and the capacity they share.
// None checks the capacity or prints: each caller tests LinesFull first and reports it.
// They, and LineToChange for a change within a line, are the only ways the text changes, so
// that TextChanged tells a changed text from one as last loaded or saved.
#pragma once

#include <string_view>

#include "core/editor.hpp"

namespace qp {

inline constexpr std::string_view LinesFullMessage = "*** LINES FULL ***";

// More than 998 lines held: no line can be added.
inline bool LinesFull(const EditorState& state) {
  return state.LineCount > MaxLines - 1;
}

void AppendLine(EditorState& state, Text text);              // as line LineCount + 1
void InsertLineAfter(EditorState& state, int n, Text text);  // 0 <= n <= LineCount
void DeleteLine(EditorState& state, int n);                  // 1 <= n <= LineCount

// Line n (1 <= n <= LineCount), for a change in place; the text counts as changed from then on.
Text& LineToChange(EditorState& state, int n);

// Characters the text can still take: the room of 999 lines of 255 characters, less every
// character held. It falls as text is added and never goes below 0.
long FreeSpace(const EditorState& state);

}  // namespace qp
