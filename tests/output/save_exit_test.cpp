#include "output/save_exit.hpp"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>

#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified
using Save = EditorFixture;

const std::string SavePrompt = Prefix + "X=eXit.  New Filespec to SAVE or <Enter>:";

// The bytes a save of the session's text writes.
std::string SavedBytes(const Session& session) {
  std::string bytes;
  for (const Text& line : session.Lines())
    bytes += line + "\r\n";
  return bytes + "\x1a";
}

TEST_F(Save, WritesEveryLineInTheTextFileFormat) {
  Hold({"a", "", "bc"});
  keys.Add({"S\r", "OUT.TXT\r", "S\r", "\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(driveA.Read("OUT.TXT"), "a\r\n\r\nbc\r\n\x1a");
  EXPECT_EQ(editor.FileSpec, "OUT.TXT");
  EXPECT_EQ(RowsFrom(3, 8),
            (Rows{Prefix + "Current filespec is:", SavePrompt + " OUT.TXT", StatusLine(3, 0),
                  CommandPrompt("S"), Prefix + "Current filespec is: OUT.TXT", SavePrompt}));
}

TEST_F(Save, XAtThePromptGivesUp) {
  for (const char* answer : {"X", "x"}) {
    test::Session session{"S\r", Text(answer) + "\r"};
    session.Hold({"a"});
    session.editor.FileSpec = "KEEP.TXT";
    session.Play(Continuation::PromptEntry);
    EXPECT_EQ(session.editor.FileSpec, "KEEP.TXT");
    EXPECT_FALSE(std::filesystem::exists(session.driveA.path() / "KEEP.TXT"));
    EXPECT_EQ(session.Row(5), StatusLine(1, 0));
  }
}

TEST_F(Save, AnswersLikeXAreFileNames) {
  for (const char* answer : {" X", "XX"}) {
    test::Session session{"S\r", Text(answer) + "\r"};
    session.Hold({"a"});
    session.Play(Continuation::PromptEntry);
    EXPECT_EQ(session.driveA.Read(answer), "a\r\n\x1a") << answer;
  }
}

TEST_F(Save, ABadNameAsksForAnotherOne) {
  Hold({"a"});
  keys.Add({"S\r", "bad?name\r", "X\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(RowsFrom(4, 8), (Rows{SavePrompt + " bad?name", Prefix + "*** Bad file name ***",
                                  SavePrompt + " X", StatusLine(1, 0), CommandPrompt()}));
  EXPECT_EQ(editor.FileSpec, "bad?name");
}

TEST_F(Save, AMissingFolderIsNotFoundAndEnterTriesTheNameAgain) {
  Hold({"a"});
  keys.Add({"S\r", "nodir/x.txt\r", "\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(RowsFrom(5, 8), (Rows{Prefix + "*** File not found ***", SavePrompt,
                                  Prefix + "*** File not found ***", SavePrompt}));
}

TEST_F(Save, AFullDiskIsReportedAndTheOldFileKept) {
  if (::mount("tmpfs", driveA.path().c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a small disk needs root";
  driveA.Write("BIG.TXT", "old\r\n\x1a");
  for (int n = 0; n < 999; ++n)
    editor.TextBuffer[++editor.LineCount] = Text(200, 'x');
  keys.Add({"S\r", "BIG.TXT\r"});
  Play(Continuation::PromptEntry);
  const std::string report = Row(5);
  EXPECT_EQ(report.substr(0, Prefix.size() + 15), Prefix + "*** Error 61 in") << report;
  EXPECT_EQ(RowsFrom(6, 11), Join({HelpBox(), {StatusLine(999, 0)}}));
  EXPECT_EQ(driveA.Read("BIG.TXT"), "old\r\n\x1a");
  EXPECT_EQ(editor.LineCount, 999);
  ::umount(driveA.path().c_str());
}

// A file with a second name is saved by copying the text into it, which needs room for the text
// twice over; when that copy fails, the report is followed by the file that holds the text.
TEST_F(Save, AFailedCopyNamesTheFileThatHoldsTheText) {
  if (::mount("tmpfs", driveA.path().c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "mounting a small disk needs root";
  driveA.Write("F", "old\r\n");
  std::filesystem::create_hard_link(driveA.path() / "F", driveA.path() / "G");
  for (int n = 0; n < 200; ++n)
    editor.TextBuffer[++editor.LineCount] = Text(200, 'x');
  keys.Add({"S\r", "F\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(Row(5), Prefix + "*** Error 61 in line 5130  ***");
  const std::string kept = Row(6).substr(Prefix.size() + 26);
  EXPECT_EQ(Row(6), Prefix + "The whole text is kept in " + kept);
  EXPECT_EQ(std::filesystem::path(kept).parent_path(), driveA.path());
  EXPECT_EQ(RowsFrom(7, 12), Join({HelpBox(), {StatusLine(200, 0)}}));
  std::ifstream in(kept, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), SavedBytes(*this));
  ::umount(driveA.path().c_str());
}

}  // namespace
}  // namespace qp
