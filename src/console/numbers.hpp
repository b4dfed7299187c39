// The number syntax of typed answers and command numbers.
//
// Blanks, tabs and line feeds are skipped wherever they stand. A number is an optional sign,
// digits with at most one ".", and an optional exponent: E or D (either case), an optional
// sign and digits. Reading stops at the first character that cannot continue the number.
#pragma once

#include <cstdint>
#include <string_view>

namespace qp {

struct NumberScan {
  double value = 0;     // 0 when no digits were found
  std::size_t end = 0;  // index after the number and the skipped characters behind it
};

NumberScan ScanNumber(std::string_view text);

// The number at the start of the text, 0 when there is none.
double TextToNumber(std::string_view text);

// The nearest whole number, halves away from zero; fails with 6 outside -32768 to 32767.
std::int16_t RoundToInteger(double number);

}  // namespace qp
