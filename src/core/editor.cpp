/*
 * Puts the editor back to its start or ends its run.
 */
#include "core/editor.hpp"

namespace qp {

void ResetState(Editor& editor) {
  // Assigns the base part only, so the devices and rescues stay.
  static_cast<EditorState&>(editor) = EditorState{};
}

void ResetProgram(Editor& editor) {
  editor.files.AbandonFiles();
  editor.files.ForgetFiles();
  ResetState(editor);
}

Continuation EndProgram(Editor& editor) {
  editor.console.screen.LineEnd();
  editor.files.AbandonFiles();
  return Continuation::Leave;
}

}  // namespace qp
