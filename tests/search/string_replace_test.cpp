#include <gtest/gtest.h>

#include "base/text.hpp"
#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified

const std::string OldTextRow = Prefix + "Enter string to be REPLACED :";

// The rows of a question waiting for its answer: the line behind its number, the caret in
// column `caret`, and the question.
Rows Offer(const std::string& shownLine, int caret) {
  return {shownLine, std::string(caret - 1, ' ') + "^", "Replace (Y/N/X)? -->"};
}

// A session on the text `lines`, with line 1 current, that chooses S from the replace menu,
// gives the answers and runs until the program waits for more.
struct ReplaceRun : Session {
  ReplaceRun(std::initializer_list<Text> lines, const Rows& answers) : Session{"R\r", "s"} {
    Hold(lines);
    editor.CurrentLine = 1;
    for (const std::string& answer : answers)
      keys.Add({answer.c_str()});
    Play(Continuation::PromptEntry);
  }
};

TEST(StringReplacement, WithoutQuestionsTheLineIsShownAfterEveryReplacement) {
  struct Case {
    Text line, oldText, newText;
    Rows shown;
    Text result;
  };
  const Case cases[] = {
      {"cat cat", "cat", "dog", {"dog cat", "dog dog"}, "dog dog"},
      {"aba", "a", "aa", {"aaba", "aabaa"}, "aabaa"},
      {"abab", "ab", "", {"ab", ""}, ""},
      {"aaa", "aa", "b", {"ba"}, "ba"},
      {"PRINT", "Print", "x", {}, "PRINT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + ": " + c.oldText + " to " + c.newText);
    ReplaceRun run({c.line}, {c.oldText + "\r", c.newText + "\r", "n"});
    Rows shown;
    for (const std::string& text : c.shown)
      shown.push_back("[  1] ▌" + text);
    EXPECT_EQ(run.RowsFrom(1, 7 + static_cast<int>(shown.size())),
              Join({shown, HelpBox(), StatusAndPrompt(1, 1)}));
    EXPECT_EQ(LinesOf(run.editor), std::vector<Text>{c.result});
  }
}

TEST(StringReplacement, AskingOffersEachOccurrenceBehindTheLastOne) {
  struct Case {
    Text line, oldText, newText;
    Rows answers, shown;  // the rows shown once the answers are given
    Text result;
  };
  const Case cases[] = {
      {"aaaa", "aa", "b", {}, Join({Offer("[  1] ▌aaaa", 8), {""}}), "aaaa"},
      {"aaaa", "aa", "b", {"n"}, Join({Offer("[  1] ▌aaaa", 10), {""}}), "aaaa"},
      {"aaaa", "aa", "b", {"n", "n"}, Join({HelpBox(), StatusAndPrompt(1, 1)}), "aaaa"},
      {"x x", "x", "xx", {"y"}, Join({Offer("[  1] ▌xx x", 11), {""}}), "xx x"},
      {"x x", "x", "xx", {"y", "y"}, Join({HelpBox(), StatusAndPrompt(1, 1)}), "xx xx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << " after " << c.answers.size() << " answers");
    ReplaceRun run({c.line}, Join({{c.oldText + "\r", c.newText + "\r", "y"}, c.answers}));
    EXPECT_EQ(run.RowsFrom(1, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(LinesOf(run.editor), std::vector<Text>{c.result});
  }
}

TEST(StringReplacement, XAtTheFirstQuestionChangesNothingAndStaysOnItsLine) {
  ReplaceRun run({"zero", "one", "one"}, {"one\r", "two\r", "y", "x"});
  EXPECT_EQ(run.RowsFrom(1, 7), Join({HelpBox(), StatusAndPrompt(3, 2)}));
  EXPECT_EQ(LinesOf(run.editor), (std::vector<Text>{"zero", "one", "one"}));
}

TEST(StringReplacement, ATextFoundNowhereEndsOnTheLastLine) {
  ReplaceRun run({"a", "b", "c"}, {"zz\r", "y\r", "n"});
  EXPECT_EQ(run.RowsFrom(1, 7), Join({HelpBox(), StatusAndPrompt(3, 3)}));
}

TEST(StringReplacement, AnEmptyTextToReplaceIsAskedForAgain) {
  ReplaceRun run({"a"}, {"\r", "\r", "\r"});
  EXPECT_EQ(run.RowsFrom(7, 12),
            (Rows{Prefix + "Selection --> S", OldTextRow, OldTextRow, OldTextRow, OldTextRow, ""}));
}

// Nothing but the longest text cuts a line short; a join beyond it fails, and the line keeps
// what it had while the replacements before stay.
TEST(StringReplacement, ALineMayGrowUpToTheLongestText) {
  const Text nearlyFull(MaxTextLength - 1, 'b');
  ReplaceRun run({Text(300, 'a'), nearlyFull.substr(1) + "a", nearlyFull + "a", "a"},
                 {"a\r", "aa\r", "n"});
  EXPECT_EQ(run.RowsFrom(17, 24),
            Join({{Prefix + "*** Error 5 in line 4310  ***"}, HelpBox(), StatusAndPrompt(4, 3)}));
  EXPECT_EQ(LinesOf(run.editor), (std::vector<Text>{Text(600, 'a'), nearlyFull.substr(1) + "aa",
                                                    nearlyFull + "a", "a"}));
}

}  // namespace
}  // namespace qp
