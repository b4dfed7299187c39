#include "lineedit/key_loop.hpp"

#include <array>
#include <charconv>
#include <string_view>

#include "base/failure.hpp"
#include "console/printing.hpp"
#include "core/errors.hpp"
#include "core/frame.hpp"

namespace qp {
namespace {

constexpr char SubcommandMarker = '_';
constexpr char ChangeMarker = '\xDF';  // upper half block
constexpr char InsertMarker = '\xDC';  // lower half block
constexpr std::string_view DeleteMark = "\xDB";
constexpr std::size_t MaxCountDigits = 3;

using Subcommand = EditStep (*)(Editor&, IntralineEdit&);

std::string_view OldLine(const Editor& editor) {
  return editor.TextBuffer[editor.CurrentLine];
}

// The old characters from the cursor to the end of the line.
std::string_view Rest(const Editor& editor, const IntralineEdit& edit) {
  return OldLine(editor).substr(edit.EditPosition - 1);
}

// Adds a piece to the new text and echoes it as one item, so that the FitRule places it.
void Append(Editor& editor, IntralineEdit& edit, std::string_view piece) {
  At(ErrorLocation::EditJoin, [&] {
    if (edit.EditedText.size() + piece.size() > MaxTextLength) Fail(ErrorCode::IllegalArgument);
  });
  edit.EditedText += piece;
  PrintText(editor.console.screen, piece);
}

char MarkerOf(EditMode mode) {
  switch (mode) {
    case EditMode::Changing:
      return ChangeMarker;
    case EditMode::Inserting:
      return InsertMarker;
    default:
      return SubcommandMarker;
  }
}

// Waits for a key, flickering the state's marker at the cursor; the search character is
// awaited without one.
Key EditMarker(Editor& editor, const IntralineEdit& edit) {
  if (edit.Mode == EditMode::AwaitingSearchCharacter) return ReadKey(editor.console);
  return FlickerUntilKey(editor, Text(1, MarkerOf(edit.Mode)));
}

void ClearCount(Editor& editor) {
  editor.CountDigits.clear();
  editor.RepeatCount = 0;
}

// Bounds the pending count to the characters from the cursor to the end of the old line;
// no count, or 0, means 1. Gives the bounded count.
int ClampCount(Editor& editor, const IntralineEdit& edit) {
  const int room = edit.OldLength - edit.EditPosition + 1;
  if (editor.RepeatCount > room) editor.RepeatCount = room;
  if (editor.RepeatCount < 1) editor.RepeatCount = 1;
  return editor.RepeatCount;
}

// The common end of copy, change, delete and Esc: past the end of the old line the edit is
// over.
EditStep ContinueEdit(Editor& editor, const IntralineEdit& edit) {
  ClearCount(editor);
  return edit.EditPosition > edit.OldLength ? EditStep::SaveLine : EditStep::NextSubcommand;
}

void CountDigit(Editor& editor, char digit) {
  if (editor.CountDigits.size() >= MaxCountDigits) return;
  editor.CountDigits += digit;
  const std::string_view digits = editor.CountDigits;
  std::from_chars(digits.data(), digits.data() + digits.size(), editor.RepeatCount);
}

EditStep Copy(Editor& editor, IntralineEdit& edit) {
  const int n = ClampCount(editor, edit);
  Append(editor, edit, Rest(editor, edit).substr(0, n));
  edit.EditPosition += n;
  return ContinueEdit(editor, edit);
}

// Takes the last character off the new text and moves the cursor back in the old line; the
// two need not pair up once something was inserted or deleted.
EditStep BackStep(Editor& editor, IntralineEdit& edit) {
  for (int step = ClampCount(editor, edit); step > 0; --step) {
    if (!edit.EditedText.empty()) edit.EditedText.pop_back();
    if (edit.EditPosition > 1) {
      --edit.EditPosition;
      EraseLastCell(editor.console.screen);
    }
  }
  ClearCount(editor);
  return EditStep::NextSubcommand;
}

EditStep Change(Editor& editor, IntralineEdit& edit) {
  const int n = ClampCount(editor, edit);
  edit.Mode = EditMode::Changing;
  for (int k = 0; k < n; ++k) {
    Append(editor, edit, EditMarker(editor, edit));
    ++edit.EditPosition;
  }
  return ContinueEdit(editor, edit);
}

EditStep Delete(Editor& editor, IntralineEdit& edit) {
  const int n = ClampCount(editor, edit);
  for (int k = 0; k < n; ++k)
    PrintText(editor.console.screen, DeleteMark);
  edit.EditPosition += n;
  return ContinueEdit(editor, edit);
}

// Enter: the rest of the old line is copied, however long the line, and the line is stored.
EditStep FinishByEnter(Editor& editor, IntralineEdit& edit) {
  ClampCount(editor, edit);
  if (edit.EditPosition <= edit.OldLength) {
    Append(editor, edit, Rest(editor, edit));
    edit.EditPosition = edit.OldLength + 1;
    ClearCount(editor);
  }
  return EditStep::SaveLine;
}

// Insert mode, left by Esc or Enter. Its Backspace works on the new text alone.
EditStep InsertMode(Editor& editor, IntralineEdit& edit) {
  edit.Mode = EditMode::Inserting;
  for (;;) {
    const Key key = EditMarker(editor, edit);
    switch (key[0]) {
      case code::Esc:
        return ContinueEdit(editor, edit);
      case code::Enter:
        return FinishByEnter(editor, edit);
      case code::Backspace:
        if (edit.EditedText.empty()) break;
        edit.EditedText.pop_back();
        EraseLastCell(editor.console.screen);
        break;
      default:
        Append(editor, edit, key);
    }
  }
}

// X: new text goes after the whole old line.
EditStep ListAndInsert(Editor& editor, IntralineEdit& edit) {
  Append(editor, edit, Rest(editor, edit));
  edit.EditPosition = edit.OldLength + 1;
  ClearCount(editor);
  return InsertMode(editor, edit);
}

// H: the rest of the old line is dropped unseen; new text takes its place.
EditStep HackAndInsert(Editor& editor, IntralineEdit& edit) {
  edit.EditPosition = edit.OldLength + 1;
  return InsertMode(editor, edit);
}

// S c: copies up to the n-th c after the cursor and stops on it; without one, copies the rest
// and stores the line.
EditStep Search(Editor& editor, IntralineEdit& edit) {
  edit.Mode = EditMode::AwaitingSearchCharacter;
  const Key wanted = EditMarker(editor, edit);
  const std::string_view old = OldLine(editor);
  std::size_t from = edit.EditPosition;  // the first search skips the character under the cursor
  std::size_t found = std::string_view::npos;
  for (int k = ClampCount(editor, edit); k > 0 && from != std::string_view::npos; --k) {
    found = old.find(wanted, from);
    from = found == std::string_view::npos ? found : found + 1;
  }
  ClearCount(editor);
  if (found == std::string_view::npos) {
    Append(editor, edit, Rest(editor, edit));
    return EditStep::SaveLine;
  }
  Append(editor, edit, old.substr(edit.EditPosition - 1, found + 1 - edit.EditPosition));
  edit.EditPosition = static_cast<int>(found) + 1;
  return EditStep::NextSubcommand;
}

EditStep Quit(Editor&, IntralineEdit&) {
  return EditStep::Quit;
}

EditStep HelpAndStartAgain(Editor&, IntralineEdit&) {
  return EditStep::StartAgain;
}

struct Letter {
  std::string_view key;
  Subcommand run;
};

// The subcommands named by a whole key, in the order they are tried.
constexpr std::array<Letter, 9> Letters = {{
    {" ", Copy},
    {"I", InsertMode},
    {"C", Change},
    {"D", Delete},
    {"X", ListAndInsert},
    {"H", HackAndInsert},
    {"S", Search},
    {"Q", Quit},
    {"?", HelpAndStartAgain},
}};

EditStep CarryOut(Editor& editor, IntralineEdit& edit, const Key& key) {
  if (key[0] == code::Backspace && edit.EditPosition > 1) return BackStep(editor, edit);
  if (key[0] == code::Enter) return FinishByEnter(editor, edit);
  for (const Letter& letter : Letters)
    if (key == letter.key) return letter.run(editor, edit);
  if (key[0] >= '0' && key[0] <= '9') CountDigit(editor, key[0]);
  return EditStep::NextSubcommand;  // every other key is ignored
}

}  // namespace

EditStep RunKeyLoop(Editor& editor, IntralineEdit& edit) {
  for (;;) {
    edit.Mode = EditMode::AwaitingSubcommand;
    const EditStep step = CarryOut(editor, edit, FoldKey(EditMarker(editor, edit)));
    if (step != EditStep::NextSubcommand) return step;
  }
}

}  // namespace qp
