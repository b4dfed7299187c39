/*
 * Turns typed text into a double, and a double into a 16-bit whole number. ScanNumber pulls
 * characters through a Scanner, which steps over blanks after each one taken, so "1 2" reads as
 * 12. What it gathers goes to from_chars as one compact string.
 */
#include "console/numbers.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "base/failure.hpp"

namespace qp {
namespace {

bool Skipped(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool Digit(char c) {
  return c >= '0' && c <= '9';
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) { Skip(); }

  // The next character that is not skipped, or 0 at the end.
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void Take() {
    ++pos_;
    Skip();
  }
  std::size_t Position() const { return pos_; }

 private:
  void Skip() {
    while (pos_ < text_.size() && Skipped(text_[pos_]))
      ++pos_;
  }
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

NumberScan ScanNumber(std::string_view text) {
  Scanner in(text);
  std::string number;  // the number in the form from_chars reads, whatever the locale
  const bool negative = in.Peek() == '-';
  if (in.Peek() == '+' || in.Peek() == '-') in.Take();
  bool digits = false;
  bool point = false;
  while (Digit(in.Peek()) || (in.Peek() == '.' && !point)) {
    point |= in.Peek() == '.';
    digits |= Digit(in.Peek());
    number += in.Peek();
    in.Take();
  }
  // A lone sign or point yields 0, yet the position is already past it.
  if (!digits) return {0, in.Position()};

  const char mark = in.Peek();
  if (mark == 'E' || mark == 'e' || mark == 'D' || mark == 'd') {
    in.Take();
    std::string exponent;
    if (in.Peek() == '+' || in.Peek() == '-') {
      exponent += in.Peek();
      in.Take();
    }
    while (Digit(in.Peek())) {
      exponent += in.Peek();
      in.Take();
    }
    // A mark without digits is consumed but adds nothing: "5E+" gives 5 and position 3.
    if (exponent.find_first_of("0123456789") != std::string::npos) number += 'e' + exponent;
  }
  double value = 0;
  // from_chars leaves value unchanged when out of range, so the exponent's sign picks the result:
  // "1E-999" gives 0, "1D999" infinity.
  if (std::from_chars(number.data(), number.data() + number.size(), value).ec ==
      std::errc::result_out_of_range)
    value = number.find("e-") != std::string::npos ? 0 : HUGE_VAL;
  return {negative ? -value : value, in.Position()};
}

double TextToNumber(std::string_view text) {
  return ScanNumber(text).value;
}

std::int16_t RoundToInteger(double number) {
  const double whole = std::round(number);
  // Tested after rounding, so 32767.5 fails; the negated form also catches NaN, which the cast
  // could not represent.
  if (!(whole >= -32768 && whole <= 32767)) Fail(ErrorCode::Overflow);
  return static_cast<std::int16_t>(whole);
}

}  // namespace qp
