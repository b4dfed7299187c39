// The real program in a real terminal: keys typed into tmux, the screen and files read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/disk_images.hpp"
#include "support/expected_rows.hpp"
#include "support/leave_program.hpp"
#include "support/program_run.hpp"
#include "support/temporary_directory.hpp"
#include "support/tmux.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified

// Dialogues that start the program each way a user does and end in a file saved.
const std::vector<Flow> ProgramFlows = {
    {"NewFileAddInsertSaveAndLeave",
     StartWay::NewText,
     {},
     "",
     {Types("first line"), Presses("Enter"), Types("second line"), Presses("Enter"),
      Types("third line"), Presses("Enter"), Presses("Enter"), WaitsFor("Command :"), Types("i1"),
      Presses("Enter"), Types("inserted"), Presses("Enter"), WaitsFor("Lines are numbered 1 to 4"),
      Types("s"), Presses("Enter"), Types("LETTER.TXT"), Presses("Enter"), Leaves(),
      // The last screen stays after the end.
      WaitsForRows({Prefix + "(A,F,K,P,R,S,X,&,? or Cn,Dn,En,In,Ln)  Command : x",
                    Prefix + "EXIT...Was text file saved (Y/N)? --> Y",
                    Prefix + "Run again (Y/N)? --> N"})},
     {{"LETTER.TXT", "first line\r\ninserted\r\nsecond line\r\nthird line\r\n\x1a"}}},
    // A FILE that does not exist begins a new text of that name, which S then saves.
    {"ANewFileOnTheCommandLineBeginsANewText",
     StartWay::NamingFile,
     {},
     "NEW.TXT",
     {WaitsForRowsFrom(1, {"To create a new file:"}), WaitsFor(LineRow(1, "")), Types("hello"),
      Presses("Enter"), Presses("Enter"), WaitsFor("Command :"), Types("s"), Presses("Enter"),
      WaitsFor("Current filespec is: NEW.TXT"), Presses("Enter"),
      WaitsFor("Lines are numbered 1 to 1"), Leaves()},
     {{"NEW.TXT", "hello\r\n\x1a"}}},
};

class ProgramFlow : public ::testing::TestWithParam<Flow> {};

TEST_P(ProgramFlow, PlaysInARealTerminal) {
  RunFlow(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramFlow, ::testing::ValuesIn(ProgramFlows), FlowName);

// A file inside a floppy image made with mformat, listed, edited and saved back into it.
TEST(Program, EditsAFileInsideAFloppyImage) {
  const TestImage floppy;
  ASSERT_TRUE(floppy.Made());
  floppy.Put("AUTOEXEC.BAT", "ECHO OFF\r\n");
  floppy.Put("averylongname.text", "");
  ProgramRun run({}, InDirectory(floppy.Folder()));
  ASSERT_TRUE(run.Start({"-a", floppy.Path().string()}));
  Tmux& tmux = *run.tmux;
  tmux.Type("?");
  tmux.Press("Enter");
  tmux.Type("a");
  ASSERT_TRUE(tmux.WaitForText("AUTOEXEC.BAT AVERYL~1.TEX"));
  ASSERT_TRUE(tmux.WaitForText(FirstQuestion));
  tmux.Type("A:\\autoexec.bat");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("Lines are numbered 1 to 1"));
  tmux.Type("a");
  tmux.Press("Enter");
  tmux.Type("PATH C:\\DOS");
  tmux.Press("Enter");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("Lines are numbered 1 to 2"));
  tmux.Type("s");
  tmux.Press("Enter");
  tmux.Press("Enter");
  ASSERT_TRUE(LeaveProgram(tmux));

  EXPECT_EQ(floppy.Get("AUTOEXEC.BAT"), "ECHO OFF\r\nPATH C:\\DOS\r\n\x1a");
  EXPECT_TRUE(floppy.IsClean());
}

// Leaves a run at once, through one restart, so that a notice said "once" is said once a run.
void LeaveThroughARestart(Tmux& tmux) {
  for (const char* answer : {"y", "n"}) {
    ASSERT_TRUE(tmux.WaitForText(FirstQuestion));
    tmux.Type("x");
    tmux.Press("Enter");
    ASSERT_TRUE(tmux.WaitForText("Command :"));
    tmux.Type("X");  // with no text, only the capital leaves
    tmux.Press("Enter");
    tmux.Type("y");
    ASSERT_TRUE(tmux.WaitForText("Run again (Y/N)? -->"));
    tmux.Type(answer);
  }
}

