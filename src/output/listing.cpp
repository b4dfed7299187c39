/*
 * Prints a chosen range of lines as a listing, with or without their numbers. PrintCommand settles
 * numbering first, then the lowest line, then the highest, which depends on the lowest. The
 * listing is then built whole as one text and handed to the editor's printer in a single call.
 * Answers outside the text are adjusted instead of being asked for again.
 */
#include "output/listing.hpp"

#include <optional>
#include <string_view>

#include "console/line_input.hpp"
#include "console/printing.hpp"
#include "core/errors.hpp"
#include "core/frame.hpp"
#include "services/clock.hpp"
#include "services/printer_channel.hpp"

namespace qp {
namespace {

constexpr std::string_view ReadyMessage = "Ready printer...";
constexpr std::string_view NumbersQuestion = "X=eXit.  PRINT index line numbers (Y/N)?";
constexpr std::string_view LowestQuestion = "Enter LOWEST  line # to print ( 1 to";
constexpr std::string_view HighestQuestion = "Enter HIGHEST line # to print (";
constexpr std::string_view RangeTo = "to";
constexpr std::string_view QuestionEnd = ")";
constexpr std::string_view PrintingMessage = "Printing index lines";
constexpr std::string_view PrintingEnd = "...";
constexpr std::string_view IndexPicture = "<###>  ";
constexpr std::string_view IndexBlanks = "       ";  // as wide as IndexPicture
constexpr int TimeColumn = 40;
constexpr int TrailingEmptyLines = 6;

struct LineRange {
  LineNumber lowest;   // 1 to highest
  LineNumber highest;  // lowest to LineCount
};

// Asks until the answer is Y, N or X: whether the lines are numbered, none for X.
std::optional<bool> AskNumbering(Editor& editor) {
  // Any answer other than X, Y or N brings back both the ready message and the question.
  for (;;) {
    ShowMessage(editor, {ReadyMessage});
    const Key answer = AskQuestion(editor, {NumbersQuestion});
    if (answer == "X") return std::nullopt;
    if (answer == "Y" || answer == "N") return answer == "Y";
  }
}

// With 20 lines in the text, an answer of 0 gives 1 and an answer of 50 gives 20.
LineNumber AskLowest(Editor& editor) {
  LineNumber lowest = AskNumber(editor, {LowestQuestion, long{editor.LineCount}, QuestionEnd});
  if (lowest < 1) lowest = 1;
  if (lowest > editor.LineCount) lowest = editor.LineCount;
  return lowest;
}

// An answer below 1 means the last line, and one below the lowest line gives a range of that
// single line. With 20 lines and a lowest of 5, 0 gives 20, 3 gives 5 and 99 gives 20. The
// comparison with lowest comes last, so it judges an answer already bounded by the text.
LineNumber AskHighest(Editor& editor, LineNumber lowest) {
  LineNumber highest = AskNumber(
      editor, {HighestQuestion, long{lowest}, RangeTo, long{editor.LineCount}, QuestionEnd});
  if (highest > editor.LineCount) highest = editor.LineCount;
  if (highest < 1) highest = editor.LineCount;
  if (lowest > highest) highest = lowest;
  return highest;
}

void ShowRange(Editor& editor, LineRange range) {
  ShowMessage(editor,
              {PrintingMessage, long{range.lowest}, RangeTo, long{range.highest}, PrintingEnd});
}

// The leading blanks set the file specification above the text of the lines, not above their
// numbers. The clock is read here, once the questions are answered, and an empty line parts the
// header from the listing.
void PrintHeader(PrinterOutput& printer, const Editor& editor) {
  PrintText(printer, IndexBlanks);
  PrintText(printer, editor.FileSpec);
  TabTo(printer, TimeColumn);
  PrintText(printer, TimeOfDay(editor.clock()), PrintEnding::EndLine);
  PrintText(printer, "", PrintEnding::EndLine);
}

void PrintIndexLine(PrinterOutput& printer, const Editor& editor, LineNumber line, bool numbered) {
  if (numbered)
    PrintFormatted(printer, IndexPicture, {double(line)});
  else
    PrintText(printer, IndexBlanks);
  PrintText(printer, editor.TextBuffer[line], PrintEnding::EndLine);
}

// Each line numbered through IndexPicture, or behind seven blanks.
Text PrintListing(Editor& editor, LineRange range, bool numbered) {
  PrinterOutput printer;
  PrintHeader(printer, editor);
  for (LineNumber line = range.lowest; line <= range.highest; ++line) {
    MarkProgress(editor.console);
    PrintIndexLine(printer, editor, line, numbered);
  }
  // The last text line has already been ended, so each turn adds one wholly empty line.
  for (int n = 0; n < TrailingEmptyLines; ++n)
    printer.LineEnd();
  return printer.Bytes();
}

}  // namespace

Continuation PrintCommand(Editor& editor) {
  const std::optional<bool> numbered = AskNumbering(editor);
  // This tests whether there is an answer, not what it is: X leaves the optional empty, while N
  // holds false and goes on to print.
  if (!numbered) return Continuation::PromptEntry;
  // The lowest line is settled before the range is made, because the next question both shows it
  // and is bounded by it.
  const LineNumber lowest = AskLowest(editor);
  const LineRange range{lowest, AskHighest(editor, lowest)};
  ShowRange(editor, range);
  const Text listing = PrintListing(editor, range, *numbered);
  // The printer is called only once the listing is complete, so a failure while building it sends
  // nothing.
  At(ErrorLocation::PrintListing, [&] { editor.printer(listing); });
  return Continuation::PromptEntry;
}

}  // namespace qp
