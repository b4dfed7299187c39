// What console_demo draws for a key, shared with the tests that rebuild its screen on a model
// of their own.
//
//   ShowKey         row 25: "KEY n: a b", the codes of the n-th key, and a block in the last cell
//   ChangeAtRandom  the burst of changes of key R: texts of every code at random places, runs
//                   that scroll the text area by more than its height, cells set, cursor moves
#pragma once

#include <random>
#include <string>
#include <string_view>

#include "console/keys.hpp"
#include "console/screen.hpp"

namespace qp::demo {

inline void Write(Screen& screen, int row, int column, std::string_view text) {
  for (char c : text) {
    if (column > Screen::Columns) return;
    screen.SetCell(row, column++, CodeOf(c));
  }
}

inline void ShowKey(Screen& screen, long count, const Key& key) {
  std::string report = "KEY " + std::to_string(count) + ":";
  for (char c : key) {
    report += ' ';
    report += std::to_string(CodeOf(c));
  }
  for (int column = 1; column <= Screen::Columns; ++column)
    screen.SetCell(Screen::Rows, column, ' ');
  Write(screen, Screen::Rows, 1, report);
  screen.SetCell(Screen::Rows, Screen::Columns, 219);  // the bottom right cell is the hardest
}

// Burst `burst` of changes, the same for every caller. Code 0 is left out: it shows as a blank
// that a terminal does not tell from the end of a row.
inline void ChangeAtRandom(Screen& screen, unsigned burst) {
  std::minstd_rand random(burst);
  const auto below = [&random](int bound) { return static_cast<int>(random() % bound); };
  for (int change = below(4); change >= 0; --change) {
    const int kind = below(12);
    if (kind == 0) {
      screen.MoveCursor(1 + below(Screen::TextAreaRows), 1 + below(Screen::Columns));
    } else if (kind <= 4) {
      std::string codes;
      for (int length = below(120); length >= 0; --length)
        codes += CharOf(1 + below(255));
      screen.PutText(codes);
    } else if (kind <= 7) {
      screen.SetCell(1 + below(Screen::TextAreaRows), 1 + below(Screen::Columns),
                     static_cast<std::uint8_t>(1 + below(255)));
    } else if (kind == 8) {
      screen.PutText(std::string(below(3000), CharOf('a' + below(26))));
    } else {
      for (int ends = below(6); ends >= 0; --ends)
        screen.LineEnd();
    }
  }
}

}  // namespace qp::demo
