// The real program in a real terminal: a BASIC source loaded, its quoted capitals lowered
// from the replace menu, and the saved file read back byte by byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/expected_rows.hpp"
#include "support/leave_program.hpp"
#include "support/temporary_directory.hpp"
#include "support/tmux.hpp"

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

TEST(Program, QuotedCapitalsConvertedFromTheReplaceMenuAreSaved) {
  TemporaryDirectory drive;
  drive.Write("SINE.BAS", CorpusFile("basic/sinewave.bas"));
  Tmux tmux({QP_PROGRAM}, InDirectory(drive.Path()));
  ASSERT_TRUE(tmux.WaitForText(FirstQuestion));
  tmux.Type("SINE.BAS");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("Lines are numbered 1 to 17"));

  tmux.Type("r");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("Selection -->"));
  tmux.Type("c");
  ASSERT_TRUE(tmux.WaitForText("Current line # 17"));
  const Rows shown = tmux.Capture();
  EXPECT_EQ(Rows(shown.begin(), shown.begin() + 4),
            (Rows{"[  1] ▌10 PRINT TAB(30);\"Sine Wave\"",
                  "[  2] ▌20 PRINT TAB(15);\"Creative Computing  Morristown, New Jersey\"",
                  "[ 11] ▌150 PRINT \"Creative\"", "[ 14] ▌180 PRINT \"Computing\""}))
      << Dump(shown);

  tmux.Type("s");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("New Filespec to SAVE or <Enter>:"));
  tmux.Press("Enter");
  ASSERT_TRUE(LeaveProgram(tmux));

  EXPECT_EQ(drive.Read("SINE.BAS"), ConvertedSineWave);
}

}  // namespace
}  // namespace qp
