// The intraline editor: E rebuilds one line from subcommands against its old text, echoing
// the new text under the old one.
//
//   EditCommand   E: the hint, the line, the edit, the line as stored; then the next line
//                 becomes current
//   EditLine      one edit of the current line, from its "EDIT->" prefix to one of its ends;
//                 ? starts it again after the help box
//   ShowEditHint  the message row naming the subcommands
//   ShowEditHelp  the box explaining them
#pragma once

#include "core/continuation.hpp"
#include "core/editor.hpp"

namespace qp {

Continuation EditCommand(Editor& editor);
void EditLine(Editor& editor);
void ShowEditHint(Editor& editor);
void ShowEditHelp(Editor& editor);

}  // namespace qp
