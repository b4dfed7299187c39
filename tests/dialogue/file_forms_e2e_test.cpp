// A file of today's systems in the real program: Unix line ends and UTF-8 text, shown as
// glyphs, edited with keys typed into tmux, and saved back in the form it came in.
#include <gtest/gtest.h>

#include <vector>

#include "support/expected_rows.hpp"
#include "support/program_run.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified

const std::vector<Flow> FormFlows = {
    {"AUnixUtf8FileEditedWithEIsSavedInItsForm",
     StartWay::NamingFile,
     {{"U.TXT", "hello world\ncafe cr\xc3\xa8me\n\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"}},
     "U.TXT",
     {WaitsFor("Lines are numbered 1 to 3"), Types("e2"), Presses("Enter"), WaitsFor("EDIT->▌"),
      Types("3 1dié"),  // copy three, delete the e, insert é
      WaitsFor("EDIT->▌caf█é"), Presses("Enter"), WaitsFor("[  2] ▌café crème"), Types("f"),
      Presses("Enter"), Types("═"), Presses("Enter"), WaitsFor("[  3] ▌╔═╗"), Types("s"),
      Presses("Enter"), WaitsFor("Current filespec is: U.TXT"), Presses("Enter"),
      // The status line after saving.
      WaitsForRows({Prefix + "X=eXit.  New Filespec to SAVE or <Enter>:", StatusLine(3, 3),
                    CommandPrompt()}),
      Leaves()},
     {{"U.TXT", "hello world\ncaf\xc3\xa9 cr\xc3\xa8me\n\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"}}},
};

class FormFlow : public ::testing::TestWithParam<Flow> {};

TEST_P(FormFlow, PlaysInARealTerminal) {
  RunFlow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Program, FormFlow, ::testing::ValuesIn(FormFlows), FlowName);

}  // namespace
}  // namespace qp
