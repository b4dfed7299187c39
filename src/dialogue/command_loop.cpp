#include "dialogue/command_loop.hpp"

#include <array>
#include <exception>
#include <memory>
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
// Memory held back for the whole run and let go when an exception ends it: room enough to keep
// the text when memory has run out.
constexpr std::size_t RescueRoom = std::size_t{1} << 18;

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

// Every command, in the order of the command letters "ACDEFKILPRSX&?".
constexpr std::array DispatchTable = std::to_array<Command>({
    {'A', AddCommand, LineNumberUse::Ignored, false},
    {'C', CopyCommand, LineNumberUse::ActsOnLine, false},
    {'D', DeleteCommand, LineNumberUse::ActsOnLine, false},
    {'E', EditCommand, LineNumberUse::ActsOnLine, false},
    {'F', FindCommand, LineNumberUse::Ignored, false},
    {'K', ShowFreeSpace, LineNumberUse::Ignored, false},
    {'I', InsertCommand, LineNumberUse::GoesAfterLine, false},
    {'L', ListCommand, LineNumberUse::ActsOnLine, false},
    {'P', PrintCommand, LineNumberUse::Ignored, false},
    {'R', ReplaceCommand, LineNumberUse::Ignored, false},
    {'S', SaveCommand, LineNumberUse::Ignored, false},
    {'X', ExitCommand, LineNumberUse::Ignored, true},
    {'&', LoadDialogue, LineNumberUse::Ignored, false},
    {'?', Help, LineNumberUse::Ignored, true},
});

// The command whose letter the text is, if any.
const Command* CommandOf(std::string_view letter) {
  for (const Command& command : DispatchTable)
    if (letter == std::string_view(&command.letter, 1)) return &command;
  return nullptr;
}

// On an empty text a command runs only when the command line is its letter, exactly as typed:
// any other command line, a lower-case x or an X with a number among them, begins adding.
bool RunsOnEmptyText(std::string_view commandText) {
  const Command* command = CommandOf(commandText);
  return command != nullptr && command->runsOnEmptyText;
}

void LowerToLineCount(Editor& editor) {
  if (editor.CurrentLine > editor.LineCount) editor.CurrentLine = editor.LineCount;
}

void ShowStatusLine(Editor& editor) {
  ShowMessage(editor, {StatusLines, long{editor.LineCount}, Column{CurrentLineColumn},
                       StatusCurrent, long{editor.CurrentLine}});
}

Continuation Dispatch(Editor& editor) {
  const Command* command = CommandOf(editor.LastKey);
  if (command == nullptr) return Continuation::HelpEntry;
  if (command->lineNumber == LineNumberUse::ActsOnLine && editor.CurrentLine == 0)
    editor.CurrentLine = 1;
  return command->handler(editor);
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

std::span<const Command> Commands() {
  return DispatchTable;
}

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

    if (editor.LineCount < 1 && !RunsOnEmptyText(command)) return AddCommand(editor);
    editor.CommandLetter = editor.LastKey;
    return Dispatch(editor);
  }
}

ProgramEnd RunProgram(Editor& editor, Continuation from) {
  ProgramEnd end;
  std::unique_ptr<char[]> room(new char[RescueRoom]);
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
    } catch (const std::exception& exception) {
      // Memory or a library gave out where the editor could not know it might: the run cannot
      // go on sure of its state, but the text is whole, and kept.
      room.reset();
      end.unexpected = exception.what();
      RescueText(editor);
      next = EndProgram(editor);
    }
  }
  return end;
}

}  // namespace qp
