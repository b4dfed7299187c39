// The printed index listing.
//
//   PrintCommand  P: asks whether to number the lines, then for the lowest and the highest
//                 line, and prints that range under a header with the file specification
//                 and the time, through the editor's printer
#pragma once

#include "core/continuation.hpp"
#include "core/editor.hpp"

namespace qp {

Continuation PrintCommand(Editor& editor);

}  // namespace qp
