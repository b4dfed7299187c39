// The commands that add, insert, copy, delete and list lines.
//
//   AddCommand     A: typed lines go after the last one, until an empty line
//   InsertCommand  In: one typed line goes after line n
//   CopyCommand    Cn: a copy of line n goes after a line the user names
//   DeleteCommand  Dn: line n goes, after a yes/no question
//   ListCommand    Ln: the key-driven view of the text, from line n
//   ListHelp       the help box of the view
//   LinesIncreasedMessage  what Insert and Copy say of the lines that move down
#pragma once

#include <string_view>

#include "core/continuation.hpp"
#include "core/editor.hpp"

namespace qp {

inline constexpr std::string_view LinesIncreasedMessage =
    "Working...*** Any Higher Line # Increased by 1 ***";

Continuation AddCommand(Editor& editor);
Continuation InsertCommand(Editor& editor);
Continuation CopyCommand(Editor& editor);
Continuation DeleteCommand(Editor& editor);
Continuation ListCommand(Editor& editor);
void ListHelp(Editor& editor);

}  // namespace qp
