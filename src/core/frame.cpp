#include "core/frame.hpp"

#include "console/line_input.hpp"
#include "console/print.hpp"

namespace qp {
namespace {

const Text WaitMarker = "      \xDD";  // the marker in the seventh column, under the bars
constexpr int WaitMarkerLength = 7;
const Text AskArrow = " --> ";

}  // namespace

Key FoldKey(Key key) {
  if (!key.empty() && key[0] >= 'a' && key[0] <= 'z')
    return Key(1, static_cast<char>(key[0] - ('a' - 'A')));
  return key;
}

void WaitForKey(Editor& editor) {
  Screen& screen = editor.screen();
  for (;;) {
    editor.LastKey = PollKey(editor.console);
    if (!editor.LastKey.empty()) return;
    PrintText(screen, WaitMarker);
    AwaitKey(editor.console, MarkerBeat);
    for (int i = 0; i < WaitMarkerLength; ++i)
      PrintText(screen, EraseBack);
    AwaitKey(editor.console, MarkerBeat);
  }
}

void ReadKeyNow(Editor& editor) {
  editor.LastKey = PollKey(editor.console);
}

void AskKey(Editor& editor) {
  PrintText(editor.screen(), AskArrow);
  editor.LastKey = FoldKey(ReadKey(editor.console));
  PrintText(editor.screen(), editor.LastKey, PrintEnding::EndLine);
}

void AskQuestion(Editor& editor, std::string_view question) {
  PrintText(editor.screen(), PromptPrefix);
  PrintText(editor.screen(), question);
  AskKey(editor);
}

Text AskLine(Editor& editor, std::string_view prompt) {
  PrintText(editor.screen(), PromptPrefix);
  return ReadLine(editor.console, prompt);
}

void ShowNumberedLine(Editor& editor) {
  PrintFormatted(editor.screen(), NumberPicture, {double(editor.CurrentLine)});
  PrintText(editor.screen(), editor.TextBuffer[editor.CurrentLine], PrintEnding::EndLine);
}

void ShowCurrentLine(Editor& editor) {
  const Text& text = editor.TextBuffer[editor.CurrentLine];
  PrintFormatted(editor.screen(), LinePicture,
                 {double(editor.CurrentLine), text.substr(0, PieceLength)}, PrintEnding::EndLine);
  for (std::size_t from = PieceLength; from < text.size(); from += PieceLength)
    PrintFormatted(editor.screen(), ContinuationPicture, {text.substr(from, PieceLength)},
                   PrintEnding::EndLine);
}

void ShowMessage(Editor& editor, std::string_view message) {
  PrintText(editor.screen(), PromptPrefix);
  PrintText(editor.screen(), message, PrintEnding::EndLine);
}

}  // namespace qp
