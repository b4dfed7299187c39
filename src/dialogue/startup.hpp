// From the start of the program to the first command, and the merging of a further file.
//
//   StartProgram        the title screen, then the load dialogue
//   OpenAtStart         answers the first load question with a file named on the command line
//   TitleScreen         the program's name, version and what it is for
//   LoadDialogue        asks for a file, lists a drive, loads or merges (the & command)
//   ReadFileIntoBuffer  appends the lines of the open file, with a progress figure
#pragma once

#include <string_view>

#include "core/continuation.hpp"
#include "core/editor.hpp"

namespace qp {

Continuation StartProgram(Editor& editor);
// `file` as the command line gives it. It is typed for the user at the load question, so that
// it loads, shows and fails as typed; where no such file exists yet, a new text of that name
// is begun instead of "File not found".
void OpenAtStart(Editor& editor, std::string_view file);
void TitleScreen(Editor& editor);
Continuation LoadDialogue(Editor& editor);
void ReadFileIntoBuffer(Editor& editor);

}  // namespace qp
