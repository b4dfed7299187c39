// Screen rows as UTF-8 text, so that tests assert what the user sees, glyphs and all.
#pragma once

#include <string>
#include <vector>

#include "base/cp437.hpp"
#include "console/screen.hpp"

namespace qp::test {

// Row `row` of the screen with its trailing blanks removed.
inline std::string ShownRow(const Screen& screen, int row) {
  std::string codes = screen.Row(row);
  codes.erase(codes.find_last_not_of(' ') + 1);
  return Utf8Of(codes);
}

// Rows `first` to `last`, each as ShownRow.
inline std::vector<std::string> ShownRows(const Screen& screen, int first, int last) {
  std::vector<std::string> rows;
  for (int row = first; row <= last; ++row)
    rows.push_back(ShownRow(screen, row));
  return rows;
}

}  // namespace qp::test
