// Hostile input through whole sessions: huge and binary files, things that are not files, names
// no PC would allow, lines as long as a text can be, and the real files of the corpus.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/frame.hpp"
#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

namespace fs = std::filesystem;
using namespace test;  // NOLINT: the expected rows read best unqualified
using HostileInput = EditorFixture;

// The shift makes this 50 * 1,048,576 = 52,428,800 bytes.
constexpr std::size_t FiftyMegabytes = 50u << 20;

// The rows showing `text`.
int CountRows(const Session& session, const std::string& text) {
  int count = 0;
  // Rows count from 1, and a row must equal the text in full; each match adds 1.
  for (int row = 1; row <= Screen::TextAreaRows; ++row)
    count += session.Row(row) == text;
  return count;
}

// A file of 50 megabytes made of `block` over and over.
void WriteFiftyMegabytes(const fs::path& path, const std::string& block) {
  std::ofstream out(path, std::ios::binary);
  // Only whole blocks are written, so the file may run past the size by less than one block. An
  // empty block would never end the loop.
  for (std::size_t size = 0; size < FiftyMegabytes; size += block.size())
    out << block;
}

TEST_F(HostileInput, FiftyMegabytesLoadOnlyTheirFirst999Lines) {
  struct Case {
    const char* kind;
    Text line;    // a line of the file
    Text ending;  // its line end
    Text loaded;  // every line loaded
  };
  const Case cases[] = {
      {"lines of 78 characters", Text(78, 'L'), "\r\n", Text(78, 'L')},
      {"one endless line, read in pieces", Text(1 << 16, 'E'), "", Text(MaxLineInput, 'E')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A new session for each case, so that the text and screen of one cannot reach the next. Its
    // keys are only played by Play, which leaves time to put the file on its drive.
    Session session{"HUGE.TXT\r"};
    Text block;
    // Lines of 78 characters and their ends take 80 bytes, so 820 of them make a block of 65,600;
    // the endless line fills its block in one turn.
    while (block.size() < (1u << 16))
      block += c.line + c.ending;
    WriteFiftyMegabytes(session.driveA.Path() / "HUGE.TXT", block);
    EXPECT_FALSE(session.Play());
    EXPECT_EQ(LinesOf(session.editor), std::vector<Text>(MaxLines, c.loaded));
    EXPECT_EQ(session.RowsFrom(1, 7), Join({HelpBox(), StatusAndPrompt(999, 1)}));
  }
}

TEST_F(HostileInput, WhatIsNotAFileOrNamesNoneIsRefusedAndAskedAgain) {
  // Opening a FIFO to read normally waits for a writer, and none comes here, so a plain open would
  // hang the test.
  ASSERT_EQ(::mkfifo((driveA.Path() / "FIFO").c_str(), 0600), 0);
  fs::create_directory(driveA.Path() / "DIR");
  keys.Add({"/dev/zero\r", "FIFO\r", "DIR\r", "\x01\x07name\r"});
  EXPECT_FALSE(Play());
  const std::string question = Prefix + "? = Dir or <Enter> to create a NEW file :";
  const Rows refused = {Prefix + "*** Bad file name ***",
                        Prefix + "Enter the filespec of the file to be LOADED"};
  // Codes 1 and 7 show as ☺ and •. The last question stands unanswered because the script ends
  // there.
  EXPECT_EQ(RowsFrom(9, 21), Join({{question + " /dev/zero"},
                                   refused,
                                   {question + " FIFO"},
                                   refused,
                                   {question + " DIR"},
                                   refused,
                                   {question + " ☺•name"},
                                   refused,
                                   {question}}));
  EXPECT_EQ(editor.LineCount, 0);
}

TEST_F(HostileInput, SavingUnderNamesNoFileCanHaveAsksAgain) {
  Hold({"kept"});
  const Text longest(NAME_MAX, 'n');
  // The second name has as many characters as the third, but its code 0x82 is outside ASCII, and
  // NAME_MAX counts bytes. It is refused, which makes two refusals before the plain letters are
  // taken.
  keys.Add({"S\r", "\x01\x07name\r", Text(NAME_MAX, '\x82') + "\r", longest + "\r"});
  EXPECT_FALSE(Play(Continuation::PromptEntry));
  EXPECT_EQ(CountRows(*this, Prefix + "*** Bad file name ***"), 2);
  EXPECT_EQ(driveA.Read(longest), "kept\r\n\x1a") << "the longest name the disk takes is taken";
  EXPECT_EQ(editor.FileSpec, longest);
}

TEST_F(HostileInput, ABinaryFileLoadsAndTheEditorGoesOn) {
  Text everyCode;
  for (int code = 0; code < 256; ++code)
    everyCode += CharOf(code);
  driveA.Write("BINARY", everyCode + everyCode);
  keys.Add({"BINARY\r", "A\r", "\r"});
  EXPECT_FALSE(Play());
  // Code 0 is dropped, 13 ends the first line and 26 ends the file, so the lines hold codes 1 to
  // 12 and 14 to 25. A lone 10 stays in its line, and the second copy is not read.
  EXPECT_EQ(LinesOf(editor),
            (std::vector<Text>{everyCode.substr(1, 12), everyCode.substr(14, 12)}));
  // Taken from the cursor, so the check does not depend on how many rows the control codes took up
  // above.
  const int row = console.screen.CursorRow();
  EXPECT_EQ(RowsFrom(row - 1, row), StatusAndPrompt(2, 2));
}

TEST_F(HostileInput, LinesOf32767CharactersShowSaveAndLoadAgain) {
  const Text longest(MaxTextLength, 'x');
  Hold({longest, "short"});
  editor.CurrentLine = 1;
  keys.Add({"A\r"});
  EXPECT_FALSE(Play(Continuation::PromptEntry));
  // 455 pieces of 72 characters and one of 7.
  EXPECT_EQ(RowsFrom(21, 24),
            (Rows{"      ▌" + Text(7, 'x'), "[  2] ▌short",
                  Prefix + "ADD new lines below (Blank Line to END)", "[  3] ▌"}));

  // The merge adds the saved file below the two lines still held, so the text then holds both the
  // long line and its pieces.
  keys.Add({"S\r", "LONG.TXT\r", "&\r", "LONG.TXT\r"});
  EXPECT_FALSE(Play(Continuation::PromptEntry));
  EXPECT_EQ(driveA.Read("LONG.TXT"), longest + "\r\nshort\r\n\x1a");
  std::vector<Text> expected = {longest, "short"};
  // 32767 / 255 gives 128 full pieces, and the remainder of 127 characters makes one more line
  // before "short".
  expected.insert(expected.end(), MaxTextLength / MaxLineInput, Text(MaxLineInput, 'x'));
  expected.push_back(Text(MaxTextLength % MaxLineInput, 'x'));
  expected.push_back("short");
  EXPECT_EQ(LinesOf(editor), expected) << "read back in pieces of 255";
}

TEST_F(HostileInput, EveryFileOfTheCorpusLoadsAndEachLineShows) {
  for (const auto& entry : fs::recursive_directory_iterator(QP_CORPUS_DIR)) {
    if (!entry.is_regular_file() || entry.path().filename() == "MANIFEST.md") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    // Each file gets its own drive, where it lies under its bare name, so equal names from
    // different corpus folders cannot collide.
    Session session{name + "\r"};
    fs::copy_file(entry.path(), session.driveA.Path() / name);
    EXPECT_FALSE(session.Play());
    // A file that loads no line ends the whole test here, leaving the files after it untried.
    ASSERT_GT(session.editor.LineCount, 0);
    for (int n = 1; n <= session.editor.LineCount; ++n) {
      // ShowCurrentLine takes its line from the editor, so the number must be set before each
      // call.
      session.editor.CurrentLine = static_cast<LineNumber>(n);
      EXPECT_NO_THROW(ShowCurrentLine(session.editor)) << "line " << n;
    }
  }
}

}  // namespace
}  // namespace qp
