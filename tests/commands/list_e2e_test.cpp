// The list view of the real program in a real terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_rows.hpp"
#include "support/program_run.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified

constexpr int Lines = 100;

std::string HundredLines() {
  std::string bytes;
  for (int n = 1; n <= Lines; ++n)
    bytes += "line " + std::to_string(n) + "\r\n";
  return bytes + "\x1a";
}

// What the screen shows after paging down twice, up once, and leaving the view with "/".
Rows BackAtTheCommands() {
  Rows rows = {NumberedRow(40), NumberedRow(41)};
  for (int line = 40; line >= 21; --line)
    rows.push_back(NumberedRow(line));
  rows.push_back(StatusLine(Lines, 21));
  rows.push_back(CommandPrompt());
  rows.push_back("");  // the row below the text area stays blank
  return rows;
}

const std::vector<Flow> ListFlows = {
    {"PagesDownTwiceUpOnceAndBackToTheCommands",
     StartWay::TypingFile,
     {{"HUNDRED.TXT", HundredLines()}},
     "HUNDRED.TXT",
     {WaitsFor(StatusLine(Lines, 1)), Types("L"), Presses("Enter"), WaitsFor("LIST: Arrw keys"),
      Presses("PgDn"), WaitsFor(NumberedRow(21)), Presses("PgDn"), WaitsFor(NumberedRow(41)),
      Presses("PgUp"),
      // The page upward ends on line 21.
      WaitsForRowsFrom(23, {NumberedRow(21)}), Types("/"), WaitsFor(StatusLine(Lines, 21)),
      WaitsForScreen(BackAtTheCommands())},
     {}},
};

class ListFlow : public ::testing::TestWithParam<Flow> {};

TEST_P(ListFlow, PlaysInARealTerminal) {
  RunFlow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Program, ListFlow, ::testing::ValuesIn(ListFlows), FlowName);

}  // namespace
}  // namespace qp
