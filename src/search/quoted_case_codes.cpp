#include <algorithm>
#include <string_view>

#include "console/printing.hpp"
#include "core/buffer.hpp"
#include "core/frame.hpp"
#include "search/search.hpp"

namespace qp {
namespace {

constexpr std::string_view Quote = "\"";
constexpr std::string_view WordBreaks = " =";  // a letter behind one of these starts a word
constexpr int SmallLetterOffset = 'a' - 'A';

constexpr std::size_t GroupLength = 20;  // characters shown on one row of cells
constexpr std::size_t GroupsBeforePause = 4;
constexpr std::string_view CharacterPicture = " !  ";
constexpr std::string_view CodePicture = "### ";
constexpr std::string_view CodeViewPause = "Press any key to continue";

bool IsCapital(char c) {
  return c >= 'A' && c <= 'Z';
}

// Lowers the capitals of the current line from the second character inside the quote at
// `open` up to `close`, except those that begin a word.
void LowerStretch(Editor& editor, std::size_t open, std::size_t close) {
  const Text& line = editor.TextBuffer[editor.CurrentLine];
  for (std::size_t j = open + 2; j <= close; ++j) {
    const char c = line[j - 1];
    if (WordBreaks.find(line[j - 2]) != std::string_view::npos || !IsCapital(c)) continue;
    LineToChange(editor, editor.CurrentLine)[j - 1] = static_cast<char>(c + SmallLetterOffset);
  }
}

// Quotes pair from the left; a last quote without partner opens a stretch to the line's end.
// The line is shown after each stretch.
void ConvertLine(Editor& editor) {
  const Text& line = editor.TextBuffer[editor.CurrentLine];
  std::size_t start = 1;
  while (const std::size_t open = FindText(line, Quote, start)) {
    std::size_t close = FindText(line, Quote, open + 1);
    if (close == 0) close = line.size();
    MarkProgress(editor.console);
    LowerStretch(editor, open, close);
    ShowCurrentLine(editor);
    start = close + 1;
  }
}

// A row of a group's cells, positions `first` (1 upward) to `last`, each through `picture`.
// A row that holds the line's end ends there; a full row has reached the next by itself.
void ShowCellRow(Screen& screen, const Text& line, std::size_t first, std::size_t last,
                 std::string_view picture, PictureValue (*cell)(char)) {
  for (std::size_t j = first; j <= std::min(last, line.size()); ++j)
    PrintFormatted(screen, picture, {cell(line[j - 1])});
  if (line.size() <= last) screen.LineEnd();
}

PictureValue CharacterCell(char c) {
  return Text(1, c);
}

PictureValue CodeCell(char c) {
  return double(CodeOf(c));
}

}  // namespace

Continuation ConvertQuotedCase(Editor& editor) {
  editor.console.screen.Clear();
  const LineNumber bound = editor.LineCount;
  for (editor.CurrentLine = 1; editor.CurrentLine <= bound; ++editor.CurrentLine)
    ConvertLine(editor);
  return Continuation::HelpEntry;
}

Continuation ViewLineCodes(Editor& editor) {
  Screen& screen = editor.console.screen;
  screen.Clear();
  const Text& line = editor.TextBuffer[editor.CurrentLine];
  if (line.empty()) return Continuation::HelpEntry;
  // Rounded with halves up, so a line ending in the first half of a group gets an empty
  // group behind it.
  const std::size_t lastGroup = (line.size() + GroupLength / 2) / GroupLength;
  for (std::size_t group = 0; group <= lastGroup; ++group) {
    const std::size_t first = group * GroupLength + 1;
    const std::size_t last = first + GroupLength - 1;
    MarkProgress(editor.console);
    ShowCellRow(screen, line, first, last, CharacterPicture, CharacterCell);
    ShowCellRow(screen, line, first, last, CodePicture, CodeCell);
    if ((group + 1) % GroupsBeforePause == 0 && line.size() > last) {
      PrintText(screen, CodeViewPause);
      AskKey(editor);
    }
  }
  screen.LineEnd();
  return Continuation::HelpEntry;
}

}  // namespace qp
