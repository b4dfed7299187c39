#include "output/save_exit.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>

#include "dialogue/error_handler.hpp"
#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"
#include "support/mounted_disk.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified
using Save = EditorFixture;

const std::string SavePrompt = Prefix + "X=eXit.  New Filespec to SAVE or <Enter>:";
const std::string HoldsMoreQuestion =
    Prefix + "File on disk holds more than the text - replace it (Y/N)? --> ";
const std::string ChangedQuestion =
    Prefix + "File on disk has changed since it was read - replace it (Y/N)? --> ";
const std::string ExistsQuestion = Prefix + "File exists - replace it (Y/N)? --> ";

// Loads through the load dialogue, then clears the screen, so that what follows shows from the
// top row.
void Load(Session& session, std::initializer_list<ScriptedKeys::Typed> keys) {
  // Play without an argument starts at the load dialogue, unlike the PromptEntry used for the
  // saves.
  session.keys.Add(keys);
  session.Play();
  session.console.screen.Clear();
}

// The bytes a save of the session's text writes.
std::string SavedBytes(const Session& session) {
  std::string bytes;
  for (const Text& line : LinesOf(session.editor))
    bytes += line + "\r\n";
  // The end mark follows the last line end and is written once, even for a text without lines.
  return bytes + "\x1a";
}

// Leaves out the end mark, so a file made from this simply stops after its last line.
std::string NumberedLines(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n)
    bytes += "line " + std::to_string(n) + "\r\n";
  return bytes;
}

TEST_F(Save, WritesEveryLineInTheTextFileFormat) {
  Hold({"a", "", "bc"});
  // The second S is answered with Enter alone, which takes the name kept from the first save.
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
    SCOPED_TRACE(answer);
    test::Session session{"S\r", Text(answer) + "\r"};
    session.Hold({"a"});
    session.editor.FileSpec = "KEEP.TXT";
    session.Play(Continuation::PromptEntry);
    EXPECT_EQ(session.editor.FileSpec, "KEEP.TXT");
    EXPECT_FALSE(std::filesystem::exists(session.driveA.Path() / "KEEP.TXT"));
    EXPECT_EQ(session.Row(5), StatusLine(1, 0));
  }
}

// Only the single letter leaves the prompt. The leading blank of " X" is not trimmed but becomes
// part of the file name.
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
  // The refused name stays the current one, even after leaving with X.
  EXPECT_EQ(editor.FileSpec, "bad?name");
}

// The name stays current after the failure, so Enter alone meets the same missing folder and
// brings the same message.
TEST_F(Save, AMissingFolderIsNotFoundAndEnterTriesTheNameAgain) {
  Hold({"a"});
  keys.Add({"S\r", "nodir/x.txt\r", "\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(RowsFrom(5, 8), (Rows{Prefix + "*** File not found ***", SavePrompt,
                                  Prefix + "*** File not found ***", SavePrompt}));
}

