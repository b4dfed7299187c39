/*
 * Reads one line from the keyboard with editing and echo, and turns it into a text, a number or a
 * field. A TypedLine serves a single line: keys change the line and the editing position, then the
 * changed part is drawn again from its starting cell. ReadNumber and ReadField repeat the prompt
 * until the answer can be used, while a break key leaves them all by exception.
 */
#include "console/line_input.hpp"

#include <algorithm>
#include <optional>

#include "base/failure.hpp"
#include "console/numbers.hpp"
#include "console/printing.hpp"

namespace qp {
namespace {

// The line being typed and its echo. Every character takes one cell from where the typing
// began, so an index of the line maps straight to a cell even after the screen scrolled.
class TypedLine {
 public:
  // The typing starts where the cursor stands now, so the prompt must be printed before
  // construction. Absolute reads screen_, which therefore has to stay declared ahead of start_.
  explicit TypedLine(Console& console)
      : console_(console), screen_(console.screen), start_(Absolute()) {}

  Text Read();

 private:
  // Counts cells from the top of everything scrolled so far. With 80 columns, 3 scrolls, row 5 and
  // column 11 give (3 + 5 - 1) * 80 + 10 = 570; after one more scroll MoveTo turns 570 into row 4,
  // column 11.
  long Absolute() const {
    return (screen_.ScrollCount() + screen_.CursorRow() - 1) * Screen::Columns +
           screen_.CursorColumn() - 1;
  }
  void MoveTo(std::size_t index) {
    const long cell = start_ + static_cast<long>(index);
    screen_.MoveCursor(static_cast<int>(cell / Screen::Columns - screen_.ScrollCount() + 1),
                       static_cast<int>(cell % Screen::Columns + 1));
  }
  // Writes the line from `from` on, blanks `erased` cells behind its end, and puts the
  // cursor back at the editing position.
  void Show(std::size_t from, std::size_t erased = 0);
  void Type(const Text& characters);
  void Erase(std::size_t from, std::size_t count);
  void Extended(std::uint8_t scanCode);
  void TabKey();

