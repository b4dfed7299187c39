// The intraline editor: subcommand keys in, the stored line and the echo under the old line out.
#include "lineedit/edit.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "base/failure.hpp"
#include "core/errors.hpp"
#include "lineedit/key_loop.hpp"
#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"
#include "support/failure_of.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified
using Edit = EditorFixture;

const Text Esc = "\x1b";
const std::string EchoStart = "EDIT->▌";
const std::string Hint = Prefix + "EDIT:   n<C>  n<D>  <H>  <I>  <Q>  n<S>c  <X>  n< >  <Esc>  <?>";
const Rows EditHelp = {
    Rule(),
    "    EDIT Subcommands:        nC=Change    n<Spacebar>=Copy Character(s)",
    "        H=Hack & Insert      nD=Delete    n(<--)=Backspace(s)",
    "        X=List & Insert      I=Insert     <Esc>=Insert OFF",
    "        Q=Quit No Changes    ?=Help       <Enter>=End Edit Save Changes",
    "        nSc=Search for Nth occurance of Character c",
    Rule(),
};

// A text of `length` characters, each telling its place: a to z over and over.
Text Alphabet(std::size_t length) {
  Text text;
  for (std::size_t i = 0; i < length; ++i)
    text += static_cast<char>('a' + i % 26);
  return text;
}

// Edits that end with the last key of their script.
TEST_F(Edit, SubcommandsBuildTheNewLine) {
  struct Case {
    Text old;
    Text keys;
    Text stored;
    std::string echo;
  };
  const Case cases[] = {
      {"abcdef", "  D\r", "abdef", "ab█def"},
      {"abcdef", "      ", "abcdef", "abcdef"},  // copying the last character ends the edit
      {"abcdef", "    10D", "abcd", "abcd██"},
      {"abcdef", "2Sc", "abcdef", "abcdef"},  // no second c: the rest is copied
      {"banana", " SaD\r", "banna", "ban█na"},
      {"banana", " 2sad", "banan", "banan█"},
      {"abcdef", "2CXY\r", "XYcdef", "XYcdef"},
      {"abcdef", "    9CXY", "abcdXY", "abcdXY"},  // the count allows two keys only
      {"abcdef", "C\b\r", "\bbcdef", "◘bcdef"},
      {"abcdef", "C" + Esc + "\r", Esc + "bcdef", "←bcdef"},
      {"abcdef", "IXY" + Esc + "\r", "XYabcdef", "XYabcdef"},
      {"abcdef", "IXY\b\b\b" + Esc + "\r", "abcdef", "abcdef"},
      {"abcdef", " I\b" + Esc + "\r", "bcdef", "bcdef"},  // takes off the copied a
      {"abcdef", " D\b\r", "bcdef", "abcdef"},            // a is dropped, b copied again
      {"abcdef", "     4\bH\r", "abcd", "abcd"},          // only one step back
      {"abcdef", "\bD\r", "bcdef", "█bcdef"},             // no step back from position 1
      {"abcdef", "q", "abcdef", ""},
      {"abcdef", "Iq\r", "qabcdef", "qabcdef"},
      {"abcdef", "Xgh" + Esc, "abcdefgh", "abcdefgh"},
      {"abcdef", " HZ\r", "aZ", "aZ"},
      {"abcdef", "1234D", "", "██████"},
      {"abcdef", "0D\r", "bcdef", "█bcdef"},
      {"abcdef", "0025 D\r", "abdef", "ab█def"},  // "002" is 2; a fourth digit is ignored
      {"abcdef", "z\t!" + Esc + "\r", "abcdef", "abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    Session session;
    session.Hold({c.old, "next"});
    session.editor.CurrentLine = 1;
    session.keys.Add({c.keys});
    EXPECT_EQ(EditCommand(session.editor), Continuation::PromptEntry);
    EXPECT_TRUE(session.keys.Empty());
    EXPECT_EQ(LinesOf(session.editor), (std::vector<Text>{c.stored, "next"}));
    EXPECT_EQ(session.RowsFrom(1, 4),
              (Rows{Hint, "[  1] ▌" + c.old, EchoStart + c.echo, "[  1] ▌" + Utf8Of(c.stored)}));
    EXPECT_EQ(session.editor.CurrentLine, 2);
  }
}

// Edits caught waiting for their next key: the marker of the state stands at the cursor.
TEST_F(Edit, CursorAndMarkerAfterSubcommands) {
  struct Case {
    Text old;
    Text keys;
    Text edited;
    int position;
    std::string echo;
  };
  const Case cases[] = {
      {"abcdef", "3 ", "abc", 4, "abc_"},
      {"abcdef", "2CX", "X", 2, "X▀"},
      {"abcdef", "IXY\b\b\b", "", 1, "▄"},
      {"banana", " Sa", "ban", 4, "ban_"},  // the a under the cursor is not found
      {"banana", " 2Sa", "banan", 6, "banan_"},
      {"abcdef", "S", "", 1, ""},  // the search character is awaited without a marker
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    Session session{c.keys};
    session.Hold({c.old});
    session.editor.CurrentLine = 1;
    IntralineEdit edit;
    edit.OldLength = static_cast<int>(c.old.size());
    EXPECT_THROW(RunKeyLoop(session.editor, edit), KeysExhausted);
    EXPECT_EQ(edit.EditedText, c.edited);
    EXPECT_EQ(edit.EditPosition, c.position);
    EXPECT_EQ(session.Row(1), c.echo);
    EXPECT_EQ(LinesOf(session.editor), (std::vector<Text>{c.old})) << "stored only at the end";
  }
}

TEST_F(Edit, ChangingToEnterStoresCode13AndTheEchoGoesOnBelow) {
  Hold({"abcdef"});
  editor.CurrentLine = 1;
  keys.Add({"C\r\r"});
  EditCommand(editor);
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"\rbcdef"}));
  EXPECT_EQ(RowsFrom(3, 4), (Rows{EchoStart, "bcdef"}));
}

