// An output channel: the screen or the printer. The print operations (printing.hpp) work on
// either; each channel applies its own character rules and keeps its own column index.
#pragma once

#include <cstdint>
#include <string_view>

namespace qp {

class PlainText;

// How a print operation ends: the cursor stays after the item, or a line end follows.
enum class PrintEnding { Continue, EndLine };

class OutputChannel {
 public:
  // Sends one character through the channel's rules.
  virtual void Put(std::uint8_t code) = 0;
  // Sends each character of a text through the channel's rules, as Put one by one would.
  virtual void PutText(std::string_view codes) {
    for (char c : codes)
      Put(static_cast<std::uint8_t>(c));
  }
  // Sends a text that holds none of the codes the screen's rules give a meaning, so that the
  // screen need not look for them; another channel treats it as any text.
  virtual void PutPlainText(PlainText text);
  // Ends the current line: code 13 on the screen, 13 and 10 on the printer.
  virtual void LineEnd() = 0;
  // The number of columns left of the cursor on the current line, 0 to 79.
  virtual int ColumnIndex() const = 0;

 protected:
  ~OutputChannel() = default;
};

// The width of every channel's line.
inline constexpr int ChannelWidth = 80;

}  // namespace qp
