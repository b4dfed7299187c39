// The intraline editor in the real program: keys typed into tmux, the screen and the saved
// file read back.
#include <gtest/gtest.h>

#include <vector>

#include "support/expected_rows.hpp"
#include "support/program_run.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified

const std::vector<Flow> EditFlows = {
    {"CountDeleteInsertAndEnterRebuildTheLine",
     StartWay::TypingFile,
     {{"DEMO.TXT", "first line\r\nabcdefghij\r\nlast\r\n\x1a"}},
     "DEMO.TXT",
     {Types("e2"), Presses("Enter"), WaitsFor("EDIT->"),
      Types("2 2dixy"),  // copy two, delete two, insert xy
      WaitsFor("EDIT->▌ab██xy"), Presses("Enter"), WaitsFor("Current line # 3"),
      WaitsForRows({
          Prefix + "EDIT:   n<C>  n<D>  <H>  <I>  <Q>  n<S>c  <X>  n< >  <Esc>  <?>",
          "[  2] ▌abcdefghij",
          "EDIT->▌ab██xyefghij",
          "[  2] ▌abxyefghij",
          StatusLine(3, 3),
      }),
      Types("s"), Presses("Enter"), WaitsFor("New Filespec to SAVE"), Presses("Enter"),
      // The status line after saving.
      WaitsForRows({Prefix + "X=eXit.  New Filespec to SAVE or <Enter>:", StatusLine(3, 3),
                    CommandPrompt()})},
     {{"DEMO.TXT", "first line\r\nabxyefghij\r\nlast\r\n\x1a"}}},
};

class EditFlow : public ::testing::TestWithParam<Flow> {};

TEST_P(EditFlow, PlaysInARealTerminal) {
  RunFlow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Program, EditFlow, ::testing::ValuesIn(EditFlows), FlowName);

}  // namespace
}  // namespace qp
