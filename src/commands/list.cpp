#include <algorithm>
#include <cstdint>
#include <string_view>

#include "commands/line_commands.hpp"
#include "console/printing.hpp"
#include "core/frame.hpp"

namespace qp {
namespace {

constexpr std::string_view ListHeader =
    "LIST: Arrw keys  /=Commnds  X=eXit  ?=Help  <Home>=CLS  <PgUp>  <PgDn>";
constexpr std::string_view ListHelpTitle = "    LIST Subcommands:";
constexpr int ListHelpLeaveColumn = 39;
constexpr std::string_view ListHelpLeave = "/=Commands                 X=eXit";
constexpr std::string_view ListHelpBackward =
    "<Up Arrow>=Scroll backward    <Left Arrow>=First line   ?=Help       <PgUp>";
constexpr std::string_view ListHelpForward =
    "<Down Arrow>=Scroll forward   <Right Arrow>=Last line   <Home>=CLS   <PgDn>";

constexpr int PageLines = 20;  // lines shown by PgDn and PgUp, fewer at the ends
constexpr std::string_view HelpKey = "?";
constexpr std::string_view ExitKey = "X";  // "x" too: the key is folded before comparing
constexpr std::string_view CommandsKey = "/";

void ShowHeader(Editor& editor) {
  ShowMessage(editor, {ListHeader});
  ShowCurrentLine(editor);
}

void ShowLine(Editor& editor, int line) {
  editor.CurrentLine = static_cast<LineNumber>(line);
  ShowCurrentLine(editor);
}

// Down arrow: the next line; after the last line the help, then line 1.
void StepForward(Editor& editor) {
  if (editor.CurrentLine < editor.LineCount) {
    ShowLine(editor, editor.CurrentLine + 1);
  } else {
    ListHelp(editor);
    ShowLine(editor, 1);
  }
}

// Up arrow: the previous line; before line 1 the help, then the last line.
void StepBackward(Editor& editor) {
  if (editor.CurrentLine > 1) {
    ShowLine(editor, editor.CurrentLine - 1);
  } else {
    ListHelp(editor);
    ShowLine(editor, editor.LineCount);
  }
}

// The lines below the current one, ending on the last one shown. On the last line there is
// no page below, and the key does nothing.
void PageForward(Editor& editor) {
  const int first = editor.CurrentLine + 1;
  const int last = std::min(editor.CurrentLine + PageLines, int(editor.LineCount));
  for (int line = first; line <= last; ++line)
    ShowLine(editor, line);
}

// The lines above the current one, nearest first, ending on the last one shown. On line 1
// there is no page above, and the key does nothing.
void PageBackward(Editor& editor) {
  const int first = editor.CurrentLine - 1;
  const int last = std::max(editor.CurrentLine - PageLines, 1);
  for (int line = first; line >= last; --line)
    ShowLine(editor, line);
}

// The keys without a character code; every other key is ignored.
void ActOnExtendedKey(Editor& editor, std::uint8_t scanCode) {
  switch (scanCode) {
    case scan::Home:
      editor.console.screen.Clear();
      ShowHeader(editor);
      break;
    case scan::Down:
      StepForward(editor);
      break;
    case scan::Up:
      StepBackward(editor);
      break;
    case scan::Left:
      ShowLine(editor, 1);
      break;
    case scan::Right:
      ShowLine(editor, editor.LineCount);
      break;
    case scan::PgDn:
      PageForward(editor);
      break;
    case scan::PgUp:
      PageBackward(editor);
      break;
    default:
      break;
  }
}

}  // namespace

void ListHelp(Editor& editor) {
  Screen& screen = editor.console.screen;
  PrintText(screen, RuleLine, PrintEnding::EndLine);
  PrintText(screen, ListHelpTitle);
  TabTo(screen, ListHelpLeaveColumn);
  PrintText(screen, ListHelpLeave, PrintEnding::EndLine);
  PrintText(screen, ListHelpBackward, PrintEnding::EndLine);
  PrintText(screen, ListHelpForward, PrintEnding::EndLine);
  PrintText(screen, RuleLine, PrintEnding::EndLine);
}

Continuation ListCommand(Editor& editor) {
  ShowHeader(editor);
  for (;;) {
    const Key key = WaitForKey(editor);
    if (key == HelpKey) {
      ListHelp(editor);
      ShowCurrentLine(editor);
    } else if (FoldKey(key) == ExitKey || key == CommandsKey) {
      ReadKeyNow(editor);  // a key typed ahead would otherwise start the next command
      return key == CommandsKey ? Continuation::PromptEntry : Continuation::HelpEntry;
    } else {
      ActOnExtendedKey(editor, ScanCodeOf(key));
    }
  }
}

}  // namespace qp
