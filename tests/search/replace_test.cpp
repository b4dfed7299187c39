// The replace menu and the replacement of a character by its code.
#include <gtest/gtest.h>

#include "search/search.hpp"
#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified
using ReplaceMenu = EditorFixture;
using CharacterCode = EditorFixture;

// The chart fills 23 rows, so this question lands on row 24, the last one the chart test looks at.
const std::string OldCodeRow = "Enter ASCII code number to be REPLACED (0-255): ?";
const std::string NewCodeRow = "Enter ASCII code number of replacement character (0-255): ?";

// The rows of a question waiting for its answer: the line behind its number, the caret in
// column `caret`, and the question.
Rows Offer(const std::string& shownLine, int caret) {
  // Character n of a line stands in column 7 + n, behind the seven columns of "[  1] ▌". For the
  // fourth character the caret is 11, which gives ten blanks before the ^.
  return {shownLine, std::string(caret - 1, ' ') + "^", "Replace (Y/N or X=eXit) ?  -->"};
}

TEST_F(ReplaceMenu, NamesTheCurrentLineAndAnUnknownKeyGoesStraightBack) {
  HoldNumbered(20);
  keys.Add({"R12\r", "q"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(RowsFrom(2, 9), Join({{CommandPrompt("R12"), Rule(),
                                   "REPLACE: A=ASCII Code #   S=String   V=View Current Line # 12",
                                   "         C=Convert UC to LC if in quotes          X=eXit",
                                   Rule(), Prefix + "Selection --> Q"},
                                  StatusAndPrompt(20, 12)}));
}

// Calls the command directly instead of playing a session, so the returned continuation can be
// checked for each key, an extended key among them.
TEST_F(ReplaceMenu, KeysThatSelectNothingEndAtThePrompt) {
  Hold({"text"});
  for (const Key& key : {Key("x"), Key("X"), Key("\r"), Key("q"), ExtendedKey(scan::Up)}) {
    keys.Add({Press(key)});
    EXPECT_EQ(ReplaceCommand(editor), Continuation::PromptEntry) << testing::PrintToString(key);
  }
  EXPECT_EQ(LinesOf(editor), std::vector<Text>{"text"});
}

// The 224 codes at ten to a row take 22 full rows and one of four. Row 22 therefore starts at 32 +
// 21 * 10 = 242, and row 23 holds 252 to 255.
TEST_F(CharacterCode, ChartListsCodes32To255TenToARow) {
  Hold({"text"});
  keys.Add({"R\r", "A"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(Row(1),
            " 32 =    33 = !  34 = \"  35 = #  36 = $  37 = %  38 = &  39 = '  40 = (  41 = )");
  EXPECT_EQ(Row(22),
            "242 = ≥ 243 = ≤ 244 = ⌠ 245 = ⌡ 246 = ÷ 247 = ≈ 248 = ° 249 = ∙ 250 = · 251 = √");
  EXPECT_EQ(RowsFrom(23, 24), (Rows{"252 = ⁿ 253 = ² 254 = ■ 255 = \u00a0", OldCodeRow}));
}

// In the third case 65 is the code of A, which the text holds, so the unchanged AAA shows that
// nothing is replaced until the second code has been accepted too.
TEST_F(CharacterCode, ACodeOutsideTheRangeEndsBeforeAnythingChanges) {
  for (const Rows& answers : {Rows{"256\r"}, Rows{"-1\r"}, Rows{"65\r", "300\r"}}) {
    SCOPED_TRACE(testing::PrintToString(answers));
    Session session{"R\r", "a"};
    for (const std::string& answer : answers)
      session.keys.Add({answer.c_str()});
    session.Hold({"AAA"});
    session.editor.CurrentLine = 1;
    session.Play(Continuation::PromptEntry);
    EXPECT_EQ(session.RowsFrom(1, 7), Join({HelpBox(), StatusAndPrompt(1, 1)}));
    EXPECT_EQ(LinesOf(session.editor), std::vector<Text>{"AAA"});
  }
}

TEST_F(CharacterCode, WithoutQuestionsEveryOccurrenceIsChangedAndShown) {
  struct Case {
    std::vector<Text> lines;
    std::string oldCode, newCode, askAnswer;
    Rows shown;
    std::vector<Text> result;
  };
  // Enter and x count as no when the program asks whether to ask. Replacing 98 by itself shows the
  // line once, so the search must go on behind the new character or it would find it again. Empty
  // answers for both codes change and show nothing.
  const Case cases[] = {
      {{"aXbXc", "none"}, "88", "89", "n", {"[  1] ▌aYbXc", "[  1] ▌aYbYc"}, {"aYbYc", "none"}},
      {{"a\tb"}, "9", "32", "\r", {"[  1] ▌a b"}, {"a b"}},
      {{"", "ab"}, "98", "98", "x", {"[  2] ▌ab"}, {"", "ab"}},
      {{"x", "y"}, "", "", "n", {}, {"x", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("old code " + testing::PrintToString(c.oldCode));
    Session session{"R\r", "a", c.oldCode + "\r", c.newCode + "\r", c.askAnswer};
    // Lines count from 1, so LineCount is raised before it serves as the index.
    for (const Text& line : c.lines)
      session.editor.TextBuffer[++session.editor.LineCount] = line;
    session.Play(Continuation::PromptEntry);
    const int lines = static_cast<int>(c.lines.size());
    EXPECT_EQ(session.RowsFrom(1, 7 + static_cast<int>(c.shown.size())),
              Join({c.shown, HelpBox(), StatusAndPrompt(lines, lines)}));
    EXPECT_EQ(LinesOf(session.editor), c.result);
  }
}

TEST_F(CharacterCode, EachOccurrenceIsOfferedOnAClearedScreen) {
  struct Case {
    Rows answers, shown;  // the rows shown once the answers are given
    std::vector<Text> result;
  };
  // The last y of the session turns the questions on, and these answers come after it. With y
  // alone the first X has become Y and the second is offered in column 7 + 4 = 11. The empty
  // fourth row shows that nothing of the question before is left.
  const Case cases[] = {
      {{"y"}, Join({Offer("[  1] ▌aYbX", 11), {""}}), {"aYbX", "X"}},
      {{"y", "n"}, Join({Offer("[  2] ▌X", 8), {""}}), {"aYbX", "X"}},  // last one refused
      {{"y", "n", "y"}, Join({HelpBox(), StatusAndPrompt(2, 2)}), {"aYbX", "Y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answers.size() << " answers");
    Session session{"R\r", "a", "88\r", "89\r", "y"};
    for (const std::string& answer : c.answers)
      session.keys.Add({answer.c_str()});
    session.Hold({"aXbX", "X"});
    session.Play(Continuation::PromptEntry);
    EXPECT_EQ(session.RowsFrom(1, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(LinesOf(session.editor), c.result);
  }
}

TEST_F(CharacterCode, XAtAQuestionStopsOnItsLine) {
  Hold({"none", "aa", "a"});
  keys.Add({"R\r", "a", "97\r", "98\r", "Y", "y", "x"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"none", "ba", "a"}));
  EXPECT_EQ(RowsFrom(1, 7), Join({HelpBox(), StatusAndPrompt(3, 2)}));
}

}  // namespace
}  // namespace qp
