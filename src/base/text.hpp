// Texts and their limits.
//
// A text is a sequence of 8-bit character codes of the IBM PC character set (code page 437);
// it is never UTF-8 inside the editor. Only the terminal and the file system see other forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qp {

using Text = std::string;

// The longest text any operation makes.
inline constexpr std::size_t MaxTextLength = 32767;
// The longest line read from the keyboard or read as one piece of a file line.
inline constexpr std::size_t MaxLineInput = 255;

// The code of a character, 0 to 255 (a plain char may be signed).
inline std::uint8_t CodeOf(char c) {
  return static_cast<std::uint8_t>(c);
}
inline char CharOf(int code) {
  return static_cast<char>(static_cast<std::uint8_t>(code));
}

}  // namespace qp