  Console& console_;
  Screen& screen_;
  long start_;               // absolute cell of the first typed character
  Text line_;                // the line so far, at most MaxLineInput characters
  std::size_t pos_ = 0;      // editing position, 0 to line_.size()
  bool insertMode_ = false;  // Ins switches; overwrite at the start
};

void TypedLine::Show(std::size_t from, std::size_t erased) {
  MoveTo(from);
  for (std::size_t k = from; k < line_.size(); ++k)
    screen_.PutGlyph(CodeOf(line_[k]));
  // The line is already shortened here, so the leftover cells begin right behind its new end.
  // Those outside the text area, such as rows scrolled away, are skipped.
  for (std::size_t k = 0; k < erased; ++k) {
    const long cell = start_ + static_cast<long>(line_.size() + k);
    const long row = cell / Screen::Columns - screen_.ScrollCount() + 1;
    if (row >= 1 && row <= Screen::TextAreaRows)
      screen_.SetCell(static_cast<int>(row), static_cast<int>(cell % Screen::Columns + 1), ' ');
  }
  MoveTo(pos_);
}

void TypedLine::Type(const Text& characters) {
  // The length the line would have: overwriting 4 characters at position 3 of a 5-character line
  // gives max(5, 7) = 7. Input that does not fit is refused whole.
  const std::size_t grown = insertMode_ ? line_.size() + characters.size()
                                        : std::max(line_.size(), pos_ + characters.size());
  if (grown > MaxLineInput) {
    screen_.Beep();
    return;
  }
  // Overwriting replaces no more than what remains behind the position, so at the end of the line
  // it appends.
  if (insertMode_)
    line_.insert(pos_, characters);
  else
    line_.replace(pos_, std::min(characters.size(), line_.size() - pos_), characters);
  const std::size_t from = pos_;
  pos_ += characters.size();
  Show(from);
}

// The count must not reach past the end of the line, because Show blanks exactly that many cells.
void TypedLine::Erase(std::size_t from, std::size_t count) {
  if (count == 0) return;
  line_.erase(from, count);
  pos_ = from;
  Show(from, count);
}

// Fills with blanks up to the next column that is a multiple of the tab width, at least one: for a
// width of 8, column 5 takes 3 blanks and column 8 takes 8.
void TypedLine::TabKey() {
  const int column = screen_.CursorColumn();
  const int blanks = (column / Screen::TabWidth + 1) * Screen::TabWidth - column;
  const std::size_t grown =
      insertMode_ ? line_.size() + blanks : std::max(line_.size(), pos_ + blanks);
  // Stricter than Type by one: a tab may bring the line to 254 characters, but not to 255.
  if (grown >= MaxLineInput) {
    screen_.Beep();
    return;
  }
  Type(Text(blanks, ' '));
}

void TypedLine::Extended(std::uint8_t scanCode) {
  switch (scanCode) {
    case scan::Left:
      if (pos_ > 0) --pos_;
      break;
    case scan::Right:
      if (pos_ < line_.size()) ++pos_;
      break;
    case scan::End:
      pos_ = line_.size();
      break;
    case scan::Ins:
      insertMode_ = !insertMode_;
      screen_.SetShape(insertMode_ ? CursorShape::Insert : CursorShape::Overwrite);
      break;
    case scan::Del:
      if (pos_ < line_.size()) Erase(pos_, 1);
      break;
    case scan::CtrlEnd:
      Erase(pos_, line_.size() - pos_);
      break;
    default:
      screen_.TwoToneBeep();
  }
  // The arrow keys and End change only pos_; this brings the cursor after it.
  MoveTo(pos_);
}

Text TypedLine::Read() {
  for (;;) {
    const Key key = ReadKey(console_);
    if (IsExtended(key)) {
      Extended(ScanCodeOf(key));
      continue;
    }
    // ReadKey returns no empty key, so the first character exists.
    switch (key[0]) {
      case code::Enter:
        // The cursor goes behind the whole text first, so that the line end does not fall in the
        // middle of a line that spans several rows.
        pos_ = line_.size();
        MoveTo(pos_);
        screen_.SetShape(CursorShape::Overwrite);
        screen_.LineEnd();
        return line_;
      // The screen is left as after Enter, but the typed text is dropped with the exception.
      case code::Break:
        pos_ = line_.size();
        MoveTo(pos_);
        screen_.SetShape(CursorShape::Overwrite);
        screen_.LineEnd();
        PrintText(screen_, BreakMessage);
        throw BreakKey{};
      case code::Backspace:
        if (pos_ > 0) Erase(pos_ - 1, 1);
        break;
      case code::Delete:
        if (pos_ < line_.size()) Erase(pos_, 1);
        break;
      case code::Esc: {
        // The old length is needed after the clearing, to blank the echo.
        const std::size_t length = line_.size();
        line_.clear();
        pos_ = 0;
        Show(0, length);
        break;
      }
      case code::Tab:
        TabKey();
        break;
      default:
        Type(key.substr(0, 1));
    }
  }
}

void EchoPrompt(Console& console, std::string_view prompt) {
  for (char c : prompt)
    console.screen.Put(CodeOf(c));
}

// The prompt, the mark of a question, and the line typed as the answer.
Text ReadAnswer(Console& console, std::string_view prompt) {
  EchoPrompt(console, prompt);
  EchoPrompt(console, AskMark);
  return TypedLine(console).Read();
}

void Redo(Console& console, std::string_view message) {
  PrintText(console.screen, message, PrintEnding::EndLine);
}

// The field of an answer, or nothing when something else follows it.
std::optional<Text> AnswerField(std::string_view answer) {
  // An empty or blank answer is a valid empty field, distinct from nothing, which makes ReadField
  // ask again.
  const std::size_t first = answer.find_first_not_of(" \t\n");
  if (first == std::string_view::npos) return Text{};
  answer.remove_prefix(first);
  // Quotes keep commas and outer blanks: "a, b" in quotes gives a, b, whereas a bare a,b is
  // refused. A missing closing quote takes the rest of the line.
  if (answer.front() == '"') {
    const std::size_t close = answer.find('"', 1);
    if (close == std::string_view::npos) return Text(answer.substr(1));
    if (!OnlyBlanks(answer.substr(close + 1))) return std::nullopt;
    return Text(answer.substr(1, close - 1));
  }
  if (answer.find(',') != std::string_view::npos) return std::nullopt;
  const std::size_t last = answer.find_last_not_of(' ');
  return Text(answer.substr(0, last + 1));
}

}  // namespace

Text ReadLine(Console& console, std::string_view prompt) {
  EchoPrompt(console, prompt);
  return TypedLine(console).Read();
}

std::int16_t ReadNumber(Console& console, std::string_view prompt) {
  for (;;) {
    const Text answer = ReadAnswer(console, prompt);
    const NumberScan number = ScanNumber(answer);
    // Anything but blanks behind the number rejects the whole answer.
    if (!OnlyBlanks(std::string_view(answer).substr(number.end))) {
      Redo(console, RedoMessage);
      continue;
    }
    // A value that cannot be rounded into the integer range is reported and asked for again, so
    // this Failure does not reach the caller.
    try {
      return RoundToInteger(number.value);
    } catch (const Failure&) {
      Redo(console, OverflowMessage);
      Redo(console, RedoMessage);
    }
  }
}

Text ReadField(Console& console, std::string_view prompt) {
  for (;;) {
    if (auto field = AnswerField(ReadAnswer(console, prompt))) return *field;
    Redo(console, RedoMessage);
  }
}

}  // namespace qp