// A locale that is not UTF-8 is told once how to get the glyphs; one that is not installed is
// named as such, since the user believes it is in force. Either way QP ends well.
TEST(Program, OnlyALocaleWithoutTheGlyphsIsToldOnceHowToGetThem) {
  const struct {
    const char* locale;
    std::string notice;  // empty: none
  } cases[] = {
      {"C", "qp: for the PC's glyphs, not ASCII, run qp in a UTF-8 locale such as C.UTF-8"},
      {"xx_XX.UTF-8", "qp: the locale xx_XX.UTF-8 is not installed; C.UTF-8 shows the glyphs"},
      {"C.UTF-8", ""},
  };
  for (const auto& [locale, notice] : cases) {
    SCOPED_TRACE(locale);
    TmuxOptions options;
    options.lang = locale;
    ProgramRun run({}, options);
    run.Launch();
    Tmux& tmux = *run.tmux;
    LeaveThroughARestart(tmux);
    ASSERT_EQ(tmux.ExitStatus(), 0) << Dump(tmux.Capture());

    const Rows screen = tmux.CaptureWithHistory();
    const auto said = [&](const std::string& row) { return row.starts_with("qp: "); };
    EXPECT_EQ(std::count_if(screen.begin(), screen.end(), said), notice.empty() ? 0 : 1)
        << Dump(screen);
    if (notice.empty()) continue;
    // The notice comes right behind the last screen, which stays in view.
    const auto found = std::find(screen.begin(), screen.end(), notice);
    ASSERT_NE(found, screen.end()) << Dump(screen);
    ASSERT_NE(found, screen.begin()) << Dump(screen);
    EXPECT_TRUE((found - 1)->ends_with("Run again (Y/N)? --> N")) << Dump(screen);
  }
}

// Without the glyphs the bar of every prompt and numbered line stands in as |, apart from the
// text's own blocks: in a file drawn with them, where a line begins still shows.
TEST(Program, UnderAsciiTheBarOfPromptsAndLinesStandsApartFromBlocks) {
  TmuxOptions options;
  options.lang = "C";
  ProgramRun run(std::vector<DriveFile>{{"BLOCKS.TXT", "\xdb\xdc\xdd\xde\xdf\r\n\x1a"}},
                 options);  // codes 219 to 223
  ASSERT_TRUE(run.StartNamingFile("BLOCKS.TXT"));
  Tmux& tmux = *run.tmux;
  tmux.Type("L1");
  tmux.Press("Enter");
  ASSERT_TRUE(tmux.WaitForText("[  1] |##|##"));
  EXPECT_TRUE(tmux.WaitForText("      |# Lines are numbered 1 to 1"));
  tmux.Type("/");
  EXPECT_TRUE(LeaveProgram(tmux));
}

// `qp FILE` answers the first question with FILE, as if it were typed there.
TEST(Program, AFileOnTheCommandLineIsOpenedAsIfTyped) {
  const std::vector<DriveFile> files = {{"NOTE.TXT", "one\r\ntwo\r\n"}};
  ProgramRun existing(files);
  EXPECT_TRUE(existing.StartNamingFile("note.txt", "Lines are numbered 1 to 2"));
  EXPECT_TRUE(LeaveProgram(*existing.tmux));

  ProgramRun folder(files);
  std::filesystem::create_directory(folder.drive.Path() / "FOLDER");
  ASSERT_TRUE(folder.StartNamingFile("FOLDER", "*** Bad file name ***"));
  ASSERT_TRUE(folder.tmux->WaitFor(
      [](const Rows& rows) {
        return rows.size() > 12 &&
               rows[8] == Prefix + "? = Dir or <Enter> to create a NEW file : FOLDER" &&
               rows[9] == Prefix + "*** Bad file name ***" &&
               rows[11] == Prefix + "? = Dir or <Enter> to create a NEW file :";
      },
      "the name typed, refused and asked for again"));
}

// The drives in other folders: QP_DRIVE_A and QP_DRIVE_B, and -a and -b, which win over them.
TEST(Program, TheDrivesCanBeMappedToOtherFolders) {
  TemporaryDirectory start;
  TemporaryDirectory floppyA;
  TemporaryDirectory floppyB;
  TemporaryDirectory other;
  floppyA.Write("ON_A.TXT", "a\r\n");
  floppyB.Write("ON_B.TXT", "b\r\n");
  TmuxOptions options = InDirectory(start.Path());
  options.environment = {"QP_DRIVE_A=" + floppyA.Path().string(),
                         "QP_DRIVE_B=" + other.Path().string()};
  ProgramRun run({}, options);
  run.Launch({"-b", floppyB.Path().string()});
  Tmux& tmux = *run.tmux;
  for (const char* drive : {"A", "B"}) {
    ASSERT_TRUE(tmux.WaitForText(FirstQuestion));
    tmux.Type("?");
    tmux.Press("Enter");
    tmux.Type(drive);
  }
  ASSERT_TRUE(tmux.WaitForText("ON_B    .TXT"));
  EXPECT_TRUE(tmux.WaitForText("ON_A    .TXT"));
  tmux.Type("b:on_b.txt");
  tmux.Press("Enter");
  EXPECT_TRUE(tmux.WaitForText("Lines are numbered 1 to 1"));
  EXPECT_TRUE(LeaveProgram(tmux));
}

}  // namespace
}  // namespace qp
