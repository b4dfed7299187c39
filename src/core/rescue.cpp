#include "core/rescue.hpp"

#include <string_view>

#include "console/failure.hpp"
#include "core/buffer.hpp"

namespace qp {
namespace {

constexpr std::string_view RescueNameOnDriveA = "A:QP";
constexpr std::string_view RescueNameOnDriveB = "B:QP";

bool NeedsKeeping(const Editor& editor) {
  return editor.LineCount > 0 && editor.StoredText != LinesOf(editor);
}

std::filesystem::path WriteRescueFile(Editor& editor, std::string_view fileSpec) {
  FileSystem& files = editor.files;
  const std::filesystem::path path = files.OpenForRescue(fileSpec);
  for (int n = 1; n <= editor.LineCount; ++n)
    files.WriteTextLine(editor.TextBuffer[n]);
  files.CloseAllFiles();
  return path;
}

}  // namespace

std::optional<std::filesystem::path> KeepText(Editor& editor) {
  if (!NeedsKeeping(editor)) return std::nullopt;
  for (std::string_view fileSpec :
       {std::string_view(editor.FileSpec), RescueNameOnDriveA, RescueNameOnDriveB}) {
    if (fileSpec.empty()) continue;
    try {
      return WriteRescueFile(editor, fileSpec);
    } catch (const Failure&) {
      // That place cannot take the file: the next one may.
      editor.files.AbandonFiles();
    }
  }
  return std::nullopt;
}

}  // namespace qp
