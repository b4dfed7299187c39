#include "output/save_exit.hpp"

#include <string_view>

#include "console/printing.hpp"
#include "core/errors.hpp"
#include "core/frame.hpp"
#include "core/rescue.hpp"

namespace qp {
namespace {

constexpr std::string_view CurrentFileSpec = "Current filespec is: ";
constexpr std::string_view SavePromptText = "X=eXit.  New Filespec to SAVE or <Enter>: ";
constexpr std::string_view SavedQuestion = "EXIT...Was text file saved (Y/N)?";
constexpr std::string_view AgainQuestion = "Run again (Y/N)?";
constexpr std::string_view HoldsMoreQuestion =
    "File on disk holds more than the text - replace it (Y/N)?";
constexpr std::string_view ChangedQuestion =
    "File on disk has changed since it was read - replace it (Y/N)?";
constexpr std::string_view ExistsQuestion = "File exists - replace it (Y/N)?";

// Asks before the save replaces what the text does not hold: the part of a file not read, a
// change someone else made, or another file altogether. True when the save may go on.
bool MayReplace(Editor& editor) {
  const FileSystem& files = editor.files;
  const SaveRisk risk =
      At(ErrorLocation::SaveCheck, [&] { return files.RiskOfSaving(editor.FileSpec); });
  std::string_view question = risk == SaveRisk::FileChanged ? ChangedQuestion : HoldsMoreQuestion;
  if (risk == SaveRisk::None) {
    if (!At(ErrorLocation::SaveCheck, [&] { return files.ReplacesOtherFile(editor.FileSpec); }))
      return true;
    question = ExistsQuestion;
  }
  return AskQuestion(editor, {question}) == "Y";
}

}  // namespace

Continuation SaveCommand(Editor& editor) {
  ShowMessage(editor, {CurrentFileSpec, editor.FileSpec});
  return SaveUnderNewName(editor);
}

Continuation SaveUnderNewName(Editor& editor) {
  const Text answer = AskLine(editor, {SavePromptText});
  if (IsExitAnswer(answer)) return Continuation::PromptEntry;
  if (!answer.empty()) editor.FileSpec = answer;
  if (!MayReplace(editor)) return Continuation::SavePrompt;

  FileSystem& files = editor.files;
  At(ErrorLocation::SaveOpen, [&] { files.OpenForOutput(editor.FileSpec, editor.Form); });
  for (int n = 1; n <= editor.LineCount; ++n)
    At(ErrorLocation::SaveWrite, [&] { files.WriteTextLine(editor.TextBuffer[n]); });
  At(ErrorLocation::SaveClose, [&] { files.CloseAllFiles(); });
  editor.TextFile = editor.FileSpec;
  editor.TextChanged = false;
  return Continuation::PromptEntry;
}

Continuation ExitCommand(Editor& editor) {
  if (AskQuestion(editor, {SavedQuestion}) != "Y") return Continuation::PromptEntry;
  // The answer is trusted no further than it can be checked: a text changed since it was last
  // loaded or saved is kept all the same, and named when the program ends.
  RescueText(editor);
  const bool end = AskQuestion(editor, {AgainQuestion}) == "N";
  ResetProgram(editor);
  return end ? EndProgram(editor) : Continuation::StartAfresh;
}

}  // namespace qp
