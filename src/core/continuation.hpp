// Where the dialogue goes on after a command, a dialogue or a failure.
#pragma once

namespace qp {

struct Editor;

enum class Continuation {
  HelpEntry,     // the Commands help box, then the status line and the command prompt
  PromptEntry,   // the status line and the command prompt
  LoadDialogue,  // the question for the file to load or merge, from its start
  SavePrompt,    // the save dialogue's question for a new file specification
  StartAfresh,   // the title screen and the load dialogue, all state at its start value
  Leave,         // the program has ended
};

using CommandHandler = Continuation (*)(Editor&);

}  // namespace qp
