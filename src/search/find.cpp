#include <string_view>

#include "console/printing.hpp"
#include "core/frame.hpp"
#include "search/search.hpp"

namespace qp {
namespace {

constexpr std::string_view FindPrompt = "Enter search string to FIND : ";
constexpr std::string_view FindPauseQuestion = "X=eXit.    Any key to continue ";
constexpr int HitsBeforePause = 5;

// Offers to stop after a screenful of hits; true when the user takes it.
bool StopAtPause(Editor& editor) {
  return AskQuestion(editor, {FindPauseQuestion}) == "X";
}

}  // namespace

std::size_t FindText(std::string_view line, std::string_view text, std::size_t start) {
  if (start > line.size()) return 0;  // where an empty text would still be found
  const std::size_t found = line.find(text, start - 1);
  return found == std::string_view::npos ? 0 : found + 1;
}

Continuation FindCommand(Editor& editor) {
  const Text searchText = AskLine(editor, {FindPrompt});
  int hitCount = 0;  // lines shown since the start or the last pause, 0 to 4
  const LineNumber bound = editor.LineCount;
  for (editor.CurrentLine = 1; editor.CurrentLine <= bound; ++editor.CurrentLine) {
    MarkProgress(editor.console);
    if (FindText(editor.TextBuffer[editor.CurrentLine], searchText, 1) == 0) continue;
    ShowCurrentLine(editor);
    if (++hitCount < HitsBeforePause) continue;
    hitCount = 0;
    if (StopAtPause(editor)) break;
  }
  return Continuation::PromptEntry;
}

}  // namespace qp
