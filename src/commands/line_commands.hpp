// The commands that add, insert, copy, delete and list lines.
//
//   AddCommand     A: typed lines go after the last one, until an empty line
//   InsertCommand  In: one typed line goes after line n
#pragma once

#include <string_view>

#include "core/continuation.hpp"
#include "core/editor.hpp"

namespace qp {

inline constexpr std::string_view LinesIncreasedMessage =
    "Working...*** Any Higher Line # Increased by 1 ***";

Continuation AddCommand(Editor& editor);
Continuation InsertCommand(Editor& editor);

}  // namespace qp
