#include <string_view>

#include "console/failure.hpp"
#include "console/print.hpp"
#include "core/errors.hpp"
#include "core/frame.hpp"
#include "search/search.hpp"

namespace qp {
namespace {

constexpr std::string_view OldTextPrompt = "Enter string to be REPLACED : ";
constexpr std::string_view NewTextPrompt = "Enter new text of replacement string : ";
constexpr std::string_view EachChangeQuestion = "Prompt for each change (Y/N)?";
constexpr std::string_view ReplaceQuestion = "Replace (Y/N/X)?";

// An empty text would be found in front of every character, so it is asked for again.
Text AskOldText(Editor& editor) {
  for (;;) {
    Text oldText = AskLine(editor, OldTextPrompt);
    if (!oldText.empty()) return oldText;
  }
}

// Puts `newText` in place of the `oldLength` characters of the line from `position` on. The
// line is changed where it stands rather than built anew for each occurrence, which on a long
// line of many occurrences was most of the work.
void Replace(Text& line, std::size_t position, std::size_t oldLength, const Text& newText) {
  if (line.size() - oldLength + newText.size() > MaxTextLength) Fail(ErrorCode::IllegalArgument);
  line.replace(position - 1, oldLength, newText);
}

}  // namespace

Continuation ReplaceString(Editor& editor) {
  const Text oldText = AskOldText(editor);
  const Text newText = AskLine(editor, NewTextPrompt);
  PrintText(editor.screen(), PromptPrefix);
  PrintText(editor.screen(), EachChangeQuestion);
  AskKey(editor);
  const bool askEachChange = editor.LastKey == "Y";
  editor.screen().Clear();

  const LineNumber bound = editor.LineCount;
  for (editor.CurrentLine = 1; editor.CurrentLine <= bound; ++editor.CurrentLine) {
    Text& line = editor.TextBuffer[editor.CurrentLine];
    // The search goes on behind the occurrence just handled, so it never overlaps one and
    // never looks into text it has just put in.
    std::size_t matchPosition = 0;
    while ((matchPosition = FindText(line, oldText, matchPosition + 1)) != 0) {
      if (askEachChange) {
        OfferOccurrence(editor, matchPosition, ReplaceQuestion);
        if (editor.LastKey == "X") return Continuation::HelpEntry;
        if (editor.LastKey != "Y") {
          matchPosition = matchPosition + oldText.size() - 1;
          continue;
        }
      }
      At(ErrorLocation::ReplaceJoin,
         [&] { Replace(line, matchPosition, oldText.size(), newText); });
      if (!askEachChange) ShowNumberedLine(editor);
      matchPosition = matchPosition + newText.size() - 1;
    }
  }
  return Continuation::HelpEntry;
}

}  // namespace qp
