// The print operations, the same for the screen and the printer channel.
//
//   PrintText       a text item, after the FitRule
//   PrintPlainText  the same, for a plain text, which may come in parts
//   PrintNumber     a number in the NumberForm, after the FitRule
//   TabTo           blanks up to a column, on the next line when already past it
//   PrintFormatted  values through a picture of numeric, text and one-character fields
//   PictureValue    one value for a picture: a number or a text
//   NumberForm      a sign position, the digits and one trailing blank: " 7 ", "-12 "
#pragma once

#include <initializer_list>
#include <string_view>
#include <variant>

#include "base/text.hpp"
#include "console/channel.hpp"
#include "console/screen.hpp"

namespace qp {

// A number, or a text: one of its own, or a view of one that outlives the print.
using PictureValue = std::variant<double, Text, std::string_view>;

void PrintText(OutputChannel& out, std::string_view text,
               PrintEnding ending = PrintEnding::Continue);
// The parts together are the one item the FitRule weighs.
void PrintPlainText(OutputChannel& out, std::initializer_list<PlainText> parts,
                    PrintEnding ending = PrintEnding::Continue);
void PrintNumber(OutputChannel& out, long number, PrintEnding ending = PrintEnding::Continue);
void TabTo(OutputChannel& out, int column);
void PrintFormatted(OutputChannel& out, std::string_view picture,
                    std::initializer_list<PictureValue> values,
                    PrintEnding ending = PrintEnding::Continue);

Text NumberForm(long number);

bool OnlyBlanks(std::string_view text);

}  // namespace qp
