#include <string_view>

#include "base/failure.hpp"
#include "console/printing.hpp"
#include "core/buffer.hpp"
#include "core/errors.hpp"
#include "core/frame.hpp"
#include "search/search.hpp"

namespace qp {
namespace {

constexpr std::string_view OldTextPrompt = "Enter string to be REPLACED : ";
constexpr std::string_view NewTextPrompt = "Enter new text of replacement string : ";
constexpr std::string_view StringEachChangeQuestion = "Prompt for each change (Y/N)?";
constexpr std::string_view StringReplaceQuestion = "Replace (Y/N/X)?";

// An empty text would be found in front of every character, so it is asked for again.
Text AskOldText(Editor& editor) {
  for (;;) {
    Text oldText = AskLine(editor, {OldTextPrompt});
    if (!oldText.empty()) return oldText;
  }
}

// Puts `newText` in place of the `oldLength` characters of line n from `position` on; a
// line that would grow beyond the longest text keeps its text.
void ReplaceAt(Editor& editor, int n, std::size_t position, std::size_t oldLength,
               const Text& newText) {
  const Text& line = editor.TextBuffer[n];
  if (line.size() - oldLength + newText.size() > MaxTextLength) Fail(ErrorCode::IllegalArgument);
  LineToChange(editor, n).replace(position - 1, oldLength, newText);
}

}  // namespace

Continuation ReplaceString(Editor& editor) {
  const Text oldText = AskOldText(editor);
  const Text newText = AskLine(editor, {NewTextPrompt});
  const bool askEachChange = AskQuestion(editor, {StringEachChangeQuestion}) == "Y";
  editor.console.screen.Clear();
  const bool newTextPlain = IsPlain(newText);

  const LineNumber bound = editor.LineCount;
  for (editor.CurrentLine = 1; editor.CurrentLine <= bound; ++editor.CurrentLine) {
    const Text& line = editor.TextBuffer[editor.CurrentLine];
    // A plain line stays plain when plain text takes the place of some of it; showing it after
    // each replacement then costs the same however long the line has grown.
    const bool plain = newTextPlain && IsPlain(line);
    // The search goes on behind the occurrence just handled, so it never overlaps one and
    // never looks into text it has just put in.
    std::size_t matchPosition = 0;
    while ((matchPosition = FindText(line, oldText, matchPosition + 1)) != 0) {
      MarkProgress(editor.console);
      if (askEachChange) {
        const Key answer = OfferOccurrence(editor, matchPosition, StringReplaceQuestion);
        if (answer == "X") return Continuation::HelpEntry;
        if (answer != "Y") {
          matchPosition = matchPosition + oldText.size() - 1;
          continue;
        }
      }
      At(ErrorLocation::ReplaceJoin,
         [&] { ReplaceAt(editor, editor.CurrentLine, matchPosition, oldText.size(), newText); });
      if (!askEachChange) ShowNumberedLine(editor, plain);
      matchPosition = matchPosition + newText.size() - 1;
    }
  }
  return Continuation::HelpEntry;
}

}  // namespace qp
