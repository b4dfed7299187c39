#include "services/printer_channel.hpp"

namespace qp {
namespace {
constexpr std::uint8_t FirstPrinting = 32;  // codes below it are control codes: no column
constexpr std::string_view PrinterLineEnd = "\r\n";
}  // namespace

void PrinterOutput::Put(std::uint8_t code) {
  bytes_ += CharOf(code);
  if (code < FirstPrinting) return;
  if (++column_ == ChannelWidth) LineEnd();
}

void PrinterOutput::LineEnd() {
  bytes_ += PrinterLineEnd;
  column_ = 0;
}

}  // namespace qp
