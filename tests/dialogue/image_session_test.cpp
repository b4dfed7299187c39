// Whole sessions on a drive that is a floppy image: loading, the listing, merging, saving and
// the questions before a save, and the text kept when the program must end.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/scripted_keys.hpp"
#include "core/editor.hpp"
#include "dialogue/command_loop.hpp"
#include "support/disk_images.hpp"
#include "support/expected_rows.hpp"
#include "support/screen_rows.hpp"
#include "support/temporary_directory.hpp"
#include "support/text_lines.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified

const std::string SavePrompt = Prefix + "X=eXit.  New Filespec to SAVE or <Enter>:";

// The editor with drive A: a floppy image and drive B: a folder.
struct FloppySession : ::testing::Test {
  TestImage image;
  TemporaryDirectory driveB;
  ScriptedKeys keys;
  Console console{keys};
  FileSystem files{image.Path(), driveB.Path()};
  Editor editor{console, files, [](std::string_view) {}};

  void SetUp() override {
    ASSERT_TRUE(image.Made());
    image.Put("AUTOEXEC.BAT", "ECHO OFF\r\n");
    image.MakeFolder("DOS");
    image.Put("DOS/CONFIG.SYS", "FILES=20\r\n");
  }
  // Runs the program until it waits for a key the script does not hold, then clears the screen,
  // so that what follows shows from the top row.
  void Play(std::initializer_list<ScriptedKeys::Typed> script,
            Continuation from = Continuation::PromptEntry) {
    keys.Add(script);
    try {
      RunProgram(editor, from);
    } catch (const KeysExhausted&) {
    }
  }
  std::string Row(int row) const { return ShownRow(console.screen, row); }
};

TEST_F(FloppySession, LoadListMergeAndSave) {
  image.Put("averylongname.text", "");
  Play({"?\r", "a"}, Continuation::StartAfresh);
  EXPECT_EQ(Row(12), "AUTOEXEC.BAT AVERYL~1.TEX");

  Play({"A:AUTOEXEC.BAT\r", "A\r", "REM QP\r", "\r", "&\r", "A:\\DOS\\config.sys\r"},
       Continuation::LoadDialogue);
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"ECHO OFF", "REM QP", "FILES=20"}));
  EXPECT_EQ(editor.FileSpec, "A:\\DOS\\config.sys");

  // The merged file is another file than the one the text came from.
  console.screen.Clear();
  Play({"S\r", "\r", "n", "A:AUTOEXEC.BAT\r"});
  EXPECT_EQ(Row(5), Prefix + "File exists - replace it (Y/N)? --> N");
  EXPECT_EQ(Row(6), SavePrompt + " A:AUTOEXEC.BAT");
  EXPECT_EQ(Row(7), StatusLine(3, 1));
  EXPECT_EQ(image.Get("AUTOEXEC.BAT"), "ECHO OFF\r\nREM QP\r\nFILES=20\r\n\x1a");
  EXPECT_EQ(image.Get("DOS/CONFIG.SYS"), "FILES=20\r\n");
  EXPECT_TRUE(image.IsClean());
}

// The questions before a save look at a file in an image as at any other.
TEST_F(FloppySession, AFileChangedInTheImageOrLoadedInPartIsAskedFor) {
  image.Put("PART.TXT",
            "one\r\n\x1a"
            "more\r\n");
  Play({"A:PART.TXT\r"}, Continuation::StartAfresh);
  console.screen.Clear();
  Play({"S\r", "\r", "n", "X\r"});
  EXPECT_EQ(Row(5), Prefix + "File on disk holds more than the text - replace it (Y/N)? --> N");

  Play({"X\r", "y", "y", "A:AUTOEXEC.BAT\r"});
  image.Put("DOS/OTHER.TXT", "not this file\r\n");
  console.screen.Clear();
  Play({"S\r", "\r"});
  EXPECT_EQ(Row(4), SavePrompt);
  EXPECT_EQ(Row(5), StatusLine(1, 1)) << "a change elsewhere in the image asks nothing";

  image.Put("AUTOEXEC.BAT", "ECHO ON\r\n");
  console.screen.Clear();
  Play({"S\r", "\r", "y"});
  EXPECT_EQ(Row(5),
            Prefix + "File on disk has changed since it was read - replace it (Y/N)? --> Y");
  EXPECT_EQ(image.Get("AUTOEXEC.BAT"), "ECHO OFF\r\n\x1a");
}

// No text is ever kept inside an image: the next place in the order that is a folder takes it.
TEST_F(FloppySession, TheTextIsKeptOutsideTheImage) {
  const std::string before = image.Bytes();
  Play({"A:AUTOEXEC.BAT\r", "A\r", "REM unsaved\r", "\r", "\x03"}, Continuation::StartAfresh);
  EXPECT_EQ(driveB.Read("QP.SAV"), "ECHO OFF\r\nREM unsaved\r\n\x1a");
  EXPECT_TRUE(image.Bytes() == before);
}

}  // namespace
}  // namespace qp
