#include "console/printing.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "base/failure.hpp"

namespace qp {
namespace {

void End(OutputChannel& out, PrintEnding ending) {
  if (ending == PrintEnding::EndLine) out.LineEnd();
}

// An item longer than the room left on a started line begins on the next line.
void FitRule(OutputChannel& out, std::size_t length) {
  // With 5 places left, 5 characters stay and 6 move down. At column 0 nothing moves, as a new
  // line would give no more room and leave an empty one behind.
  const int column = out.ColumnIndex();
  if (column != 0 && length > static_cast<std::size_t>(ChannelWidth - column)) out.LineEnd();
}

enum class FieldKind { Literal, Numeric, TextField, FirstCharacter };

// A run of literals of a picture, or one of its fields, and its width in the picture.
struct PictureItem {
  FieldKind kind;
  std::size_t width;
};

// A row's worth of blanks.
constexpr std::string_view RowOfBlanks =
    "                                                                                ";
static_assert(RowOfBlanks.size() == ChannelWidth);

// The characters of a picture's fields: a numeric field is a run of digit marks, a text field
// blanks between two edges.
constexpr char DigitMark = '#';
constexpr char FirstCharacterMark = '!';
constexpr char TextFieldEdge = '\\';
constexpr char FieldStarts[] = {DigitMark, FirstCharacterMark, TextFieldEdge};

// The field that begins at `at`; a literal of width 1 where none does.
PictureItem FieldAt(std::string_view picture, std::size_t at) {
  if (picture[at] == DigitMark) {
    std::size_t end = at;
    while (end < picture.size() && picture[end] == DigitMark)
      ++end;
    return {FieldKind::Numeric, end - at};
  }
  if (picture[at] == FirstCharacterMark) return {FieldKind::FirstCharacter, 1};
  if (picture[at] == TextFieldEdge) {
    const std::size_t close = picture.find(TextFieldEdge, at + 1);
    if (close != std::string_view::npos && OnlyBlanks(picture.substr(at + 1, close - at - 1)))
      return {FieldKind::TextField, close + 1 - at};
  }
  return {FieldKind::Literal, 1};
}

// The item that begins at `at`: a field, or the literals up to the next character that may
// begin one, or the end; where that character begins none, the literals go on after it.
PictureItem ItemAt(std::string_view picture, std::size_t at) {
  const PictureItem field = FieldAt(picture, at);
  if (field.kind != FieldKind::Literal) return field;
  const std::size_t end = std::min(
      picture.find_first_of({FieldStarts, std::size(FieldStarts)}, at + 1), picture.size());
  return {FieldKind::Literal, end - at};
}

// What a picture writes, gathered into few pieces: the channel takes each piece through its
// rules as it would take the parts one after the other, and a line of a list is then one
// piece, not one for each run of literals, of blanks and each field.
class Gathered {
 public:
  explicit Gathered(OutputChannel& out) : out_(out) {}
  void Add(std::string_view text) {
    while (!text.empty()) {
      if (size_ == held_.size()) Pass();
      const std::size_t piece = std::min(text.size(), held_.size() - size_);
      std::memcpy(held_.data() + size_, text.data(), piece);
      size_ += piece;
      text.remove_prefix(piece);
    }
  }
  // Blanks up to `count`, added a row's worth at a time.
  void AddBlanks(std::size_t count) {
    for (; count > 0; count -= std::min(count, RowOfBlanks.size()))
      Add(RowOfBlanks.substr(0, std::min(count, RowOfBlanks.size())));
  }
  // Gives the channel what is held.
  void Pass() {
    if (size_ > 0) out_.PutText({held_.data(), size_});
    size_ = 0;
  }

