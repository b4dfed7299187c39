#include "core/editor.hpp"

#include "core/errors.hpp"

namespace qp {

void ResetState(Editor& editor) {
  static_cast<EditorState&>(editor) = EditorState{};
}

void ResetProgram(Editor& editor) {
  At(ErrorLocation::ResetClose, [&] { editor.files.CloseAllFiles(); });
  editor.files.ForgetFiles();
  ResetState(editor);
}

Continuation EndProgram(Editor& editor) {
  editor.screen().LineEnd();
  try {
    editor.files.CloseAllFiles();
  } catch (const Failure&) {
    // The program ends whatever the close reports; there is nobody left to tell.
  }
  return Continuation::Leave;
}

}  // namespace qp
