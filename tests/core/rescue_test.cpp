// Keeping the text when the program ends without being asked to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified
using Rescue = EditorFixture;
namespace fs = std::filesystem;

// The code of Ctrl+C. As the last key of a script it ends the run by way of the break, after which
// the drives show what was kept.
const std::string Break = "\x03";

TEST_F(Rescue, BreakKeepsANewTextInQpSav) {
  keys.Add({"\r", "first\r", "second\r", Break});
  EXPECT_TRUE(Play());
  EXPECT_EQ(driveA.Read("QP.SAV"), "first\r\nsecond\r\n\x1a");
  EXPECT_EQ(RowsFrom(5, 6), (Rows{"[  3] ▌", "*Break*"}));
  // The kept text may be private, so only its owner may read or write it. The mask leaves the nine
  // permission bits for the comparison.
  EXPECT_EQ(fs::status(driveA.Path() / "QP.SAV").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Rescue, TheFileGoesBesideTheFileBeingEdited) {
  driveB.Write("NOTE.TXT", "old\r\n");
  // Loads the file from drive B, adds a line, ends adding with an empty line and breaks at the
  // command prompt. The kept text lies on drive B, although drive A could take it too.
  keys.Add({"B:NOTE.TXT\r", "A\r", "new\r", "\r", Break});
  EXPECT_TRUE(Play());
  EXPECT_EQ(driveB.Read("NOTE.TXT.SAV"), "old\r\nnew\r\n\x1a");
  EXPECT_EQ(driveB.Read("NOTE.TXT"), "old\r\n") << "the file itself is left alone";
}

TEST_F(Rescue, AFileInTheRootOfADriveIsKeptInThatDrive) {
  Hold({"kept"});
  editor.FileSpec = editor.TextFile = "B:\\NOTE.TXT";
  keys.Add({Break});
  EXPECT_TRUE(Play(Continuation::PromptEntry));
  EXPECT_EQ(driveB.Read("NOTE.TXT.SAV"), "kept\r\n\x1a");
  // The root of drive B is a folder of the host; taking the backslash for the host's own root
  // would put the file here.
  EXPECT_FALSE(fs::exists("/NOTE.TXT.SAV"));
}

TEST_F(Rescue, ATakenNameIsNeverOverwrittenNorFollowed) {
  driveA.Write("LETTER.TXT.SAV", "earlier rescue");
  driveA.Write("victim", "untouched");
  // A link occupies the second name. Writing through it would overwrite the victim, so a link
  // counts as a taken name and the search goes on to .2.
  fs::create_symlink(driveA.Path() / "victim", driveA.Path() / "LETTER.TXT.SAV.1");
  Hold({"text"});
  editor.FileSpec = editor.TextFile = "LETTER.TXT";
  // The break arrives while A waits for a line. That unfinished command adds nothing, but the
  // inserted line is kept.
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
  EXPECT_FALSE(fs::exists(driveA.Path() / "SAME.TXT.SAV"));

  // Here the text was changed, but S wrote it out before the break, so it counts as unchanged
  // again.
  test::Session saved{"I\r", "x\r", "S\r", "OUT.TXT\r", Break};
  saved.Hold({"a"});
  EXPECT_TRUE(saved.Play(Continuation::PromptEntry));
  EXPECT_FALSE(fs::exists(saved.driveA.Path() / "OUT.TXT.SAV"));
}

// The kept file is named after the file the text came from, not after what was typed since: a
// merged file, or the "?" that a drive question left behind.
TEST(RescueOfAChangedText, TheKeptFileIsNamedAfterTheTextsOwnFile) {
  // In each case the text differs from its file when the break comes. A merge does not rename it,
  // whereas saving as OTHER.TXT does, and a text that never had a file stays with QP.SAV even
  // after merging a named one.
  const struct {
    const char* what;
    std::vector<std::string> keys;
    const char* kept;
  } cases[] = {
      {"merged", {"ONE.TXT\r", "&\r", "TWO.TXT\r", Break}, "ONE.TXT.SAV"},
      {"drive question", {"ONE.TXT\r", "I1\r", "new\r", "&\r", "?\r", "C", Break}, "ONE.TXT.SAV"},
      {"saved under another name",
       {"ONE.TXT\r", "S\r", "OTHER.TXT\r", "&\r", "TWO.TXT\r", Break},
       "OTHER.TXT.SAV"},
      {"new, then merged", {"\r", "new\r", "\r", "&\r", "TWO.TXT\r", Break}, "QP.SAV"},
  };
  for (const auto& [what, keys, kept] : cases) {
    SCOPED_TRACE(what);
    Session session;
    session.driveA.Write("ONE.TXT", "one\r\n");
    session.driveA.Write("TWO.TXT", "two\r\n");
    for (const std::string& key : keys)
      session.keys.Add({key});
    EXPECT_TRUE(session.Play());
    // Comparing the whole list also shows that the text was kept once and in no second place.
    EXPECT_EQ(session.editor.rescues.keptIn, std::vector<fs::path>{session.driveA.Path() / kept});
  }
}

// An exception the editor does not expect, from memory or a library, ends the run, and the text
// is kept as for a signal.
TEST(RescueOfAChangedText, AnUnexpectedExceptionKeepsTheText) {
  const struct {
    std::function<void()> thrower;
    const char* said;
  } cases[] = {
      {[] { throw std::length_error("a length beyond the limit"); }, "a length beyond the limit"},
      {[] { throw std::bad_alloc(); }, "std::bad_alloc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    Session session;
    session.driveA.Write("FILE.TXT", "one\r\n");
    // The exception starts in the printer callback, deep inside the P command, so it has to pass
    // through the running command before the text can be kept.
    session.editor.printer = [&](std::string_view) { c.thrower(); };
    session.keys.Add({"FILE.TXT\r", "I1\r", "two\r", "P\r", "N", "\r", "\r"});
    // RunProgram is called directly because its result carries the message of the exception in
    // `unexpected`.
    const ProgramEnd end = RunProgram(session.editor);
    EXPECT_EQ(end.unexpected, c.said);
    EXPECT_EQ(session.driveA.Read("FILE.TXT.SAV"), "one\r\ntwo\r\n\x1a");
    EXPECT_EQ(session.editor.rescues.keptIn,
              std::vector<fs::path>{session.driveA.Path() / "FILE.TXT.SAV"});
    EXPECT_EQ(session.driveA.Read("FILE.TXT"), "one\r\n");
  }
}

TEST_F(Rescue, AnEmptyTextLeavesNoFile) {
  keys.Add({"X\r", Break});
  EXPECT_TRUE(Play());
  // The whole folder is checked, so a file of any name would be noticed, not only QP.SAV.
  EXPECT_TRUE(fs::is_empty(driveA.Path()));
}

TEST_F(Rescue, AnUnwritablePlaceGivesWayToTheNextDrive) {
  Hold({"kept"});
  editor.TextFile = "C:NOWHERE.TXT";  // no such drive
  keys.Add({Break});
  EXPECT_TRUE(Play(Continuation::PromptEntry));
  // The fallback on drive A uses the general name QP.SAV, not NOWHERE.TXT.SAV.
  EXPECT_EQ(driveA.Read("QP.SAV"), "kept\r\n\x1a");
}

// Sets an environment variable for the life of a test, restoring it afterwards.
class Environment {
 public:
  Environment(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a string, since the pointer from getenv may no longer hold
    // after setenv. A variable that was not set leaves `old_` empty.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~Environment() {
    // A variable that did not exist is removed again, because an empty value is not the same as
    // none.
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  // A copy would restore the variable a second time, possibly while the test still needs the new
  // value.
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  // Not owned: the name must outlive the object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

// After each command the break key keeps the text exactly when the command changed it.
TEST(RescueOfAChangedText, OnlyAChangedTextIsKept) {
  // The quoted capitals give the quoted case command something to change; without them its case
  // would expect a change that cannot happen.
  const std::string file = "one\r\ntwo\r\n\"QUOTED\"\r\n";
  // Each script ends back at a point where the break added below is read as a key of its own. The
  // merge case reads FILE.TXT into itself, which doubles the lines and so counts as a change.
  // Commands that are given up, refused or find nothing must leave the text counted as unchanged.
  const struct {
    const char* command;
    std::vector<std::string> keys;
    bool changes;
  } cases[] = {
      {"add", {"A\r", "new\r", "\r"}, true},
      {"insert", {"I1\r", "new\r"}, true},
      {"copy", {"C1\r", "2\r"}, true},
      {"delete", {"D1\r", "Y"}, true},
      {"edit", {"E1\r", "D\r"}, true},
      {"code replacement", {"R\r", "A", "111\r", "79\r", "N"}, true},
      {"string replacement", {"R\r", "S", "one\r", "ONE\r", "N"}, true},
      {"quoted case", {"R\r", "C"}, true},
      {"merge", {"&\r", "FILE.TXT\r"}, true},
      {"list", {"L1\r", "/", "z"}, false},  // z: typed ahead, which the view swallows
      {"find", {"F\r", "o\r"}, false},
      {"edit quit", {"E1\r", "Q"}, false},
      {"copy given up", {"C1\r", "X\r"}, false},
      {"delete refused", {"D1\r", "N"}, false},
      {"replacement finding nothing", {"R\r", "S", "zzz\r", "y\r", "N"}, false},
      {"code view", {"R\r", "V"}, false},
      {"print", {"P\r", "N", "1\r", "3\r"}, false},
      {"memory", {"K\r"}, false},
      {"merge given up", {"&\r", "X\r"}, false},
  };
  for (const auto& [command, keys, changes] : cases) {
    SCOPED_TRACE(command);
    Session session;
    session.driveA.Write("FILE.TXT", file);
    session.keys.Add({"FILE.TXT\r"});
    for (const std::string& key : keys)
      session.keys.Add({key});
    session.keys.Add({Break});
    EXPECT_TRUE(session.Play());
    // The drive and the editor's own record must agree: a changed text gives one file and one
    // entry, an unchanged one neither.
    EXPECT_EQ(fs::exists(session.driveA.Path() / "FILE.TXT.SAV"), changes);
    EXPECT_EQ(session.editor.rescues.keptIn.size(), changes ? 1u : 0u);
    EXPECT_EQ(session.driveA.Read("FILE.TXT"), file) << "the file itself is left alone";
  }
}

// "Was text file saved? Y" is taken only as far as it is true.
TEST(RescueOfAChangedText, LeavingWithYesKeepsAnUnsavedTextAcrossARestart) {
  // Y after X claims that the text was saved, and the last key decides between the end and a
  // restart. The claim holds only in the last two cases; in the first two the text must be kept
  // all the same.
  const struct {
    const char* what;
    std::vector<std::string> keys;
    bool kept;
  } cases[] = {
      {"changed, then the end", {"I1\r", "new\r", "X\r", "Y", "N"}, true},
      {"changed, then a restart", {"I1\r", "new\r", "X\r", "Y", "Y"}, true},
      {"saved, then the end", {"I1\r", "new\r", "S\r", "\r", "X\r", "Y", "N"}, false},
      {"as loaded, then the end", {"X\r", "Y", "N"}, false},
  };
  for (const auto& [what, keys, kept] : cases) {
    SCOPED_TRACE(what);
    Session session;
    session.driveA.Write("FILE.TXT", "one\r\n");
    session.keys.Add({"FILE.TXT\r"});
    for (const std::string& key : keys)
      session.keys.Add({key});
    session.Play();
    const fs::path rescue = session.driveA.Path() / "FILE.TXT.SAV";
    // `keptIn` still names the file after the restart, so starting over does not drop the record
    // of what was kept.
    EXPECT_EQ(session.editor.rescues.keptIn,
              kept ? std::vector<fs::path>{rescue} : std::vector<fs::path>{});
    if (kept) {
      EXPECT_EQ(session.driveA.Read("FILE.TXT.SAV"), "one\r\nnew\r\n\x1a");
    }
    // Nothing counts as lost in any of the cases, whether the text was kept or had no need of it.
    EXPECT_FALSE(session.editor.rescues.lost);
  }
}

// With no drive to take it, the text goes to the user's temporary folder, else to the system's.
TEST(RescuePlaces, WithNoDriveToTakeItTheTextGoesToATemporaryFolder) {
  TemporaryDirectory temporary;
  // Both passes share `temporary`. The second points TMPDIR at a subfolder that was never created,
  // so the text has to go on to the system's folder.
  for (const bool usersFolderGone : {false, true}) {
    SCOPED_TRACE(usersFolderGone ? "$TMPDIR gone" : "$TMPDIR");
    Session session;
    // With the folders behind both drives removed, no drive can take the file.
    fs::remove_all(session.driveA.Path());
    fs::remove_all(session.driveB.Path());
    const fs::path users = usersFolderGone ? temporary.Path() / "gone" : temporary.Path();
    // Lives until the end of the pass, so it is in force during Play and the next pass starts from
    // the original value.
    const Environment tmpdir("TMPDIR", users.string());
    session.Hold({"kept"});
    session.editor.TextFile = "NOTE.TXT";
    session.keys.Add({Break});
    EXPECT_TRUE(session.Play(Continuation::PromptEntry));
    const fs::path kept =
        (usersFolderGone ? session.systemTemporary.Path() : users) / "NOTE.TXT.SAV";
    EXPECT_EQ(session.editor.rescues.keptIn, std::vector<fs::path>{kept});
    // An empty result means that nothing was written there: as long as the user's folder works,
    // the system's stays unused.
    EXPECT_EQ(session.systemTemporary.Read("NOTE.TXT.SAV"), usersFolderGone ? "kept\r\n\x1a" : "");
  }
  // The file from the first pass is still there after the second, which wrote elsewhere.
  EXPECT_EQ(temporary.Read("NOTE.TXT.SAV"), "kept\r\n\x1a");
}

TEST(RescuePlaces, WithNoPlaceAtAllTheLossIsNoted) {
  Session session;
  fs::remove_all(session.driveA.Path());
  fs::remove_all(session.driveB.Path());
  fs::remove_all(session.systemTemporary.Path());
  // The path lies inside a folder removed above, so TMPDIR gives no place either and every
  // fallback fails.
  const Environment tmpdir("TMPDIR", (session.driveA.Path() / "gone").string());
  session.Hold({"lost"});
  session.keys.Add({Break});
  EXPECT_TRUE(session.Play(Continuation::PromptEntry));
  EXPECT_TRUE(session.editor.rescues.keptIn.empty());
  // Failing everywhere does not throw out of Play. The run still ends as a break, with no entry in
  // `keptIn` and the loss recorded in `lost`.
  EXPECT_TRUE(session.editor.rescues.lost);
}

}  // namespace
}  // namespace qp
