// The conversion of quoted capitals and the view of a line's character codes.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified

// The text with every | turned into a double quote, which reads badly in a C++ literal.
Text Quoted(Text text) {
  std::replace(text.begin(), text.end(), '|', '"');
  return text;
}

// A session on the text `lines`, with line `current` current, that chooses `choice` from the
// replace menu, gives the answers and runs until the program waits for more.
struct MenuRun : Session {
  MenuRun(const std::vector<Text>& lines, int current, const char* choice, const Rows& answers = {})
      : Session{"R\r", choice} {
    for (const Text& line : lines)
      editor.TextBuffer[++editor.LineCount] = line;
    editor.CurrentLine = static_cast<LineNumber>(current);
    for (const std::string& answer : answers)
      keys.Add({answer.c_str()});
    Play(Continuation::PromptEntry);
  }
};

TEST(ConvertQuotedCase, LowersCapitalsInsideQuotesButForWordStarts) {
  struct Case {
    std::vector<Text> lines, result;
    Rows shown;  // each showing of a line, number and text with | for the quote
  };
  const Case cases[] = {
      {{"10 PRINT |HELLO WORLD|"}, {"10 PRINT |Hello World|"}, {"[  1] ▌10 PRINT |Hello World|"}},
      {{"|YES=NO|"}, {"|Yes=No|"}, {"[  1] ▌|Yes=No|"}},
      {{"| HELLO|"}, {"| Hello|"}, {"[  1] ▌| Hello|"}},
      {{"|A|"}, {"|A|"}, {"[  1] ▌|A|"}},
      {{"|ABC|;|DEF|"}, {"|Abc|;|Def|"}, {"[  1] ▌|Abc|;|DEF|", "[  1] ▌|Abc|;|Def|"}},
      {{"X |OPEN ENDED"}, {"X |Open Ended"}, {"[  1] ▌X |Open Ended"}},
      {{"A||B"}, {"A||B"}, {"[  1] ▌A||B"}},
      {{"AB|"}, {"AB|"}, {"[  1] ▌AB|"}},
      {{"OUT |xY1[Q]\x82Z| OUT"}, {"OUT |xy1[q]\x82z| OUT"}, {"[  1] ▌OUT |xy1[q]éz| OUT"}},
      {{"NO QUOTES", "|OPEN", "CLOSED|"},
       {"NO QUOTES", "|Open", "CLOSED|"},
       {"[  2] ▌|Open", "[  3] ▌CLOSED|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    std::vector<Text> lines, result;
    std::transform(c.lines.begin(), c.lines.end(), std::back_inserter(lines), Quoted);
    std::transform(c.result.begin(), c.result.end(), std::back_inserter(result), Quoted);
    Rows shown;
    std::transform(c.shown.begin(), c.shown.end(), std::back_inserter(shown), Quoted);

    MenuRun run(lines, 1, "c");
    const int count = static_cast<int>(lines.size());
    EXPECT_EQ(run.RowsFrom(1, static_cast<int>(shown.size()) + 7),
              Join({shown, HelpBox(), StatusAndPrompt(count, count)}));
    EXPECT_EQ(LinesOf(run.editor), result);
  }
}

// The cells of characters `first` to `last` of `line` as shown: each character after a
// blank and followed by two, or each code right-aligned in three columns and a blank.
std::string CharacterRow(const Text& line, std::size_t first, std::size_t last) {
  std::string row;
  for (std::size_t j = first; j <= last; ++j) {
    row += ' ';
    row += line[j - 1];
    row += "  ";
  }
  return row.substr(0, row.find_last_not_of(' ') + 1);
}
std::string CodeRow(const Text& line, std::size_t first, std::size_t last) {
  std::string row;
  for (std::size_t j = first; j <= last; ++j) {
    row += ' ';
    row += std::to_string(CodeOf(line[j - 1]));
    row += ' ';
  }
  return row.substr(0, row.size() - 1);
}

// Letters A to Z over and over, `length` of them.
Text Alphabet(std::size_t length) {
  Text text;
  for (std::size_t j = 0; j < length; ++j)
    text += static_cast<char>('A' + j % 26);
  return text;
}

TEST(ViewLineCodes, ShowsTwentyCharactersToARowAboveTheirCodes) {
  EXPECT_EQ(MenuRun({"AB"}, 1, "v").RowsFrom(1, 3), (Rows{" A   B", " 65  66", ""}));
  EXPECT_EQ(MenuRun({"AB"}, 1, "v").RowsFrom(4, 8), HelpBox());

  const Text line21 = Alphabet(21);
  EXPECT_EQ(MenuRun({line21}, 1, "v").RowsFrom(1, 6),
            (Rows{CharacterRow(line21, 1, 20), CodeRow(line21, 1, 20), " U", " 85", "", Rule()}));

  const Text line80 = Alphabet(80);
  Rows rows80;
  for (std::size_t first = 1; first <= 61; first += 20)
    rows80.insert(rows80.end(),
                  {CharacterRow(line80, first, first + 19), CodeRow(line80, first, first + 19)});
  rows80.insert(rows80.begin() + 7, "");  // the line ends with the row of group 3
  EXPECT_EQ(MenuRun({line80}, 1, "v").RowsFrom(1, 14), Join({rows80, {"", "", "", "", Rule()}}));
}

TEST(ViewLineCodes, PausesAfterEveryFourthGroupWhileCharactersFollow) {
  const Text line = Alphabet(255);
  const MenuRun waiting({"other", line}, 2, "v", {"x", "7"});
  EXPECT_EQ(
      waiting.RowsFrom(13, 24),
      (Rows{CharacterRow(line, 141, 160), CodeRow(line, 141, 160),
            "Press any key to continue --> 7", CharacterRow(line, 161, 180),
            CodeRow(line, 161, 180), CharacterRow(line, 181, 200), CodeRow(line, 181, 200),
            CharacterRow(line, 201, 220), CodeRow(line, 201, 220), CharacterRow(line, 221, 240),
            CodeRow(line, 221, 240), "Press any key to continue -->"}));

  const MenuRun done({"other", line}, 2, "v", {"x", "7", "n"});
  EXPECT_EQ(done.RowsFrom(10, 24),
            Join({{CharacterRow(line, 221, 240), CodeRow(line, 221, 240),
                   "Press any key to continue --> N", CharacterRow(line, 241, 255),
                   CodeRow(line, 241, 255), "", "", ""},
                  HelpBox(),
                  StatusAndPrompt(2, 2)}));
}

TEST(ViewLineCodes, AnEmptyLineShowsNothingButTheHelp) {
  const MenuRun run({"text", ""}, 2, "v");
  EXPECT_EQ(run.RowsFrom(1, 7), Join({HelpBox(), StatusAndPrompt(2, 2)}));
}

}  // namespace
}  // namespace qp