TEST_F(Edit, ArrowKeysAreIgnoredExceptInInsertMode) {
  Hold({"abcdef"});
  editor.CurrentLine = 1;
  const Key up = ExtendedKey(scan::Up);
  keys.Add({Press(up), " I", Press(up), Esc, Press(up), "\r"});
  EditCommand(editor);
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"a" + up + "bcdef"}));
  EXPECT_EQ(Row(3), EchoStart + "a" + Utf8Of(up) + "bcdef");
}

TEST_F(Edit, PendingCountOutlivesQuitHelpAndTheEdit) {
  Hold({"abcdefgh", "12345678"});
  editor.CurrentLine = 1;
  keys.Add({"3Q"});
  EditCommand(editor);
  EXPECT_EQ(editor.CountDigits, "3");
  keys.Add({"D\r"});
  EditCommand(editor);
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"abcdefgh", "45678"}));

  editor.CurrentLine = 1;
  keys.Add({"  D5?D\r"});
  EditCommand(editor);
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"fgh", "45678"}));
  EXPECT_EQ(RowsFrom(9, 21), Join({{Hint, "[  1] ▌abcdefgh", EchoStart + "ab█"},
                                   EditHelp,
                                   {"[  1] ▌abcdefgh", EchoStart + "█████fgh", "[  1] ▌fgh"}}));

  keys.Add({"2H\r"});  // Enter past the end bounds the count to 1 and keeps its digits
  EditCommand(editor);
  EXPECT_EQ(editor.CountDigits, "2");
  EXPECT_EQ(editor.RepeatCount, 1);
}

TEST_F(Edit, AnEmptyLineIsShownTwiceWithoutReadingAKey) {
  Hold({"", "b"});
  editor.CurrentLine = 1;
  keys.Add({"D"});
  EditCommand(editor);
  EXPECT_EQ(keys.Left(), 1u);
  EXPECT_EQ(RowsFrom(1, 5), (Rows{Hint, "[  1] ▌", EchoStart, "[  1] ▌", ""}));
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"", "b"}));
  EXPECT_EQ(editor.CurrentLine, 2);
}

