// The lines of an editor's text, so that a test compares the whole text at once.
#pragma once

#include <vector>

#include "core/editor.hpp"

namespace qp::test {

// Lines 1 to LineCount; the StagingSlot and the slots beyond the text are left out.
inline std::vector<Text> LinesOf(const EditorState& state) {
  return {state.TextBuffer.begin() + 1, state.TextBuffer.begin() + state.LineCount + 1};
}

}  // namespace qp::test
