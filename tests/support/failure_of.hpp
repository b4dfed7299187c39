// The failure an operation throws, for tests that expect one.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "base/failure.hpp"

namespace qp::test {

// The failure the operation threw, or none (a test failure is added then).
inline std::optional<Failure> FailureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Failure& failure) {
    return failure;
  }
  ADD_FAILURE() << "no failure";
  return std::nullopt;
}

// The code of that failure; a code of no failure when there was none.
inline ErrorCode FailureCodeOf(const std::function<void()>& operation) {
  const std::optional<Failure> failure = FailureOf(operation);
  return failure ? failure->code : ErrorCode{};
}

}  // namespace qp::test