 private:
  OutputChannel& out_;
  std::array<char, 4 * ChannelWidth> held_;  // the codes not yet passed on: size_ of them
  std::size_t size_ = 0;
};

void PutNumericField(Gathered& out, double value, std::size_t width) {
  char digits[24];
  const std::size_t length = static_cast<std::size_t>(
      std::to_chars(digits, digits + sizeof digits, std::llround(value)).ptr - digits);
  if (length > width)
    out.Add("%");
  else
    out.AddBlanks(width - length);
  out.Add({digits, length});
}

void PutTextField(Gathered& out, std::string_view text, std::size_t width) {
  out.Add(text.substr(0, width));
  out.AddBlanks(width - std::min(width, text.size()));
}

// A value of the wrong type fails once what comes before it is written.
void PutField(Gathered& out, const PictureItem& item, const PictureValue& value) {
  if (item.kind == FieldKind::Numeric) {
    if (!std::holds_alternative<double>(value)) {
      out.Pass();
      Fail(ErrorCode::TypeMismatch);
    }
    PutNumericField(out, std::get<double>(value), item.width);
    return;
  }
  if (std::holds_alternative<double>(value)) {
    out.Pass();
    Fail(ErrorCode::TypeMismatch);
  }
  const Text* text = std::get_if<Text>(&value);
  PutTextField(out, text ? std::string_view(*text) : std::get<std::string_view>(value), item.width);
}

}  // namespace

// A row's worth at a time: the blanks of a picture's text field are looked at each time the
// picture is printed.
bool OnlyBlanks(std::string_view text) {
  for (; !text.empty(); text.remove_prefix(std::min(text.size(), RowOfBlanks.size())))
    if (!RowOfBlanks.starts_with(text.substr(0, RowOfBlanks.size()))) return false;
  return true;
}

Text NumberForm(long number) {
  // Formed in place: a load prints one for every line it reads.
  char form[24];
  form[0] = number < 0 ? '-' : ' ';
  // Negated as unsigned, since the smallest long has no positive counterpart.
  const unsigned long magnitude =
      number < 0 ? 0ul - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
  // The end passed here keeps the last byte of the buffer free for the trailing blank.
  char* end = std::to_chars(form + 1, form + sizeof form - 1, magnitude).ptr;
  *end++ = ' ';
  return Text(form, end);
}

void PrintText(OutputChannel& out, std::string_view text, PrintEnding ending) {
  FitRule(out, text.size());
  out.PutText(text);
  End(out, ending);
}

void OutputChannel::PutPlainText(PlainText text) {
  PutText(text.Codes());
}

void PrintPlainText(OutputChannel& out, std::initializer_list<PlainText> parts,
                    PrintEnding ending) {
  std::size_t length = 0;
  for (const PlainText& part : parts)
    length += part.Length();
  FitRule(out, length);
  for (const PlainText& part : parts)
    out.PutPlainText(part);
  End(out, ending);
}

void PrintNumber(OutputChannel& out, long number, PrintEnding ending) {
  const Text form = NumberForm(number);
  FitRule(out, form.size());
  out.PutText(form);
  End(out, ending);
}

void TabTo(OutputChannel& out, int column) {
  // Columns count from 1 and wrap at the channel width: ChannelWidth + 1 is index 0 again. Adding
  // the width before the second remainder brings 0 and negative columns into range, so column 0 is
  // the last one.
  const int target = ((column - 1) % ChannelWidth + ChannelWidth) % ChannelWidth;  // as index
  if (out.ColumnIndex() > target) out.LineEnd();
  while (out.ColumnIndex() < target)
    out.Put(' ');
}

void PrintFormatted(OutputChannel& out, std::string_view picture,
                    std::initializer_list<PictureValue> values, PrintEnding ending) {
  bool hasField = false;
  for (std::size_t at = 0; at < picture.size() && !hasField; ++at)
    hasField = FieldAt(picture, at).kind != FieldKind::Literal;
  if (!hasField) Fail(ErrorCode::IllegalArgument);

  // The picture is read as it is written: `item` is the one at `at`.
  std::size_t at = 0;
  PictureItem item = ItemAt(picture, at);
  Gathered gathered(out);
  const auto step = [&] {
    at += item.width;
    if (at < picture.size()) item = ItemAt(picture, at);
  };
  const auto writeLiterals = [&] {
    for (; at < picture.size() && item.kind == FieldKind::Literal; step())
      gathered.Add(picture.substr(at, item.width));
  };
  writeLiterals();
  for (const PictureValue& value : values) {
    if (at == picture.size()) {
      at = 0;
      item = ItemAt(picture, at);
      writeLiterals();
    }
    PutField(gathered, item, value);
    step();
    writeLiterals();
  }
  gathered.Pass();
  End(out, ending);
}

}  // namespace qp
