/*
 * Checks how the editor's text lines are stored, shifted, counted and measured. The cases fill an
 * EditorState by appending, change it with one operation and read the lines back through LinesOf.
 * Lines are numbered from 1, and the staging slot shares their array without being one of them.
 */
#include "core/buffer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_lines.hpp"

namespace qp {
namespace {

using test::LinesOf;

EditorState Holding(const std::vector<Text>& lines) {
  EditorState state;
  for (const Text& line : lines)
    AppendLine(state, line);
  return state;
}

TEST(Buffer, InsertGoesAfterTheLineNamedAndRenumbersTheLinesAbove) {
  struct Case {
    std::string name;
    std::vector<Text> lines;
    int after;
    Text inserted;
    std::vector<Text> result;
  };
  const Case cases[] = {
      {"after the last line: appended", {"a", "b"}, 2, "t", {"a", "b", "t"}},
      {"after line 0: line 1", {"a", "b"}, 0, "t", {"t", "a", "b"}},
      {"in the middle", {"a", "b", "c"}, 1, "", {"a", "", "b", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorState state = Holding(c.lines);
    InsertLineAfter(state, c.after, c.inserted);
    EXPECT_EQ(LinesOf(state), c.result);
  }
}

TEST(Buffer, InsertingTheStagingSlotCopiesIt) {
  EditorState state = Holding({"a", "b", "c"});
  // The text to insert lies in the same array whose lines are being shifted. The slot must neither
  // move with them nor lose its text, or staged text could not be inserted twice.
  state.TextBuffer[StagingSlot] = state.TextBuffer[3];
  InsertLineAfter(state, 1, state.TextBuffer[StagingSlot]);
  EXPECT_EQ(LinesOf(state), (std::vector<Text>{"a", "c", "b", "c"}));
  EXPECT_EQ(state.TextBuffer[StagingSlot], "c");
}

TEST(Buffer, DeleteMovesTheLinesAboveDown) {
  EditorState state = Holding({"a", "b", "c"});
  DeleteLine(state, 1);
  EXPECT_EQ(LinesOf(state), (std::vector<Text>{"b", "c"}));
  // The last line has none above it to move, so only the count falls.
  DeleteLine(state, 2);
  EXPECT_EQ(LinesOf(state), (std::vector<Text>{"b"}));
  DeleteLine(state, 1);
  EXPECT_EQ(state.LineCount, 0);
}

TEST(Buffer, FullAt999Lines) {
  EditorState state;
  // With 998 lines there is room for just one more; the 999th is stored at index 999 and makes the
  // buffer full.
  for (int n = 1; n <= 998; ++n)
    AppendLine(state, "x");
  EXPECT_FALSE(LinesFull(state));
  AppendLine(state, "last");
  EXPECT_TRUE(LinesFull(state));
  EXPECT_EQ(state.TextBuffer[999], "last");
}

TEST(Buffer, FreeSpaceFallsAsTextIsAdded) {
  EditorState state;
  // The empty state gives the baseline, so the test does not depend on the total. Only characters
  // are charged: "abc" costs 3 and the line itself nothing.
  const long empty = FreeSpace(state);
  AppendLine(state, "abc");
  EXPECT_EQ(FreeSpace(state), empty - 3);
  state.TextBuffer[1] = Text(MaxTextLength, 'x');
  for (int n = 0; n < 20; ++n)
    AppendLine(state, Text(MaxTextLength, 'y'));
  EXPECT_EQ(FreeSpace(state), 0);
}

}  // namespace
}  // namespace qp
