/*
 * Takes typed lines into the text, prompting for each with the number it will get. Adding repeats
 * until an empty line or a full buffer; inserting takes one line and passes it through the staging
 * slot.
 */
#include <string_view>

#include "commands/line_commands.hpp"
#include "console/line_input.hpp"
#include "console/printing.hpp"
#include "core/buffer.hpp"
#include "core/frame.hpp"

namespace qp {
namespace {

constexpr std::string_view NewFileHeading = "To create a new file:";
constexpr std::string_view AddHeading = "ADD new lines below (Blank Line to END)";

// The number the next typed line will get, then the line itself.
Text ReadNumberedLine(Editor& editor, int number) {
  PrintFormatted(editor.console.screen, NumberPicture, {double(number)});
  return ReadLine(editor.console, "");
}

}  // namespace

Continuation AddCommand(Editor& editor) {
  // With 7 lines this shows 6 and then 7; a single line is shown alone.
  if (editor.LineCount > 1) {
    editor.CurrentLine = editor.LineCount - 1;
    ShowCurrentLine(editor);
  }
  if (editor.LineCount > 0) {
    editor.CurrentLine = editor.LineCount;
    ShowCurrentLine(editor);
  } else {
    editor.console.screen.Clear();
    PrintText(editor.console.screen, NewFileHeading, PrintEnding::EndLine);
  }
  ShowMessage(editor, {AddHeading});
  for (;;) {
    if (LinesFull(editor)) {
      ShowMessage(editor, {LinesFullMessage});
      return Continuation::PromptEntry;
    }
    Text line = ReadNumberedLine(editor, editor.LineCount + 1);
    // The empty line is not stored. If the text is still empty, the current line becomes 0.
    if (line.empty()) {
      editor.CurrentLine = editor.LineCount;
      return Continuation::PromptEntry;
    }
    AppendLine(editor, std::move(line));
  }
}

Continuation InsertCommand(Editor& editor) {
  if (editor.CurrentLine > 0) ShowCurrentLine(editor);
  editor.TextBuffer[StagingSlot] = ReadNumberedLine(editor, editor.CurrentLine + 1);
  if (LinesFull(editor)) {
    ShowMessage(editor, {LinesFullMessage});
    return Continuation::PromptEntry;
  }
  ShowMessage(editor, {LinesIncreasedMessage});
  InsertLineAfter(editor, editor.CurrentLine, editor.TextBuffer[StagingSlot]);
  ++editor.CurrentLine;
  ShowCurrentLine(editor);
  return Continuation::PromptEntry;
}

}  // namespace qp
