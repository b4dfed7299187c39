/*
 * Rebuilds the current line from keys typed against its old text, then moves on to the next line.
 * EditCommand shows the hint and the line before and after the work. EditLine runs the key loop on
 * a fresh edit state and writes to the text buffer only when the edit ends in SaveLine, so
 * quitting has nothing to undo.
 */
#include "lineedit/edit.hpp"

#include <array>
#include <string_view>

#include "console/printing.hpp"
#include "core/buffer.hpp"
#include "core/frame.hpp"
#include "lineedit/key_loop.hpp"

namespace qp {
namespace {

constexpr std::string_view EditHint =
    "EDIT:   n<C>  n<D>  <H>  <I>  <Q>  n<S>c  <X>  n< >  <Esc>  <?>";
// Seven columns, as many as the number prefix of the line above: the echo starts under the
// line's first character.
constexpr std::string_view EditPrefix = "EDIT->";
constexpr std::string_view EditBar = "\xDD";

constexpr std::array<std::string_view, 7> EditHelpRows = {
    "",
    "    EDIT Subcommands:        nC=Change    n<Spacebar>=Copy Character(s)",
    "        H=Hack & Insert      nD=Delete    n(<--)=Backspace(s)",
    "        X=List & Insert      I=Insert     <Esc>=Insert OFF",
    "        Q=Quit No Changes    ?=Help       <Enter>=End Edit Save Changes",
    "        nSc=Search for Nth occurance of Character c",
    "",
};

void SaveEditedLine(Editor& editor, const IntralineEdit& edit) {
  LineToChange(editor, editor.CurrentLine) = edit.EditedText;
}

}  // namespace

void ShowEditHint(Editor& editor) {
  ShowMessage(editor, {EditHint});
}

void ShowEditHelp(Editor& editor) {
  // An empty row stands for the ruled line, which is put in here.
  for (std::string_view row : EditHelpRows)
    PrintText(editor.console.screen, row.empty() ? std::string_view(RuleLine) : row,
              PrintEnding::EndLine);
}

void EditLine(Editor& editor) {
  for (;;) {
    // A new state on each turn drops what was built before the ? key. A pending count is kept in
    // the Editor instead, so 3 ? D deletes three characters of the restarted edit if the line has
    // that many.
    IntralineEdit edit;
    edit.OldLength = static_cast<int>(editor.TextBuffer[editor.CurrentLine].size());
    PrintText(editor.console.screen, EditPrefix);
    PrintText(editor.console.screen, EditBar);
    // An empty line has nothing to edit: it is stored as it is, without reading a key.
    const EditStep end = edit.OldLength == 0 ? EditStep::SaveLine : RunKeyLoop(editor, edit);
    if (end != EditStep::StartAgain) {
      if (end == EditStep::SaveLine) SaveEditedLine(editor, edit);
      return;
    }
    // The prefix and echo leave their row open; it is ended before the help box begins.
    PrintText(editor.console.screen, "", PrintEnding::EndLine);
    ShowEditHelp(editor);
    ShowCurrentLine(editor);
  }
}

Continuation EditCommand(Editor& editor) {
  ShowEditHint(editor);
  ShowCurrentLine(editor);
  EditLine(editor);
  PrintText(editor.console.screen, "", PrintEnding::EndLine);
  ShowCurrentLine(editor);
  // This happens after Q as well, so editing the last line leaves CurrentLine at LineCount + 1.
  ++editor.CurrentLine;
  return Continuation::PromptEntry;
}

}  // namespace qp
