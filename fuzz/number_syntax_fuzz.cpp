// The number syntax on any text: the scan stays within the text and agrees with TextToNumber,
// RoundToInteger gives the nearest whole number or fails with 6 exactly when there is none
// in 16 bits, and ReadNumber, typed the text as keys, always comes back with a number.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "base/failure.hpp"
#include "console/line_input.hpp"
#include "console/numbers.hpp"
#include "fuzz_support.hpp"

namespace qp::fuzz {
namespace {

// The rounded value fits in 16 bits, halves going away from zero.
bool FitsSixteenBits(double value) {
  return value > -32768.5 && value < 32767.5;
}

void Scan(std::string_view text) {
  const NumberScan scan = ScanNumber(text);
  Require(scan.end <= text.size(), "the scan ends within the text");
  Require(!std::isnan(scan.value), "a scanned number is a number");
  Require(TextToNumber(text) == scan.value, "TextToNumber gives the scanned value");
  try {
    const std::int16_t whole = RoundToInteger(scan.value);
    Require(FitsSixteenBits(scan.value), "a value beyond 16 bits fails");
    Require(std::abs(whole - scan.value) <= 0.5, "the whole number is the nearest one");
  } catch (const Failure& failure) {
    Require(failure.code == ErrorCode::Overflow, "rounding fails only with 6");
    Require(!FitsSixteenBits(scan.value), "a value within 16 bits does not fail");
  }
}

// The text as typed answers, then two Enters: the last answer is empty and gives 0, so the
// question always ends, unless the break key ends the program first.
void Typed(std::string_view bytes) {
  ScriptedKeys keys;
  AddKeys(keys, bytes);
  keys.Add({"\r\r"});
  Console console(keys);
  try {
    ReadNumber(console, "N");
  } catch (const BreakKey&) {
  }
  RequireSoundScreen(console.screen);
}

}  // namespace
}  // namespace qp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = qp::fuzz::BytesOf(data, size);
  qp::fuzz::Scan(bytes);
  qp::fuzz::Typed(bytes);
  return 0;
}
