// A file's form kept from its loading to every save and rescue of its text, a merged file read
// in its own form and written in the text's, and the forms the command line chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified
using Forms = EditorFixture;
using Lines = std::vector<Text>;

const Text Accent = "\x82";                 // é, code 130
const std::string Utf8Accent = "\xc3\xa9";  // é in UTF-8

// Loads F, saves it under its own name, and gives the bytes saved.
std::string LoadedAndSaved(Session& session, const std::string& bytes,
                           std::initializer_list<ScriptedKeys::Typed> edit = {}) {
  session.driveA.Write("F", bytes);
  session.keys.Add({"F\r"});
  session.keys.Add(edit);
  session.keys.Add({"S\r", "\r"});
  session.Play();
  return session.driveA.Read("F");
}

TEST_F(Forms, ATextLoadedAndSavedUnchangedIsItsFileByteForByte) {
  const std::string cases[] = {
      "hello world\ncaf" + Utf8Accent + "\n",  // Unix and UTF-8
      "a\nb\r\nc\nd\n",                        // Unix, one line ending in CR
      "ab\ncd",                                // Unix, the last line without its line end
      "ab\ncd\n\x1a",                          // Unix, an end mark last
      "\xEF\xBB\xBF"
      "caf" +
          Utf8Accent + "\r\n\x1a",  // PC, UTF-8 behind a byte-order mark
      "caf\x82\r\n\x1a",            // PC, CP437
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    Session session;
    EXPECT_EQ(LoadedAndSaved(session, bytes), bytes);
  }
}

TEST_F(Forms, AUnixUtf8TextHoldsCodesAndIsSavedInItsForm) {
  const std::string bytes = "hello world\ncaf" + Utf8Accent + "\n";
  const std::string saved = LoadedAndSaved(*this, bytes,
                                           {"A\r",
                                            "cr\x8a"
                                            "me\r",
                                            "\r"});
  EXPECT_EQ(LinesOf(editor), (Lines{"hello world", "caf" + Accent,
                                    "cr\x8a"
                                    "me"}));
  EXPECT_EQ(saved, bytes + "cr\xc3\xa8me\n");
}

TEST_F(Forms, ALineAddedBehindAnUnendedLastLineEndsTheFileTheSameWay) {
  EXPECT_EQ(LoadedAndSaved(*this, "ab\ncd", {"A\r", "ef\r", "\r"}), "ab\ncd\nef");
}

TEST_F(Forms, TheLimitOf255CountsCharactersOfAUtf8Line) {
  std::string accents;
  for (int n = 0; n < 255; ++n)
    accents += Utf8Accent;
  EXPECT_EQ(LoadedAndSaved(*this, accents + "\n", {"K\r"}), accents + "\n");
  EXPECT_EQ(LinesOf(editor), Lines{Text(255, Accent[0])});
  const Rows shown = RowsFrom(1, 24);
  EXPECT_NE(std::find(shown.begin(), shown.end(), Prefix + "Bytes free space = 254490"),
            shown.end())
      << testing::PrintToString(shown);
}

