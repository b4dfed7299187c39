#include "dialogue/command_loop.hpp"

#include <array>
#include <string_view>

#include "commands/line_commands.hpp"
#include "console/line_input.hpp"
#include "console/numbers.hpp"
#include "console/printing.hpp"
#include "core/buffer.hpp"
#include "core/errors.hpp"
#include "core/frame.hpp"
#include "core/rescue.hpp"
#include "dialogue/error_handler.hpp"
#include "dialogue/startup.hpp"
#include "lineedit/edit.hpp"
#include "output/listing.hpp"
#include "output/save_exit.hpp"
#include "search/search.hpp"

namespace qp {
namespace {

constexpr std::size_t MaxCommandLength = 4;
constexpr int CurrentLineColumn = 43;
constexpr std::string_view StatusLines = "Lines are numbered 1 to";
constexpr std::string_view StatusCurrent = "Current line #";
constexpr std::string_view CommandPrompt = "(A,F,K,P,R,S,X,&,? or Cn,Dn,En,In,Ln)  Command : ";
constexpr std::string_view FreeSpaceText = "Bytes free space =";

constexpr std::array<std::string_view, 5> CommandsHelpRows = {
    "",
    "    Commands:       A=Add         F=Find      K=Memory      P=Print",
    "        R=Replace   S=Save        X=eXit      &=Merge       ?=Help",
    "        Cn=Copy n   Dn=Delete n   En=Edit n   In=Insert n   Ln=List n",
    "",
};

Continuation Help(Editor&) {
  return Continuation::HelpEntry;
}

struct Command {
  char letter;
  CommandHandler handler;
  bool actsOnALine;  // on a text whose current line is 0, it takes line 1
};

// The dispatch table, in the order of the command letters "ACDEFKILPRSX&?".
const std::array<Command, 14> Commands = {{
    {'A', AddCommand, false},
    {'C', CopyCommand, true},
    {'D', DeleteCommand, true},
    {'E', EditCommand, true},
    {'F', FindCommand, false},
    {'K', ShowFreeSpace, false},
    {'I', InsertCommand, false},
    {'L', ListCommand, true},
    {'P', PrintCommand, false},
    {'R', ReplaceCommand, false},
    {'S', SaveCommand, false},
    {'X', ExitCommand, false},
    {'&', LoadDialogue, false},
    {'?', Help, false},
}};

void LowerToLineCount(Editor& editor) {
  if (editor.CurrentLine > editor.LineCount) editor.CurrentLine = editor.LineCount;
}

void ShowStatusLine(Editor& editor) {
  ShowMessage(editor, {StatusLines, long{editor.LineCount}, Column{CurrentLineColumn},
                       StatusCurrent, long{editor.CurrentLine}});
}

Continuation Dispatch(Editor& editor) {
  for (const Command& command : Commands) {
    if (editor.LastKey[0] != command.letter) continue;
    if (command.actsOnALine && editor.CurrentLine == 0) editor.CurrentLine = 1;
    return command.handler(editor);
  }
  return Continuation::HelpEntry;
}

Continuation GoOnAt(Editor& editor, Continuation where) {
  switch (where) {
    case Continuation::HelpEntry:
      CommandsHelp(editor);
      return PromptEntry(editor);
    case Continuation::PromptEntry:
      return PromptEntry(editor);
    case Continuation::LoadDialogue:
      return LoadDialogue(editor);
    case Continuation::SavePrompt:
      return SaveUnderNewName(editor);
    case Continuation::StartAfresh:
      return StartProgram(editor);
    case Continuation::Leave:
      break;
  }
  return Continuation::Leave;
}

}  // namespace

void CommandsHelp(Editor& editor) {
  for (std::string_view row : CommandsHelpRows)
    PrintText(editor.console.screen, row.empty() ? std::string_view(RuleLine) : row,
              PrintEnding::EndLine);
}

Continuation ShowFreeSpace(Editor& editor) {
  ShowMessage(editor, {FreeSpaceText, FreeSpace(editor)});
  return Continuation::PromptEntry;
}

Continuation PromptEntry(Editor& editor) {
  for (;;) {
    LowerToLineCount(editor);
    ShowStatusLine(editor);
    editor.CommandText = AskLine(editor, {CommandPrompt});
    const Text& command = editor.CommandText;
    if (command.empty() || command.size() > MaxCommandLength) continue;

    editor.LastKey = FoldKey(command.substr(0, 1));
    const LineNumber number = At(ErrorLocation::CommandNumber, [&] {
      return RoundToInteger(TextToNumber(std::string_view(command).substr(1)));
    });
    // No line has a negative number: such a command line is refused like an over-long one.
    if (number < 0) continue;
    if (number != 0) editor.CurrentLine = number;
    // Before adding to an empty text too: no line beyond the text is ever current.
    LowerToLineCount(editor);

    if (editor.LineCount < 1 && command != "X" && command != "?") return AddCommand(editor);
    editor.CommandLetter = editor.LastKey;
    return Dispatch(editor);
  }
}

ProgramEnd RunProgram(Editor& editor, Continuation from) {
  ProgramEnd end;
  for (Continuation next = from; next != Continuation::Leave;) {
    try {
      next = GoOnAt(editor, next);
    } catch (const Failure& failure) {
      next = ErrorHandler(editor, failure);
    } catch (const BreakKey&) {
      RescueText(editor);
      next = EndProgram(editor);
    } catch (const EndRequest& request) {
      end.signal = request.signal;
      RescueText(editor);
      next = EndProgram(editor);
    }
  }
  return end;
}

}  // namespace qp
