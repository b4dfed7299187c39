// From the start of the program to the first command, and the merging of a further file.
//
//   StartProgram        the title screen, then the load dialogue
//   TitleScreen         the program's name, version and what it is for
//   LoadDialogue        asks for a file, lists a drive, loads or merges (the & command)
//   ReadFileIntoBuffer  appends the lines of the open file, with a progress figure
#pragma once

#include "core/continuation.hpp"
#include "core/editor.hpp"

namespace qp {

Continuation StartProgram(Editor& editor);
void TitleScreen(Editor& editor);
Continuation LoadDialogue(Editor& editor);
void ReadFileIntoBuffer(Editor& editor);

}  // namespace qp
