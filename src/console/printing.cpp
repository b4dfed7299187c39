#include "console/printing.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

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

struct PictureItem {
  FieldKind kind;
  std::string_view literal;  // for Literal
  std::size_t width = 0;     // for the fields
};

std::vector<PictureItem> ParsePicture(std::string_view picture) {
  std::vector<PictureItem> items;
  items.reserve(picture.size());
  std::size_t literalStart = 0;
  auto flushLiteral = [&](std::size_t end) {
    if (end > literalStart)
      items.push_back({FieldKind::Literal, picture.substr(literalStart, end - literalStart)});
  };
  std::size_t i = 0;
  while (i < picture.size()) {
    std::size_t end = i;
    FieldKind kind = FieldKind::Literal;
    if (picture[i] == '#') {
      while (end < picture.size() && picture[end] == '#')
        ++end;
      kind = FieldKind::Numeric;
    } else if (picture[i] == '!') {
      end = i + 1;
      kind = FieldKind::FirstCharacter;
    } else if (picture[i] == '\\') {
      std::size_t close = i + 1;
      while (close < picture.size() && picture[close] == ' ')
        ++close;
      if (close < picture.size() && picture[close] == '\\') {
        end = close + 1;
        kind = FieldKind::TextField;
      }
    }
    if (kind == FieldKind::Literal) {
      ++i;
      continue;
    }
    flushLiteral(i);
    items.push_back({kind, {}, end - i});
    i = literalStart = end;
  }
  flushLiteral(picture.size());
  return items;
}

Text NumericField(double value, std::size_t width) {
  const Text digits = std::to_string(std::llround(value));
  if (digits.size() > width) return "%" + digits;
  return Text(width - digits.size(), ' ') + digits;
}

Text TextField(const Text& text, std::size_t width) {
  Text field = text.substr(0, width);
  field.resize(width, ' ');
  return field;
}

Text FieldText(const PictureItem& item, const PictureValue& value) {
  if (item.kind == FieldKind::Numeric) {
    if (!std::holds_alternative<double>(value)) Fail(ErrorCode::TypeMismatch);
    return NumericField(std::get<double>(value), item.width);
  }
  if (!std::holds_alternative<Text>(value)) Fail(ErrorCode::TypeMismatch);
  return TextField(std::get<Text>(value), item.width);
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
  const std::vector<PictureItem> items = ParsePicture(picture);
  bool hasField = false;
  for (const auto& item : items)
    hasField |= item.kind != FieldKind::Literal;
  if (!hasField) Fail(ErrorCode::IllegalArgument);

  std::size_t next = 0;
  auto writeLiterals = [&] {
    while (next < items.size() && items[next].kind == FieldKind::Literal)
      out.PutText(items[next++].literal);
  };
  writeLiterals();
  for (const PictureValue& value : values) {
    if (next == items.size()) {
      next = 0;
      writeLiterals();
    }
    out.PutText(FieldText(items[next++], value));
    writeLiterals();
  }
  End(out, ending);
}

}  // namespace qp
