// Leaving the real program in tmux as its user would: X, yes to "was the text saved", no to
// "run again".
#pragma once

#include <gtest/gtest.h>

#include "support/tmux.hpp"

namespace qp::test {

// Succeeds when the program then ends with status 0; fails with the screen otherwise.
inline ::testing::AssertionResult LeaveProgram(Tmux& tmux) {
  tmux.Type("x");
  tmux.Press("Enter");
  tmux.Type("y");
  if (auto asked = tmux.WaitForText("Run again (Y/N)? -->"); !asked) return asked;
  tmux.Type("n");
  if (tmux.ExitStatus() == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the program did not end well:\n" << Dump(tmux.Capture());
}

}  // namespace qp::test
