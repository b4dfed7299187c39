#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "base/failure.hpp"
#include "base/text.hpp"
#include "console/printing.hpp"
#include "core/frame.hpp"
#include "search/search.hpp"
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

// All a screen shows and keeps: its rows, its cursor and what it scrolled.
struct Picture {
  std::vector<std::string> rows;
  int row = 0;
  int column = 0;
  long scrolled = 0;
  int pendingScroll = 0;
  bool operator==(const Picture&) const = default;
};

void PrintTo(const Picture& picture, std::ostream* out) {
  *out << "cursor " << picture.row << "," << picture.column << ", scrolled " << picture.scrolled
       << " (" << picture.pendingScroll << " pending):\n";
  for (const std::string& row : picture.rows)
    *out << row << "\n";
}

Picture PictureOf(const Screen& screen) {
  Picture picture{ShownRows(screen, 1, Screen::Rows), screen.CursorRow(), screen.CursorColumn(),
                  screen.ScrollCount(), screen.PendingScroll()};
  return picture;
}

// A script's keys, and the screen settled and taken at every `every`-th step of long work, as
// the terminal shows it now and then.
class WatchedKeys final : public KeySource {
 public:
  WatchedKeys(std::initializer_list<ScriptedKeys::Typed> script, long every)
      : script_(script), every_(every) {}
  Key Poll() override { return script_.Poll(); }
  void AwaitKey(Screen& screen, std::chrono::milliseconds patience) override {
    script_.AwaitKey(screen, patience);
  }
  void ShowProgress(Screen& screen) override {
    if (++steps_ % every_ != 0) return;
    screen.Settle();
    seen.push_back(PictureOf(screen));
  }
  std::vector<Picture> seen;

 private:
  ScriptedKeys script_;
  long every_;
  long steps_ = 0;
};

// The pictures at every `every`-th replacement, and at the end, of the lines changed in place
// and each change shown in turn, up to the first that would make a line too long.
std::vector<Picture> ShownInTurn(std::vector<Text> lines, const Text& oldText, const Text& newText,
                                 long every) {
  Screen screen;
  std::vector<Picture> pictures;
  long steps = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    Text& line = lines[n];
    for (std::size_t at = 0; (at = FindText(line, oldText, at + 1)) != 0;) {
      if (++steps % every == 0) pictures.push_back(PictureOf(screen));
      if (line.size() - oldText.size() + newText.size() > MaxTextLength) {
        pictures.push_back(PictureOf(screen));
        return pictures;
      }
      line.replace(at - 1, oldText.size(), newText);
      PrintFormatted(screen, NumberPicture, {double(n + 1)});
      PrintText(screen, line, PrintEnding::EndLine);
      at += newText.size() - 1;
    }
  }
  pictures.push_back(PictureOf(screen));
  return pictures;
}

// Shown after every replacement without questions, lines of every length, plain or not, growing
// or shrinking, leave the screen as the shows one after the other would, whenever the terminal
// looks: the shows that scroll out of sight before it does are only counted.
TEST(StringReplacement, TheShowsLeaveTheScreenAsShownOneAfterTheOther) {
  std::vector<Text> lengths;
  for (const std::size_t length :
       {0, 1, 36, 37, 66, 72, 73, 74, 79, 80, 81, 159, 160, 161, 240, 999, 1840, 1841, 2000})
    lengths.push_back(Text(length, 'a'));
  const Text nearlyFull = Text(MaxTextLength - 30, 'b') + Text(40, 'a');
  const struct {
    const char* name;
    std::vector<Text> lines;
    Text oldText, newText;
  } cases[] = {
      {"growing", lengths, "a", "aa"},
      {"shrinking", {Text(500, 'a'), "a", Text(3001, 'a')}, "aa", "b"},
      {"deleted", {Text(400, 'a') + "b", "ab", Text(90, 'a')}, "a", ""},
      {"many short lines", std::vector<Text>(300, "a a"), "a", "bb"},
      {"lines not plain", {"a\ta", Text(200, 'a') + "\a", Text(100, 'a')}, "a", "aa"},
      {"a new text not plain", {Text(100, 'a'), "xa"}, "a", "\x1c"},
      {"a line grown too long midway", {Text(70, 'a'), nearlyFull, Text(10, 'a')}, "a", "aa"},
  };
  for (const auto& c : cases) {
    for (const long every : {1L, 7L, 1000000L}) {
      SCOPED_TRACE(testing::Message() << c.name << ", the terminal looking every " << every);
      WatchedKeys keys({c.oldText + "\r", c.newText + "\r", "n"}, every);
      TemporaryDirectory drive;
      Console console{keys};
      FileSystem files{drive.Path(), drive.Path()};
      Editor editor{console, files, [](std::string_view) {}};
      for (const Text& line : c.lines)
        editor.TextBuffer[++editor.LineCount] = line;
      std::optional<ErrorCode> failed;
      try {
        ReplaceString(editor);
      } catch (const Failure& failure) {
        failed = failure.code;
      }
      std::vector<Picture> seen = keys.seen;
      seen.push_back(PictureOf(console.screen));
      const std::vector<Picture> expected = ShownInTurn(c.lines, c.oldText, c.newText, every);
      ASSERT_EQ(seen.size(), expected.size());
      for (std::size_t n = 0; n < seen.size(); ++n)
        ASSERT_EQ(seen[n], expected[n]) << "picture " << n;
      EXPECT_EQ(failed.has_value(), std::string(c.name) == "a line grown too long midway");
    }
  }
}

}  // namespace
}  // namespace qp
