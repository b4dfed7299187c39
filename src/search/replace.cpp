/*
 * Shows the replace menu, hands the key chosen to one of four operations, and carries out the one
 * that exchanges a character code for another over the whole text. That operation shows the code
 * chart, reads both codes, then walks the shared CurrentLine over the lines and changes them in
 * the buffer. Its question for a single occurrence also serves the string replacement. The
 * operations end at the help entry, a menu key without an operation at the prompt.
 */
#include <string_view>

#include "console/line_input.hpp"
#include "console/printing.hpp"
#include "core/buffer.hpp"
#include "core/frame.hpp"
#include "search/search.hpp"

namespace qp {
namespace {

constexpr std::string_view MenuChoices =
    "REPLACE: A=ASCII Code #   S=String   V=View Current Line #";
constexpr std::string_view MenuMoreChoices =
    "         C=Convert UC to LC if in quotes          X=eXit";
constexpr std::string_view SelectionQuestion = "Selection";

constexpr std::string_view ChartPicture = "### = ! ";
constexpr int FirstChartCode = 32;
constexpr int LastCode = 255;
constexpr std::string_view OldCodePrompt = "Enter ASCII code number to be REPLACED (0-255): ";
constexpr std::string_view NewCodePrompt =
    "Enter ASCII code number of replacement character (0-255): ";
constexpr std::string_view CodeEachChangeQuestion = "Prompt for each change (Y/N)? ";
constexpr std::string_view CodeReplaceQuestion = "Replace (Y/N or X=eXit) ? ";

constexpr std::string_view Caret = "^";
constexpr int CaretIndent = 7;  // the columns of NumberPicture before a shown text

void ShowMenu(Editor& editor) {
  Screen& screen = editor.console.screen;
  PrintText(screen, RuleLine, PrintEnding::EndLine);
  PrintText(screen, MenuChoices);
  // Follows the V choice on the same row, as that choice was printed without ending the line.
  PrintNumber(screen, editor.CurrentLine, PrintEnding::EndLine);
  PrintText(screen, MenuMoreChoices, PrintEnding::EndLine);
  PrintText(screen, RuleLine, PrintEnding::EndLine);
}

// Both ends belong to the range: 0 and 255 pass, -1 and 256 do not. Codes below 32 pass too,
// though the chart leaves them out.
bool IsCode(int number) {
  return number >= 0 && number <= LastCode;
}

}  // namespace

Continuation ReplaceCommand(Editor& editor) {
  ShowMenu(editor);
  const Key selection = AskQuestion(editor, {SelectionQuestion});
  if (selection == "S") return ReplaceString(editor);
  if (selection == "C") return ConvertQuotedCase(editor);
  if (selection == "V") return ViewLineCodes(editor);
  if (selection == "A") return ReplaceCharacterCode(editor);
  return Continuation::PromptEntry;
}

void ShowCodeChart(Editor& editor) {
  Screen& screen = editor.console.screen;
  screen.Clear();
  for (int code = FirstChartCode; code <= LastCode; ++code)
    PrintFormatted(screen, ChartPicture, {double(code), Text(1, CharOf(code))});
  screen.LineEnd();
}

Key OfferOccurrence(Editor& editor, std::size_t position, std::string_view question) {
  ShowNumberedLine(editor);
  // Position 1 gives 8, just behind the seven columns before the text.
  TabTo(editor.console.screen, static_cast<int>(position) + CaretIndent);
  PrintText(editor.console.screen, Caret, PrintEnding::EndLine);
  PrintText(editor.console.screen, question);
  const Key answer = AskKey(editor);
  editor.console.screen.Clear();
  return answer;
}

Continuation ReplaceCharacterCode(Editor& editor) {
  Screen& screen = editor.console.screen;
  ShowCodeChart(editor);
  const int oldCode = ReadNumber(editor.console, OldCodePrompt);
  if (!IsCode(oldCode)) {
    screen.Clear();
    return Continuation::HelpEntry;
  }
  const int newCode = ReadNumber(editor.console, NewCodePrompt);
  if (!IsCode(newCode)) {
    screen.Clear();
    return Continuation::HelpEntry;
  }
  PrintText(screen, CodeEachChangeQuestion);
  // Whatever key is not Y, X included, starts the run without questions.
  const bool askEachChange = AskKey(editor) == "Y";
  screen.Clear();

  // The length is given outright, so code 0 also makes a text of one character that can be
  // searched for.
  const Text oldCharacter(1, CharOf(oldCode));
  const LineNumber bound = editor.LineCount;
  for (editor.CurrentLine = 1; editor.CurrentLine <= bound; ++editor.CurrentLine) {
    const Text& line = editor.TextBuffer[editor.CurrentLine];
    // The search goes on behind the character just handled, so a new character equal to
    // the old one is not found again.
    for (std::size_t position = FindText(line, oldCharacter, 1); position != 0;
         position = FindText(line, oldCharacter, position + 1)) {
      MarkProgress(editor.console);
      if (askEachChange) {
        const Key answer = OfferOccurrence(editor, position, CodeReplaceQuestion);
        // Replacements already made stay, and CurrentLine remains on this line.
        if (answer == "X") return Continuation::HelpEntry;
        if (answer != "Y") continue;
      }
      // One character replaces one, so the length and the later positions hold: in "ABA", with A
      // to become B, position 1 is changed, the search from 2 finds 3, and from 4 it gives 0.
      LineToChange(editor, editor.CurrentLine)[position - 1] = CharOf(newCode);
      if (!askEachChange) ShowNumberedLine(editor);
    }
  }
  return Continuation::HelpEntry;
}

}  // namespace qp
