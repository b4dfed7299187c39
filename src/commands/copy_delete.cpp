#include <algorithm>
#include <string_view>

#include "commands/line_commands.hpp"
#include "console/line_input.hpp"
#include "console/numbers.hpp"
#include "console/printing.hpp"
#include "core/buffer.hpp"
#include "core/errors.hpp"
#include "core/frame.hpp"

namespace qp {
namespace {

constexpr std::string_view CopyQuestion = "COPY  (X=Exit)  Line # to INSERT AFTER:";
constexpr std::string_view DeleteQuestion = "DELETE...Are you sure (Y/N)? ";
constexpr std::string_view LinesDecreasedMessage =
    "Working...*** Any Higher Line # Decreased by 1 ***";
constexpr std::string_view Yes = "Y";

// The answer to the copy prompt, which offers the line after the last copy's target.
Text AskForTarget(Editor& editor) {
  return AskField(editor, {CopyQuestion, long{editor.CopyTarget} + 1});
}

// The line to go on with after line `source` was copied to line `copy`: the line that
// followed the source, wherever it now stands, or the copy when it took the source's number.
int LineAfterCopy(const Editor& editor, int source, int copy) {
  if (copy == source) return source;
  return std::min(copy > source ? source + 1 : source + 2, int(editor.LineCount));
}

}  // namespace

Continuation CopyCommand(Editor& editor) {
  const int source = editor.CurrentLine;
  ShowCurrentLine(editor);
  const Text answer = AskForTarget(editor);
  int target = At(ErrorLocation::CopyAnswer, [&] { return RoundToInteger(TextToNumber(answer)); });
  if (IsExitAnswer(answer) || target < 0 || target > editor.LineCount)
    return Continuation::PromptEntry;

  editor.TextBuffer[StagingSlot] = editor.TextBuffer[source];
  if (target == 0) target = editor.CopyTarget + 1;
  if (target > editor.LineCount) return Continuation::PromptEntry;
  editor.CopyTarget = static_cast<LineNumber>(target);
  if (LinesFull(editor)) {
    ShowMessage(editor, {LinesFullMessage});
    return Continuation::PromptEntry;
  }

  ShowMessage(editor, {LinesIncreasedMessage});
  InsertLineAfter(editor, target, editor.TextBuffer[StagingSlot]);
  const int copy = target + 1;
  editor.CurrentLine = static_cast<LineNumber>(copy);
  ShowCurrentLine(editor);
  editor.CurrentLine = static_cast<LineNumber>(LineAfterCopy(editor, source, copy));
  return Continuation::PromptEntry;
}

Continuation DeleteCommand(Editor& editor) {
  ShowCurrentLine(editor);
  if (AskQuestion(editor, {DeleteQuestion}) != Yes) {
    ++editor.CurrentLine;  // the command loop lowers it again after the last line
    return Continuation::PromptEntry;
  }

  ShowMessage(editor, {LinesDecreasedMessage});
  DeleteLine(editor, editor.CurrentLine);
  editor.CurrentLine = std::min(editor.CurrentLine, editor.LineCount);
  ShowCurrentLine(editor);
  return Continuation::PromptEntry;
}

}  // namespace qp
