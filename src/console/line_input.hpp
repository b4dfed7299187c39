// Reading typed lines, numbers and answer fields.
//
//   ReadLine     an edited line of at most 255 characters, with echo
//   ReadNumber   a whole number; "?Redo from start" and "?Overflow" ask again
//   ReadField    one answer field, plain or in double quotes
//   BreakKey     thrown after the break key wrote "*Break*": the program is to end
//   RedoMessage, OverflowMessage, BreakMessage, AskMark   the texts line input writes itself
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.hpp"
#include "console/console.hpp"

namespace qp {

struct BreakKey {};

inline constexpr std::string_view RedoMessage = "?Redo from start";
inline constexpr std::string_view OverflowMessage = "?Overflow";
inline constexpr std::string_view BreakMessage = "*Break*";
inline constexpr std::string_view AskMark = "? ";

Text ReadLine(Console& console, std::string_view prompt);
std::int16_t ReadNumber(Console& console, std::string_view prompt);
Text ReadField(Console& console, std::string_view prompt);

}  // namespace qp
