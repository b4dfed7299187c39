#include "dialogue/error_handler.hpp"

#include <chrono>
#include <optional>
#include <string_view>

#include "console/printing.hpp"
#include "core/errors.hpp"
#include "core/frame.hpp"

namespace qp {
namespace {

constexpr std::string_view FileNotFoundMessage = "*** File not found ***";
constexpr std::string_view BadFileNameMessage = "*** Bad file name ***";
constexpr std::string_view ReportStart = "*** Error";
constexpr std::string_view ReportPlace = "in line";
constexpr std::string_view ReportEnd = " ***";
constexpr std::string_view CopyLeftBehindText = "The whole text is kept in ";
constexpr std::chrono::milliseconds BriefPauseLength{300};

void GeneralReport(Editor& editor, const Failure& failure) {
  ShowMessage(editor, {ReportStart, static_cast<long>(failure.code), ReportPlace,
                       static_cast<long>(failure.location), ReportEnd});
}

// A save that failed while copying the text into the file leaves that file holding part of it;
// the user must learn where the whole text is.
void ShowCopyLeftBehind(Editor& editor) {
  const std::optional<Text> copy = editor.files.TakeCopyLeftBehind();
  if (!copy) return;
  ShowMessage(editor, {CopyLeftBehindText, *copy});
}

}  // namespace

void BriefPause(Editor& editor) {
  editor.console.keys.Pause(editor.console.screen, BriefPauseLength);
}

Continuation ErrorHandler(Editor& editor, const Failure& failure) {
  // Whatever failed, no part of a text takes a file's place.
  editor.files.AbandonFiles();
  if (failure.code == ErrorCode::FileNotFound || failure.code == ErrorCode::BadFileName) {
    ShowMessage(editor, {failure.code == ErrorCode::FileNotFound ? FileNotFoundMessage
                                                                 : BadFileNameMessage});
    BriefPause(editor);
    return InLoadDialogue(failure.location) ? Continuation::LoadDialogue : Continuation::SavePrompt;
  }
  GeneralReport(editor, failure);
  ShowCopyLeftBehind(editor);
  return Continuation::HelpEntry;
}

}  // namespace qp