TEST_F(Forms, FindAndReplaceWorkOnTheCodesOfAUtf8Text) {
  driveA.Write("F", "caf" + Utf8Accent +
                        "\ncreme\ncr\xc3\xa8me br\xc3\xbbl\xc3\xa9"
                        "e\n");
  keys.Add({"F\r", "F\r", Accent + "\r"});
  Play();
  EXPECT_EQ(RowsFrom(9, 10), (Rows{LineRow(1, "café"), LineRow(3, "crème brûlée")}));

  keys.Add({"R\r", "s", Accent + "\r", "e\r", "n", "S\r", "\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(driveA.Read("F"),
            "cafe\ncreme\ncr\xc3\xa8me br\xc3\xbbl"
            "ee\n");
}

// Every form merged into every other: the merged lines are codes like the text's own, and the
// text is saved in its own form.
TEST(FormsOfMergedFiles, AMergedFileIsReadInItsFormAndSavedInTheTexts) {
  struct Form {
    std::string name;
    std::string accent;   // é as the form writes it
    std::string lineEnd;  // after each line
    std::string end;      // after the last
  };
  const Form forms[] = {
      {"PC CP437", Accent, "\r\n", "\x1a"},
      {"PC UTF-8", Utf8Accent, "\r\n", "\x1a"},
      {"Unix CP437", Accent, "\n", ""},
      {"Unix UTF-8", Utf8Accent, "\n", ""},
  };
  for (const Form& text : forms) {
    for (const Form& merged : forms) {
      SCOPED_TRACE(merged.name + " into " + text.name);
      Session session{"TEXT\r", "&\r", "MERGED\r", "S\r", "OUT\r"};
      session.driveA.Write("TEXT", "t" + text.accent + text.lineEnd + text.end);
      session.driveA.Write("MERGED", "m" + merged.accent + merged.lineEnd + merged.end);
      session.Play();
      EXPECT_EQ(LinesOf(session.editor), (Lines{"t" + Accent, "m" + Accent}));
      EXPECT_EQ(session.driveA.Read("OUT"),
                "t" + text.accent + text.lineEnd + "m" + text.accent + text.lineEnd + text.end);
    }
  }
}

// The text keeps the form of the file it holds, but ends as the file merged last ends.
TEST(FormsOfMergedFiles, TheTextEndsAsTheFileMergedLast) {
  struct Case {
    std::string text, merged, saved;
  };
  const Case cases[] = {
      {"a\nb", "c\n", "a\nb\nc\n"},
      {"a\n", "c", "a\nc"},
      {"a\n", "c\n\x1a", "a\nc\n\x1a"},
      {"a\n\x1a", "c\r\n\x1a", "a\nc\n"},  // a PC file's end is not a Unix file's
      {"a\n", "", "a\n"},                  // a file that adds no line changes no end
      {"a\nb\x1a", "c\nd\n", "a\nb\nc\nd\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " and " + testing::PrintToString(c.merged));
    Session session{"TEXT\r", "&\r", "MERGED\r", "S\r", "OUT\r"};
    session.driveA.Write("TEXT", c.text);
    session.driveA.Write("MERGED", c.merged);
    session.Play();
    EXPECT_EQ(session.driveA.Read("OUT"), c.saved);
  }
}

// A Unix file without a line end after its last line, loaded only up to line 999: the text ends
// inside the file, where each line had its line end.
TEST_F(Forms, ATextCutOffAt999LinesEndsWithALineEnd) {
  std::string bytes;
  for (int n = 1; n <= 1000; ++n) {
    if (n > 1) bytes += '\n';
    bytes += std::to_string(n);
  }
  driveA.Write("F", bytes);
  keys.Add({"F\r", "S\r", "OUT\r"});
  Play();
  EXPECT_EQ(driveA.Read("OUT"), bytes.substr(0, bytes.find("1000")));
}

// A new text is a PC text of bytes until a file is merged into it; then it takes its form.
TEST_F(Forms, ANewTextTakesTheFormOfTheFirstFileMergedIntoIt) {
  keys.Add({"\r", "typed " + Accent + "\r", "\r", "S\r", "NEW\r"});
  Play();
  EXPECT_EQ(driveA.Read("NEW"), "typed \x82\r\n\x1a");

  driveA.Write("U", "caf" + Utf8Accent + "\n");
  keys.Add({"&\r", "U\r", "S\r", "NEW\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(driveA.Read("NEW"), "typed " + Utf8Accent + "\ncaf" + Utf8Accent + "\n");
}

TEST_F(Forms, TheRescueFileIsWrittenInTheTextsForm) {
  driveA.Write("F", "caf" + Utf8Accent);
  keys.Add({"F\r", "A\r", Accent + "\r", "\x03"});
  EXPECT_TRUE(Play());
  EXPECT_EQ(driveA.Read("F.SAV"), "caf" + Utf8Accent + "\n" + Utf8Accent);
}

// The forms chosen on the command line are those of every text, loaded or new, and after a
// restart too; the file is read in its own.
TEST(ChosenForms, TheChosenFormIsThatOfEveryTextSaved) {
  struct Case {
    std::string name;
    FormChoice choice;
    std::string file;  // of F, loaded; empty: a new text with one line "é"
    std::string saved;
  };
  const Case cases[] = {
      {"a PC file as Unix",
       {LineEnds::Unix, std::nullopt},
       "a" + Accent + "\r\n\x1a",
       "a" + Accent + "\n"},
      {"a Unix file as PC", {LineEnds::Pc, std::nullopt}, "a\nb", "a\r\nb\r\n\x1a"},
      {"UTF-8 as CP437",
       {std::nullopt, Encoding::Cp437},
       "\xEF\xBB\xBF"
       "a" +
           Utf8Accent + "\n",
       "a" + Accent + "\n"},
      {"CP437 as UTF-8", {std::nullopt, Encoding::Utf8}, "a\x82\xdb\n", "a\xc3\xa9\xe2\x96\x88\n"},
      {"a new text", {LineEnds::Unix, Encoding::Utf8}, "", Utf8Accent + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    session.editor.formChoice = c.choice;
    if (c.file.empty()) {
      session.keys.Add({"\r", Accent + "\r", "\r", "S\r", "F\r"});
    } else {
      session.driveA.Write("F", c.file);
      session.keys.Add({"F\r", "S\r", "\r"});
    }
    session.Play();
    EXPECT_EQ(session.driveA.Read("F"), c.saved);
  }

  Session restarted{"X\r", "X\r", "y", "y", "\r", Accent + "\r", "\r", "S\r", "NEW\r"};
  restarted.editor.formChoice = {LineEnds::Unix, Encoding::Utf8};
  restarted.Play();
  EXPECT_EQ(restarted.driveA.Read("NEW"), Utf8Accent + "\n");
}

}  // namespace
}  // namespace qp
