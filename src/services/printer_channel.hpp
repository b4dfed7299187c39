// The printer channel and the print service behind it.
//
//   PrinterOutput  the channel the print operations write a listing to: 80 columns with its
//                  own column index, line ends of 13 10, a line end of its own after the 80th
//                  character; it gathers the bytes in memory
//   PrintSink      hands a finished listing to the printer as one job; fails with 24, 25 or
//                  27 (failure.hpp)
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "base/text.hpp"
#include "console/channel.hpp"

namespace qp {

class PrinterOutput final : public OutputChannel {
 public:
  void Put(std::uint8_t code) override;
  void LineEnd() override;
  int ColumnIndex() const override { return column_; }

  // Every byte sent since the channel was made.
  const Text& Bytes() const { return bytes_; }

 private:
  Text bytes_;      // what the printer is to receive, in order
  int column_ = 0;  // characters of code 32 and up since the last line end, 0 to 79
};

using PrintSink = std::function<void(std::string_view listing)>;

}  // namespace qp
