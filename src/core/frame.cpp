#include "core/frame.hpp"

#include <algorithm>

#include "console/line_input.hpp"
#include "console/printing.hpp"

namespace qp {
namespace {

const Text WaitMarker = "      \xDD";  // the marker in the seventh column, under the bars
const Text AskArrow = " --> ";

// PromptPrefix and the items, each printed on its own.
void PrintPrefixed(Editor& editor, PromptItems items) {
  Screen& screen = editor.console.screen;
  PrintText(screen, PromptPrefix);
  for (const PromptItem& item : items) {
    if (const auto* text = std::get_if<std::string_view>(&item))
      PrintText(screen, *text);
    else if (const auto* number = std::get_if<long>(&item))
      PrintNumber(screen, *number);
    else
      TabTo(screen, std::get<Column>(item).number);
  }
}

}  // namespace

// Looks at the first character alone: "q" gives "Q", while an empty key, as PollKey gives when
// nothing waits, comes back unchanged.
Key FoldKey(Key key) {
  if (!key.empty() && key[0] >= 'a' && key[0] <= 'z')
    return Key(1, static_cast<char>(key[0] - ('a' - 'A')));
  return key;
}

Key FlickerUntilKey(Editor& editor, std::string_view marker) {
  Screen& screen = editor.console.screen;
  for (;;) {
    if (Key key = PollKey(editor.console); !key.empty()) return key;
    PrintText(screen, marker);
    AwaitKey(editor.console, MarkerBeat);
    for (std::size_t cell = 0; cell < marker.size(); ++cell)
      EraseLastCell(screen);
    AwaitKey(editor.console, MarkerBeat);
  }
}

// Written straight through the screen: under the FitRule the three codes of EraseBack would
// first end the row in column 79 or 80, blanking the wrong cell and leaving the cursor one
// cell off.
void EraseLastCell(Screen& screen) {
  for (char c : EraseBack)
    screen.Put(CodeOf(c));
}

Key WaitForKey(Editor& editor) {
  return editor.LastKey = FlickerUntilKey(editor, WaitMarker);
}

// Does not wait, so LastKey becomes empty when no key is there.
Key ReadKeyNow(Editor& editor) {
  return editor.LastKey = PollKey(editor.console);
}

Key AskKey(Editor& editor) {
  PrintText(editor.console.screen, AskArrow);
  editor.LastKey = FoldKey(ReadKey(editor.console));
  PrintText(editor.console.screen, editor.LastKey, PrintEnding::EndLine);
  return editor.LastKey;
}

void ShowMessage(Editor& editor, PromptItems items) {
  PrintPrefixed(editor, items);
  editor.console.screen.LineEnd();
}

Key AskQuestion(Editor& editor, PromptItems question) {
  PrintPrefixed(editor, question);
  return AskKey(editor);
}

Text AskLine(Editor& editor, PromptItems items) {
  PrintPrefixed(editor, items);
  return ReadLine(editor.console, "");
}

std::int16_t AskNumber(Editor& editor, PromptItems items) {
  PrintPrefixed(editor, items);
  return ReadNumber(editor.console, "");
}

Text AskField(Editor& editor, PromptItems items) {
  PrintPrefixed(editor, items);
  return ReadField(editor.console, "");
}

void ShowNumberedLine(Editor& editor) {
  PrintFormatted(editor.console.screen, NumberPicture, {double(editor.CurrentLine)});
  PrintText(editor.console.screen, editor.TextBuffer[editor.CurrentLine], PrintEnding::EndLine);
}

void LineShows::Add(std::size_t madeLength, std::size_t restFrom) {
  Screen& screen = editor_.console.screen;
  if (waiting_ == 0) screen.Defer(*this);
  const Show show{madeLength, restFrom};
  latest_[Slot(waiting_)] = show;
  ++waiting_;
  waitingRows_ += RowsOf(show);
}

// The rows a show passes from the first column: NumberPicture, the text on the same row where
// the FitRule lets it stay or else from the next one, and the line end.
long LineShows::RowsOf(const Show& show) const {
  const std::size_t length = show.madeLength + rest_.Length() - show.restFrom;
  const std::size_t prefix = NumberPicture.size();
  const bool ownRows = length > ChannelWidth - prefix;
  const std::size_t end = (ownRows ? 0 : prefix) + length;
  return (ownRows ? 1 : 0) + static_cast<long>(end / ChannelWidth) + 1;
}

// The shows drawn are the latest ones whose rows reach into the text area once all have
// passed; the earlier ones only move the cursor down, scrolling as they would.
void LineShows::Draw(Screen& screen) {
  const long scrolled = std::max(0L, screen.CursorRow() + waitingRows_ - Screen::TextAreaRows);
  long shown = 0;      // the shows drawn, the latest ones
  long shownRows = 0;  // the rows they pass
  while (shown < waiting_) {
    const Show& show = latest_[Slot(waiting_ - 1 - shown)];
    // Its last row, counted from the first row of the text area before the shows.
    const long lastRow = screen.CursorRow() + waitingRows_ - shownRows - 1;
    if (lastRow <= scrolled) break;
    shownRows += RowsOf(show);
    ++shown;
  }
  screen.LineEnds(waitingRows_ - shownRows);
  for (long n = waiting_ - shown; n < waiting_; ++n) {
    const Show& show = latest_[Slot(n)];
    PrintFormatted(screen, NumberPicture, {double(editor_.CurrentLine)});
    PrintPlainText(screen, {made_.Slice(0, show.madeLength), rest_.Slice(show.restFrom)},
                   PrintEnding::EndLine);
  }
  waiting_ = 0;
  waitingRows_ = 0;
}

void ShowCurrentLine(Editor& editor) {
  const std::string_view text = editor.TextBuffer[editor.CurrentLine];
  PrintFormatted(editor.console.screen, LinePicture,
                 {double(editor.CurrentLine), text.substr(0, PieceLength)}, PrintEnding::EndLine);
  for (std::size_t from = PieceLength; from < text.size(); from += PieceLength)
    PrintFormatted(editor.console.screen, ContinuationPicture, {text.substr(from, PieceLength)},
                   PrintEnding::EndLine);
}

}  // namespace qp
