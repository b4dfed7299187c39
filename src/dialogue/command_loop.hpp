// The command loop and the whole run of the program.
//
//   RunProgram     from the title screen (or another entry) to the end, restarts and
//                  failures included; the break key and ending signals keep the text
//   ProgramEnd     how the run ended: by the user or by a signal
//   PromptEntry    the status line, the command prompt, and the dispatch of a command
//   CommandsHelp   the help box of the commands
//   ShowFreeSpace  the K command
#pragma once

#include "core/continuation.hpp"
#include "core/editor.hpp"

namespace qp {

struct ProgramEnd {
  int signal = 0;  // the signal that ended the program; 0: the user
};

ProgramEnd RunProgram(Editor& editor, Continuation from = Continuation::StartAfresh);
Continuation PromptEntry(Editor& editor);
void CommandsHelp(Editor& editor);
Continuation ShowFreeSpace(Editor& editor);

}  // namespace qp
