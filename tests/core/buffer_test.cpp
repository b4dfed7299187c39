#include "core/buffer.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/text_lines.hpp"

namespace qp {
namespace {

using test::LinesOf;

EditorState Holding(std::initializer_list<Text> lines) {
  EditorState state;
  for (const Text& line : lines)
    AppendLine(state, line);
  return state;
}

TEST(Buffer, InsertAfterTheLastLineAppends) {
  EditorState state = Holding({"a", "b"});
  InsertLineAfter(state, 2, "t");
  EXPECT_EQ(LinesOf(state), (std::vector<Text>{"a", "b", "t"}));
}

TEST(Buffer, InsertAfterZeroMakesLineOne) {
  EditorState state = Holding({"a", "b"});
  InsertLineAfter(state, 0, "t");
  EXPECT_EQ(LinesOf(state), (std::vector<Text>{"t", "a", "b"}));
}

TEST(Buffer, InsertInTheMiddleRenumbersTheLinesAbove) {
  EditorState state = Holding({"a", "b", "c"});
  InsertLineAfter(state, 1, "");
  EXPECT_EQ(LinesOf(state), (std::vector<Text>{"a", "", "b", "c"}));
}

TEST(Buffer, InsertingTheStagingSlotCopiesIt) {
  EditorState state = Holding({"a", "b", "c"});
  state.TextBuffer[StagingSlot] = state.TextBuffer[3];
  InsertLineAfter(state, 1, state.TextBuffer[StagingSlot]);
  EXPECT_EQ(LinesOf(state), (std::vector<Text>{"a", "c", "b", "c"}));
  EXPECT_EQ(state.TextBuffer[StagingSlot], "c");
}

TEST(Buffer, DeleteMovesTheLinesAboveDown) {
  EditorState state = Holding({"a", "b", "c"});
  DeleteLine(state, 1);
  EXPECT_EQ(LinesOf(state), (std::vector<Text>{"b", "c"}));
  DeleteLine(state, 2);
  EXPECT_EQ(LinesOf(state), (std::vector<Text>{"b"}));
  DeleteLine(state, 1);
  EXPECT_EQ(state.LineCount, 0);
}

TEST(Buffer, FullAt999Lines) {
  EditorState state;
  for (int n = 1; n <= 998; ++n)
    AppendLine(state, "x");
  EXPECT_FALSE(LinesFull(state));
  AppendLine(state, "last");
  EXPECT_TRUE(LinesFull(state));
  EXPECT_EQ(state.TextBuffer[999], "last");
}

TEST(Buffer, FreeSpaceFallsAsTextIsAdded) {
  EditorState state;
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
