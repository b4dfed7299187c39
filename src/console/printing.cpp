#include "console/printing.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "base/failure.hpp"

namespace qp {
namespace {

void End(OutputChannel& out, PrintEnding ending) {
  if (ending == PrintEnding::EndLine) out.LineEnd();
}

// An item longer than the room left on a started line begins on the next line.
void FitRule(OutputChannel& out, std::size_t length) {
  const int column = out.ColumnIndex();
  if (column != 0 && length > static_cast<std::size_t>(ChannelWidth - column)) out.LineEnd();
}

enum class FieldKind { Literal, Numeric, TextField, FirstCharacter };

// A run of literals of a picture, or one of its fields, and its width in the picture.
struct PictureItem {
  FieldKind kind;
  std::size_t width;
};

// The field that begins at `at`; a literal of width 1 where none does.
PictureItem FieldAt(std::string_view picture, std::size_t at) {
  if (picture[at] == '#') {
    std::size_t end = at;
    while (end < picture.size() && picture[end] == '#')
      ++end;
    return {FieldKind::Numeric, end - at};
  }
  if (picture[at] == '!') return {FieldKind::FirstCharacter, 1};
  if (picture[at] == '\\') {
    std::size_t close = at + 1;
    while (close < picture.size() && picture[close] == ' ')
      ++close;
    if (close < picture.size() && picture[close] == '\\')
      return {FieldKind::TextField, close + 1 - at};
  }
  return {FieldKind::Literal, 1};
}

// The item that begins at `at`: a field, or the literals up to the next one or the end.
PictureItem ItemAt(std::string_view picture, std::size_t at) {
  const PictureItem field = FieldAt(picture, at);
  if (field.kind != FieldKind::Literal) return field;
  std::size_t end = at + 1;
  while (end < picture.size() && FieldAt(picture, end).kind == FieldKind::Literal)
    ++end;
  return {FieldKind::Literal, end - at};
}

// Blanks up to `count`, written a row's worth at a time.
void PutBlanks(OutputChannel& out, std::size_t count) {
  static const Text blanks(ChannelWidth, ' ');
  for (; count > 0; count -= std::min(count, blanks.size()))
    out.PutText(std::string_view(blanks).substr(0, std::min(count, blanks.size())));
}

void PutNumericField(OutputChannel& out, double value, std::size_t width) {
  char digits[24];
  const std::size_t length = static_cast<std::size_t>(
      std::to_chars(digits, digits + sizeof digits, std::llround(value)).ptr - digits);
  if (length > width)
    out.PutText("%");
  else
    PutBlanks(out, width - length);
  out.PutText({digits, length});
}

void PutTextField(OutputChannel& out, std::string_view text, std::size_t width) {
  out.PutText(text.substr(0, width));
  PutBlanks(out, width - std::min(width, text.size()));
}

void PutField(OutputChannel& out, const PictureItem& item, const PictureValue& value) {
  if (item.kind == FieldKind::Numeric) {
    if (!std::holds_alternative<double>(value)) Fail(ErrorCode::TypeMismatch);
    PutNumericField(out, std::get<double>(value), item.width);
    return;
  }
  if (!std::holds_alternative<Text>(value)) Fail(ErrorCode::TypeMismatch);
  PutTextField(out, std::get<Text>(value), item.width);
}

}  // namespace

Text NumberForm(long number) {
  // Formed in place: a load prints one for every line it reads.
  char form[24];
  form[0] = number < 0 ? '-' : ' ';
  const unsigned long magnitude =
      number < 0 ? 0ul - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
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
  const auto step = [&] {
    at += item.width;
    if (at < picture.size()) item = ItemAt(picture, at);
  };
  const auto writeLiterals = [&] {
    for (; at < picture.size() && item.kind == FieldKind::Literal; step())
      out.PutText(picture.substr(at, item.width));
  };
  writeLiterals();
  for (const PictureValue& value : values) {
    if (at == picture.size()) {
      at = 0;
      item = ItemAt(picture, at);
      writeLiterals();
    }
    PutField(out, item, value);
    step();
    writeLiterals();
  }
  End(out, ending);
}

}  // namespace qp
