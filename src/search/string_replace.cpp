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

// A line that would grow beyond the longest text keeps the text it has.
void CheckJoin(std::size_t length, std::size_t oldLength, std::size_t newLength) {
  if (length - oldLength + newLength > MaxTextLength) Fail(ErrorCode::IllegalArgument);
}

// Puts `newText` in place of the `oldLength` characters of line n from `position` on.
void ReplaceAt(Editor& editor, int n, std::size_t position, std::size_t oldLength,
               const Text& newText) {
  CheckJoin(editor.TextBuffer[n].size(), oldLength, newText.size());
  LineToChange(editor, n).replace(position - 1, oldLength, newText);
}

// The current line's occurrences, each offered for a decision where `askEachChange`, else each
// replaced and the line shown, in place. The search goes on behind the occurrence just handled,
// so it never overlaps one and never looks into text it has just put in. False: X stops the
// run.
bool ReplaceInLine(Editor& editor, const Text& oldText, const Text& newText, bool askEachChange) {
  const Text& line = editor.TextBuffer[editor.CurrentLine];
  std::size_t matchPosition = 0;
  while ((matchPosition = FindText(line, oldText, matchPosition + 1)) != 0) {
    MarkProgress(editor.console);
    if (askEachChange) {
      const Key answer = OfferOccurrence(editor, matchPosition, StringReplaceQuestion);
      if (answer == "X") return false;
      if (answer != "Y") {
        matchPosition = matchPosition + oldText.size() - 1;
        continue;
      }
    }
    At(ErrorLocation::ReplaceJoin,
       [&] { ReplaceAt(editor, editor.CurrentLine, matchPosition, oldText.size(), newText); });
    if (!askEachChange) ShowNumberedLine(editor);
    matchPosition = matchPosition + newText.size() - 1;
  }
  return true;
}

// The same for a plain line and text without questions, the line made anew in one pass: each
// occurrence found in the old line is behind the one before, as in the line changed so far.
// Stopped by a failure or an ending signal, the line holds the replacements made so far, and
// each has been shown.
void ReplacePlainLine(Editor& editor, const Text& oldText, PlainText newText, PlainText line) {
  PlainString made;      // the line up to `from`, its occurrences replaced
  std::size_t from = 0;  // where the old line goes on
  LineShows shows(editor, made, line);
  const auto keep = [&] {
    if (from == 0) return;
    editor.console.screen.Settle();  // the shows are drawn while the old line still stands
    made.Append(line.Slice(from));
    Text changed = std::move(made).Take();
    LineToChange(editor, editor.CurrentLine) = std::move(changed);
  };
  try {
    for (std::size_t position = FindText(line.Codes(), oldText, 1); position != 0;
         position = FindText(line.Codes(), oldText, from + 1)) {
      MarkProgress(editor.console);
      At(ErrorLocation::ReplaceJoin, [&] {
        CheckJoin(made.Length() + line.Length() - from, oldText.size(), newText.Length());
      });
      if (position - 1 > from) made.Append(line.Slice(from, position - 1 - from));
      made.Append(newText);
      from = position - 1 + oldText.size();
      shows.Add(made.Length(), from);
    }
  } catch (...) {
    keep();
    throw;
  }
  keep();
}

}  // namespace

Continuation ReplaceString(Editor& editor) {
  const Text oldText = AskOldText(editor);
  const Text newText = AskLine(editor, {NewTextPrompt});
  const bool askEachChange = AskQuestion(editor, {StringEachChangeQuestion}) == "Y";
  editor.console.screen.Clear();
  const std::optional<PlainText> newPlain = IsPlain(newText);

  const LineNumber bound = editor.LineCount;
  for (editor.CurrentLine = 1; editor.CurrentLine <= bound; ++editor.CurrentLine) {
    // A plain line stays plain when plain text takes the place of some of it; showing it after
    // each replacement then costs the same however long the line has grown.
    const std::optional<PlainText> line =
        newPlain && !askEachChange ? IsPlain(editor.TextBuffer[editor.CurrentLine]) : std::nullopt;
    if (line)
      ReplacePlainLine(editor, oldText, *newPlain, *line);
    else if (!ReplaceInLine(editor, oldText, newText, askEachChange))
      return Continuation::HelpEntry;
  }
  return Continuation::HelpEntry;
}

}  // namespace qp
