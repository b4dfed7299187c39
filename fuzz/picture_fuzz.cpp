// The picture formatter on any picture with up to three values of either kind, from any place
// on the screen: it writes, or fails with 5 (a picture without a field) or 13 (a value of the
// wrong kind for its field), and the screen stays whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "base/failure.hpp"
#include "console/printing.hpp"
#include "fuzz_support.hpp"

namespace qp::fuzz {
namespace {

constexpr std::size_t MaxPicture = 200;
constexpr std::size_t MaxValueText = 100;
constexpr int MaxValues = 3;

PictureValue ValueFrom(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) return Text(input.ConsumeRandomLengthString(MaxValueText));
  if (input.ConsumeBool()) return double(input.ConsumeIntegral<std::int32_t>());
  return input.ConsumeFloatingPoint<double>();
}

void Format(FuzzedDataProvider& input) {
  Screen screen;
  screen.MoveCursor(input.ConsumeIntegralInRange(1, Screen::TextAreaRows),
                    input.ConsumeIntegralInRange(1, Screen::Columns));
  const PrintEnding ending = input.ConsumeBool() ? PrintEnding::EndLine : PrintEnding::Continue;
  const int count = input.ConsumeIntegralInRange(0, MaxValues);
  const PictureValue a = ValueFrom(input);
  const PictureValue b = ValueFrom(input);
  const PictureValue c = ValueFrom(input);
  const Text picture = input.ConsumeRandomLengthString(MaxPicture);
  try {
    switch (count) {
      case 0:
        PrintFormatted(screen, picture, {}, ending);
        break;
      case 1:
        PrintFormatted(screen, picture, {a}, ending);
        break;
      case 2:
        PrintFormatted(screen, picture, {a, b}, ending);
        break;
      default:
        PrintFormatted(screen, picture, {a, b, c}, ending);
    }
  } catch (const Failure& failure) {
    Require(failure.code == ErrorCode::IllegalArgument || failure.code == ErrorCode::TypeMismatch,
            "a picture fails only with 5 or 13");
  }
  RequireSoundScreen(screen);
}

}  // namespace
}  // namespace qp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  qp::fuzz::Format(input);
  return 0;
}
