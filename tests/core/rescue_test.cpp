// Keeping the text when the program ends without being asked to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified
using Rescue = EditorFixture;
namespace fs = std::filesystem;

const std::string Break = "\x03";

TEST_F(Rescue, BreakKeepsANewTextInQpSav) {
  keys.Add({"\r", "first\r", "second\r", Break});
  EXPECT_TRUE(Play());
  EXPECT_EQ(driveA.Read("QP.SAV"), "first\r\nsecond\r\n\x1a");
  EXPECT_EQ(RowsFrom(5, 6), (Rows{"[  3] ▌", "*Break*"}));
  EXPECT_EQ(fs::status(driveA.path() / "QP.SAV").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Rescue, TheFileGoesBesideTheFileBeingEdited) {
  driveB.Write("NOTE.TXT", "old\r\n");
  keys.Add({"B:NOTE.TXT\r", "A\r", "new\r", "\r", Break});
  EXPECT_TRUE(Play());
  EXPECT_EQ(driveB.Read("NOTE.TXT.SAV"), "old\r\nnew\r\n\x1a");
  EXPECT_EQ(driveB.Read("NOTE.TXT"), "old\r\n") << "the file itself is left alone";
}

TEST_F(Rescue, ATakenNameIsNeverOverwrittenNorFollowed) {
  driveA.Write("LETTER.TXT.SAV", "earlier rescue");
  driveA.Write("victim", "untouched");
  fs::create_symlink(driveA.path() / "victim", driveA.path() / "LETTER.TXT.SAV.1");
  Hold({"text"});
  editor.FileSpec = "LETTER.TXT";
  keys.Add({"I\r", "more\r", "A\r", Break});
  EXPECT_TRUE(Play(Continuation::PromptEntry));
  EXPECT_EQ(driveA.Read("LETTER.TXT.SAV"), "earlier rescue");
  EXPECT_EQ(driveA.Read("victim"), "untouched");
  EXPECT_EQ(driveA.Read("LETTER.TXT.SAV.2"), "more\r\ntext\r\n\x1a");
}

TEST_F(Rescue, ATextAsLoadedOrSavedNeedsNoKeeping) {
  driveA.Write("SAME.TXT", "one\r\ntwo\r\n");
  keys.Add({"SAME.TXT\r", Break});
  EXPECT_TRUE(Play());
  EXPECT_FALSE(fs::exists(driveA.path() / "SAME.TXT.SAV"));

  test::Session saved{"I\r", "x\r", "S\r", "OUT.TXT\r", Break};
  saved.Hold({"a"});
  EXPECT_TRUE(saved.Play(Continuation::PromptEntry));
  EXPECT_FALSE(fs::exists(saved.driveA.path() / "OUT.TXT.SAV"));
}

TEST_F(Rescue, AMergedTextIsKept) {
  driveA.Write("ONE.TXT", "one\r\n");
  driveA.Write("TWO.TXT", "two\r\n");
  keys.Add({"ONE.TXT\r", "&\r", "TWO.TXT\r", Break});
  EXPECT_TRUE(Play());
  EXPECT_EQ(driveA.Read("TWO.TXT.SAV"), "one\r\ntwo\r\n\x1a");
}

TEST_F(Rescue, AnEmptyTextLeavesNoFile) {
  keys.Add({"X\r", Break});
  EXPECT_TRUE(Play());
  EXPECT_TRUE(fs::is_empty(driveA.path()));
}

TEST_F(Rescue, AnUnwritablePlaceGivesWayToTheNextDrive) {
  Hold({"kept"});
  editor.FileSpec = "C:NOWHERE.TXT";  // no such drive
  keys.Add({Break});
  EXPECT_TRUE(Play(Continuation::PromptEntry));
  EXPECT_EQ(driveA.Read("QP.SAV"), "kept\r\n\x1a");
}

}  // namespace
}  // namespace qp