TEST_F(Edit, TheCommandLoopEditsTheLastLineAndStaysOnIt) {
  Hold({"one", "two"});
  keys.Add({"e9\r", "X!\r"});
  Play(Continuation::PromptEntry);
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"one", "two!"}));
  EXPECT_EQ(RowsFrom(3, 7),
            Join({{Hint, "[  2] ▌two", EchoStart + "two!", "[  2] ▌two!"}, {StatusLine(2, 2)}}));
}

TEST_F(Edit, EchoPiecesThatDoNotFitStartOnTheNextRow) {
  const Text old = Alphabet(100);
  Hold({old});
  editor.CurrentLine = 1;
  keys.Add({"62 20 \r"});  // the second copy starts in column 70
  EditCommand(editor);
  EXPECT_EQ(RowsFrom(4, 5), (Rows{EchoStart + old.substr(0, 62), old.substr(62)}));

  const Key down = ExtendedKey(scan::Down);
  keys.Add({"72 I", Press(down), Esc, "\r"});  // the key of two characters meets column 80
  editor.CurrentLine = 1;
  EditCommand(editor);
  EXPECT_EQ(RowsFrom(11, 12), (Rows{EchoStart + old.substr(0, 72), Utf8Of(down) + old.substr(72)}));
}

TEST_F(Edit, InsertingMakesLinesLongerThan255AndEditsThemToTheEnd) {
  const Text old = Alphabet(250);
  Hold({old});
  editor.CurrentLine = 1;
  keys.Add({"I0123456789", Esc, "\r"});
  EditCommand(editor);
  ASSERT_EQ(LinesOf(editor), (std::vector<Text>{"0123456789" + old}));

  editor.CurrentLine = 1;
  keys.Add({"257 \r"});  // Enter with the cursor on position 258 of 260
  EditCommand(editor);
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{"0123456789" + old}));
}

// A keyboard whose every key comes only after a poll found nothing, as a person types: each
// wait shows the marker and takes it away again.
class SlowKeys final : public KeySource {
 public:
  explicit SlowKeys(const Text& typed) : keys_(typed.begin(), typed.end()) {}
  Key Poll() override {
    ready_ = !ready_;
    if (ready_ || keys_.empty()) return {};
    const Key key(1, keys_.front());
    keys_.pop_front();
    return key;
  }
  void AwaitKey(Screen&, std::chrono::milliseconds) override {
    if (keys_.empty()) throw KeysExhausted{};
  }

 private:
  std::deque<char> keys_;
  bool ready_ = false;  // the last poll found nothing, so the next one gives a key
};

TEST_F(Edit, MarkerAndBackStepLeaveNoTraceNearTheRowEnd) {
  const Text old = Alphabet(100);
  SlowKeys slow("71 \bIZ" + Esc + "\r");  // the cursor reaches column 79, then steps back
  Console console{slow};
  Editor slowEditor{console, files, PrintSink{}};
  slowEditor.LineCount = slowEditor.CurrentLine = 1;
  slowEditor.TextBuffer[1] = old;
  EditCommand(slowEditor);
  const Text stored = old.substr(0, 70) + "Z" + old.substr(70);
  EXPECT_EQ(slowEditor.TextBuffer[1], stored);
  EXPECT_EQ(ShownRows(console.screen, 4, 5),
            (Rows{EchoStart + stored.substr(0, 71), old.substr(70)}));
}

TEST_F(Edit, ANewTextOverTheLongestTextFailsAndKeepsTheLine) {
  const Text longest(MaxTextLength, 'x');
  Hold({longest});
  editor.CurrentLine = 1;
  keys.Add({"Xy"});
  const auto failure = test::FailureOf([&] { EditCommand(editor); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, ErrorCode::IllegalArgument);
  EXPECT_EQ(failure->location, ErrorLocation::EditJoin);
  EXPECT_EQ(LinesOf(editor), (std::vector<Text>{longest}));
}

}  // namespace
}  // namespace qp
