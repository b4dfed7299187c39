// The command loop and the whole run of the program.
//
//   RunProgram     from the title screen (or another entry) to the end, restarts and
//                  failures included; the break key, ending signals and an unexpected
//                  exception keep the text
//   ProgramEnd     how the run ended: by the user, by a signal or by an unexpected exception
//   PromptEntry    the status line, the command prompt, and the dispatch of a command
//   CommandsHelp   the help box of the commands
//   ShowFreeSpace  the K command
//   Command, LineNumberUse   what a command is: its letter, its handler, what the number typed
//                  after the letter means to it, whether it runs on an empty text
//   Commands       every command, in the order of the command letters "ACDEFKILPRSX&?"
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/continuation.hpp"
#include "core/editor.hpp"

namespace qp {

// A number typed after any letter becomes the current line; some commands act on that line.
enum class LineNumberUse {
  Ignored,        // the command takes no line from the number (A, F, K, P, R, S, X, &, ?)
  ActsOnLine,     // the command acts on the current line, line 1 when it is 0 (Cn, Dn, En, Ln)
  GoesAfterLine,  // the command works after the current line, 0 being the text's start (In)
};

struct Command {
  char letter;               // as typed, a to z folded to capitals
  CommandHandler handler;    // runs the command and says where the loop goes on
  LineNumberUse lineNumber;  // what the number typed after the letter means to it
  bool runsOnEmptyText;      // typed alone, exactly, it runs on an empty text; others add
};

std::span<const Command> Commands();

struct ProgramEnd {
  int signal = 0;  // the signal that ended the program; 0: the user
  // What an exception beyond the editor's own failures said, when one ended the program.
  std::optional<std::string> unexpected;
};

ProgramEnd RunProgram(Editor& editor, Continuation from = Continuation::StartAfresh);
Continuation PromptEntry(Editor& editor);
void CommandsHelp(Editor& editor);
Continuation ShowFreeSpace(Editor& editor);

}  // namespace qp