// However a load took less than the file holds, saving over that file asks first; N asks for
// another name, Y saves, and the file saved then holds the text, so a second save asks nothing.
TEST_F(Save, OverAFileLoadedInPartAsksFirst) {
  struct Case {
    std::string name;
    std::string bytes;                                // of the file F
    std::initializer_list<ScriptedKeys::Typed> load;  // the keys that load it
  };
  const Case cases[] = {
      {"more than 999 lines", NumberedLines(1005), {"F\r"}},
      {"an end mark inside",
       "a\r\n\x1a"
       "b\r\n",
       {"F\r"}},
      {"a line over 255", Text(300, 'x') + "\r\n", {"F\r"}},
      {"more than is read", "a\r\n" + Text(5 << 20, '\0') + "far\r\n", {"F\r"}},
      {"merged into a full text", "f1\r\nf2\r\n", {"BIG\r", "&\r", "F\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto session = [&] {
      auto s = std::make_unique<Session>();
      s->driveA.Write("F", c.bytes);
      s->driveA.Write("BIG", NumberedLines(998));
      Load(*s, c.load);
      return s;
    };
    const auto status = [](const Session& s) { return StatusLine(s.editor.LineCount, 1); };

    auto refused = session();
    refused->keys.Add({"S\r", "\r", "n", "X\r"});
    refused->Play(Continuation::PromptEntry);
    EXPECT_EQ(refused->RowsFrom(4, 8), (Rows{SavePrompt, HoldsMoreQuestion + "N", SavePrompt + " X",
                                             status(*refused), CommandPrompt()}));
    EXPECT_EQ(refused->driveA.Read("F"), c.bytes);

    auto replaced = session();
    replaced->keys.Add({"S\r", "\r", "y", "S\r", "\r"});
    replaced->Play(Continuation::PromptEntry);
    EXPECT_EQ(replaced->RowsFrom(4, 10),
              (Rows{SavePrompt, HoldsMoreQuestion + "Y", status(*replaced), CommandPrompt("S"),
                    Prefix + "Current filespec is: F", SavePrompt, status(*replaced)}));
    EXPECT_EQ(replaced->driveA.Read("F"), SavedBytes(*replaced));

    auto elsewhere = session();
    elsewhere->keys.Add({"S\r", "OTHER\r"});
    elsewhere->Play(Continuation::PromptEntry);
    EXPECT_EQ(elsewhere->RowsFrom(4, 5), (Rows{SavePrompt + " OTHER", status(*elsewhere)}));
    EXPECT_EQ(elsewhere->driveA.Read("OTHER"), SavedBytes(*elsewhere));
    EXPECT_EQ(elsewhere->driveA.Read("F"), c.bytes);
  }
}

// A file that someone else changed since the load is not overwritten unasked.
TEST_F(Save, OverAFileChangedOnDiskAsksFirst) {
  struct Case {
    std::string name;
    std::function<void(Session&)> change;
  };
  const Case cases[] = {
      {"a line appended",
       [](Session& s) { std::ofstream(s.driveA.Path() / "F", std::ios::app) << "theirs\r\n"; }},
      {"replaced by another file",
       [](Session& s) {
         s.driveA.Write("NEW", "theirs\r\n");
         std::filesystem::rename(s.driveA.Path() / "NEW", s.driveA.Path() / "F");
       }},
      {"saved by a second editor",
       [](Session& s) {
         FileSystem second(s.driveA.Path(), s.driveB.Path());
         second.OpenForInput("F");
         second.CloseAllFiles();
         second.OpenForOutput("F");
         second.WriteTextLine("theirs");
         second.CloseAllFiles();
       }},
  };
  for (const Case& c : cases) {
    for (const char* answer : {"y", "n"}) {
      SCOPED_TRACE(c.name + " and " + answer);
      Session session;
      session.driveA.Write("F", "mine\r\n");
      Load(session, {"F\r"});
      c.change(session);
      const std::string changed = session.driveA.Read("F");
      session.keys.Add({"S\r", "\r", answer, "X\r"});
      session.Play(Continuation::PromptEntry);
      const bool yes = *answer == 'y';
      EXPECT_EQ(session.Row(5), ChangedQuestion + (yes ? "Y" : "N"));
      EXPECT_EQ(session.Row(6), yes ? StatusLine(1, 1) : SavePrompt + " X");
      EXPECT_EQ(session.driveA.Read("F"), yes ? "mine\r\n\x1a" : changed);
    }
  }
}

// After a restart the file read before is another file like any other: what was read of it is
// forgotten with the text.
// Saving over an existing file that is neither the file the text was loaded from nor the one it
// was last saved to asks first; that file under any of its names, or a new file, asks nothing.
TEST_F(Save, OverAnotherFileAsksFirst) {
  struct Case {
    std::string name;
    std::initializer_list<ScriptedKeys::Typed> before;  // the keys up to the save
    std::string answer;                                 // to the save prompt
    std::string target;                                 // the file the save writes
    bool asks;
  };
  const Case cases[] = {
      {"after a merge", {"HELLO2.BAS\r", "&\r", "HELLO.BAS\r"}, "", "HELLO.BAS", true},
      {"another existing file", {"HELLO.BAS\r"}, "OTHER.BAS", "OTHER.BAS", true},
      {"a new text", {"\r", "new line\r", "\r"}, "OTHER.BAS", "OTHER.BAS", true},
      {"the file loaded", {"HELLO.BAS\r"}, "", "HELLO.BAS", false},
      {"the file loaded, in another case", {"HELLO.BAS\r"}, "hello.bas", "HELLO.BAS", false},
      {"a second name of the file loaded", {"HELLO.BAS\r"}, "SECOND.BAS", "HELLO.BAS", false},
      {"the file last saved to", {"HELLO.BAS\r", "S\r", "NEW.BAS\r"}, "", "NEW.BAS", false},
      {"the file loaded, after a save elsewhere",
       {"HELLO.BAS\r", "S\r", "NEW.BAS\r"},
       "HELLO.BAS",
       "HELLO.BAS",
       false},
      {"a new name", {"HELLO.BAS\r"}, "NEW.BAS", "NEW.BAS", false},
  };
  for (const Case& c : cases) {
    for (const char* answer : {"y", "n"}) {
      if (!c.asks && *answer == 'n') continue;
      SCOPED_TRACE(c.name + (c.asks ? Text(" and ") + answer : Text()));
      Session session;
      session.driveA.Write("HELLO.BAS", "10 PRINT\r\n");
      session.driveA.Write("HELLO2.BAS", "20 END\r\n");
      session.driveA.Write("OTHER.BAS", "other\r\n");
      std::filesystem::create_hard_link(session.driveA.Path() / "HELLO.BAS",
                                        session.driveA.Path() / "SECOND.BAS");
      Load(session, c.before);
      const std::string before = session.driveA.Read(c.target);
      session.keys.Add({"S\r", c.answer + "\r", answer, "X\r"});
      session.Play(Continuation::PromptEntry);
      const bool saved = !c.asks || *answer == 'y';
      if (c.asks) {
        EXPECT_EQ(session.Row(5), ExistsQuestion + (saved ? "Y" : "N"));
      }
      EXPECT_EQ(session.Row(c.asks ? 6 : 5),
                saved ? StatusLine(session.editor.LineCount, session.editor.CurrentLine)
                      : SavePrompt + " X");
      EXPECT_EQ(session.driveA.Read(c.target), saved ? SavedBytes(session) : before);
    }
  }
}

TEST_F(Save, ARestartForgetsTheFilesRead) {
  driveA.Write("F", Text(300, 'x') + "\r\n");
  keys.Add({"F\r", "X\r", "y", "y", "\r", "new\r", "\r", "S\r", "F\r", "y"});
  Play();
  EXPECT_EQ(Row(9), ExistsQuestion + "Y");
  EXPECT_EQ(driveA.Read("F"), "new\r\n\x1a");
}

// Whatever cuts a save short between its open and its close, a failure, a restart or the end
// of the program, the old file stays as it was and nothing is left beside it.
TEST_F(Save, ASaveCutShortLeavesTheOldFileAsItWas) {
  struct Case {
    std::string name;
    std::function<void(Session&)> cut;
  };
  const Case cases[] = {
      {"a failure", [](Session& s) { ErrorHandler(s.editor, Failure{ErrorCode::Overflow}); }},
      {"a restart", [](Session& s) { ResetProgram(s.editor); }},
      {"the end", [](Session& s) { EndProgram(s.editor); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    session.driveA.Write("F", "old\r\n\x1a");
    session.files.OpenForOutput("F");
    session.files.WriteTextLine("part");
    c.cut(session);
    EXPECT_EQ(session.driveA.Read("F"), "old\r\n\x1a");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(session.driveA.Path()), {}), 1);
  }
}

TEST_F(Save, AFullDiskIsReportedAndTheOldFileKept) {
  MountedDisk disk(driveA.Path(), "size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  driveA.Write("BIG.TXT", "old\r\n\x1a");
  for (int n = 0; n < 999; ++n)
    editor.TextBuffer[++editor.LineCount] = Text(200, 'x');
  keys.Add({"S\r", "BIG.TXT\r", "y"});
  Play(Continuation::PromptEntry);
  const std::string report = Row(6);
  EXPECT_EQ(report.substr(0, Prefix.size() + 15), Prefix + "*** Error 61 in") << report;
  EXPECT_EQ(RowsFrom(7, 12), Join({HelpBox(), {StatusLine(999, 0)}}));
  EXPECT_EQ(driveA.Read("BIG.TXT"), "old\r\n\x1a");
  EXPECT_EQ(editor.LineCount, 999);
}

// A file with a second name is saved by copying the text into it, which needs room for the text
// twice over; when that copy fails, the report is followed by the file that holds the text.
TEST_F(Save, AFailedCopyNamesTheFileThatHoldsTheText) {
  MountedDisk disk(driveA.Path(), "size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  driveA.Write("F", "old\r\n");
  std::filesystem::create_hard_link(driveA.Path() / "F", driveA.Path() / "G");
  for (int n = 0; n < 200; ++n)
    editor.TextBuffer[++editor.LineCount] = Text(200, 'x');
  keys.Add({"S\r", "F\r", "y"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(Row(6), Prefix + "*** Error 61 in line 5130  ***");
  const std::string kept = Row(7).substr(Prefix.size() + 26);
  EXPECT_EQ(Row(7), Prefix + "The whole text is kept in " + kept);
  EXPECT_EQ(std::filesystem::path(kept).parent_path(), driveA.Path());
  EXPECT_EQ(RowsFrom(8, 13), Join({HelpBox(), {StatusLine(200, 0)}}));
  std::ifstream in(kept, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), SavedBytes(*this));

  // The file now holds part of the text, which the editor put there: the next save asks nothing
  // about a change on disk, and when it fails too it says again where the whole text is.
  keys.Add({"S\r", "\r", "y"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(RowsFrom(15, 17), (Rows{Prefix + "File exists - replace it (Y/N)? --> Y",
                                    Prefix + "*** Error 61 in line 5120  ***",
                                    Prefix + "The whole text is kept in " + kept}));
}

}  // namespace
}  // namespace qp
