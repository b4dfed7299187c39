// Saving the text and leaving the editor.
//
//   SaveCommand       S: shows the file specification, then SaveUnderNewName
//   SaveUnderNewName  asks for a new file specification (Enter keeps it, X gives up) and saves
//   ExitCommand       X: asks whether the text was saved, then ends or starts afresh
#pragma once

#include "core/continuation.hpp"
#include "core/editor.hpp"

namespace qp {

Continuation SaveCommand(Editor& editor);
Continuation SaveUnderNewName(Editor& editor);
Continuation ExitCommand(Editor& editor);

}  // namespace qp
