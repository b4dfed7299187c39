// The key loop of the intraline editor: the edit in progress and the subcommands that build
// its new text out of the old line.
//
//   EditMode       what the next key means; each mode shows its own marker while it waits
//   IntralineEdit  the new text built so far, the cursor in the old line, the old line's length
//   EditStep       where a subcommand leaves the edit: the next subcommand, or one of its ends
//   RunKeyLoop     reads and carries out subcommands until the edit ends
//
// The old line is line CurrentLine of the TextBuffer; it does not change during the loop. A
// pending count lives in the Editor (CountDigits, RepeatCount), since it outlives an edit.
#pragma once

#include "base/text.hpp"
#include "core/editor.hpp"

namespace qp {

enum class EditMode {
  AwaitingSubcommand,       // a subcommand key or a count digit; marker "_"
  Changing,                 // a key that replaces one old character; marker code 223
  Inserting,                // a key to insert, Backspace, Esc or Enter; marker code 220
  AwaitingSearchCharacter,  // the character that S looks for; no marker
};

struct IntralineEdit {
  Text EditedText;       // the new line built so far; longer than 255 characters if need be
  int EditPosition = 1;  // old line's position (from 1) of the next character dealt with;
                         // 1 to OldLength while a subcommand is awaited, OldLength + 1 past it
  int OldLength = 0;     // the old line's length when this edit (or its new start) began
  EditMode Mode = EditMode::AwaitingSubcommand;  // what the next key means
};

enum class EditStep {
  NextSubcommand,  // the loop goes on
  SaveLine,        // the edit is over: EditedText becomes the line
  Quit,            // the edit is over: the line keeps its old text
  StartAgain,      // the work is dropped; the edit of the line begins anew after the help
};

EditStep RunKeyLoop(Editor& editor, IntralineEdit& edit);

}  // namespace qp
