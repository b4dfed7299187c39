#include "core/rescue.hpp"

#include <string_view>

#include "base/failure.hpp"

namespace qp {
namespace {
namespace fs = std::filesystem;

constexpr std::string_view RescueNameOnDriveA = "A:QP";
constexpr std::string_view RescueNameOnDriveB = "B:QP";
constexpr std::string_view RescueName = "QP";

bool NeedsKeeping(const Editor& editor) {
  return editor.LineCount > 0 && editor.TextChanged;
}

// Where a .SAV file may go, best first, each as the path the extension is added to. It is named
// after the text's own file, never after a file merged into it or an answer such as "?".
std::vector<fs::path> RescuePlaces(const Editor& editor) {
  std::vector<fs::path> places;
  fs::path name(RescueName);
  for (std::string_view fileSpec :
       {std::string_view(editor.TextFile), RescueNameOnDriveA, RescueNameOnDriveB}) {
    if (fileSpec.empty()) continue;
    try {
      places.push_back(editor.files.PathOf(fileSpec));
    } catch (const Failure&) {
      continue;  // not a name that leads anywhere
    }
    if (fileSpec == editor.TextFile) name = places.back().filename();
  }
  // The last resort, when no drive can take the file.
  for (const fs::path& folder : editor.files.TemporaryFolders())
    places.push_back(folder / name);
  return places;
}

fs::path WriteRescueFile(Editor& editor, const fs::path& place) {
  FileSystem& files = editor.files;
  const fs::path path = files.OpenForRescue(place, editor.Form);
  for (int n = 1; n <= editor.LineCount; ++n)
    files.WriteTextLine(editor.TextBuffer[n]);
  files.CloseAllFiles();
  return path;
}

}  // namespace

void RescueText(Editor& editor) {
  if (!NeedsKeeping(editor)) return;
  for (const fs::path& place : RescuePlaces(editor)) {
    try {
      editor.rescues.keptIn.push_back(WriteRescueFile(editor, place));
      // Kept is as good as saved: ending after this needs no second file.
      editor.TextChanged = false;
      return;
    } catch (const Failure&) {
      // That place cannot take the file: the next one may.
      editor.files.AbandonFiles();
    }
  }
  editor.rescues.lost = true;
}

}  // namespace qp
