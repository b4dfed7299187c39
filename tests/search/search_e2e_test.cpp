// The real program in a real terminal: a BASIC source loaded, its quoted capitals lowered
// from the replace menu, and the saved file read back byte by byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/expected_rows.hpp"
#include "support/program_run.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the helpers read best unqualified

std::string CorpusFile(const std::string& name) {
  std::ifstream in(std::string(QP_CORPUS_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file as the editor writes it back: in its own form, lines ended by LF.
const std::string ConvertedSineWave =
    "10 PRINT TAB(30);\"Sine Wave\"\n"
    "20 PRINT TAB(15);\"Creative Computing  Morristown, New Jersey\"\n"
    "30 PRINT: PRINT: PRINT: PRINT: PRINT\n"
    "40 REMARKABLE PROGRAM BY DAVID AHL\n"
    "50 B=0\n"
    "100 REM  START LONG LOOP\n"
    "110 FOR T=0 TO 40 STEP .25\n"
    "120 A=INT(26+25*SIN(T))\n"
    "130 PRINT TAB(A);\n"
    "140 IF B=1 THEN 180\n"
    "150 PRINT \"Creative\"\n"
    "160 B=1\n"
    "170 GOTO 200\n"
    "180 PRINT \"Computing\"\n"
    "190 B=0\n"
    "200 NEXT T\n"
    "999 END\n";

const std::vector<Flow> SearchFlows = {
    {"QuotedCapitalsConvertedFromTheReplaceMenuAreSaved",
     StartWay::TypingFile,
     {{"SINE.BAS", CorpusFile("basic/sinewave.bas")}},
     "SINE.BAS",
     {WaitsFor("Lines are numbered 1 to 17"), Types("r"), Presses("Enter"),
      WaitsFor("Selection -->"), Types("c"), WaitsFor("Current line # 17"),
      WaitsForRowsFrom(1, {"[  1] ▌10 PRINT TAB(30);\"Sine Wave\"",
                           "[  2] ▌20 PRINT TAB(15);\"Creative Computing  Morristown, New Jersey\"",
                           "[ 11] ▌150 PRINT \"Creative\"", "[ 14] ▌180 PRINT \"Computing\""}),
      Types("s"), Presses("Enter"), WaitsFor("New Filespec to SAVE or <Enter>:"), Presses("Enter"),
      Leaves()},
     {{"SINE.BAS", ConvertedSineWave}}},
};

class SearchFlow : public ::testing::TestWithParam<Flow> {};

TEST_P(SearchFlow, PlaysInARealTerminal) {
  RunFlow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Program, SearchFlow, ::testing::ValuesIn(SearchFlows), FlowName);

}  // namespace
}  // namespace qp
