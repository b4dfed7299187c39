// Which failure an operating system error is, for each kind of file operation.
//
//   OpenInputCode  for opening a file to read
//   WriteCode      for making, writing and finishing one
//   FailWith       fails with the code the error is for that kind of operation
#pragma once

#include "base/failure.hpp"

namespace qp {

ErrorCode OpenInputCode(int error);
ErrorCode WriteCode(int error);
[[noreturn]] void FailWith(ErrorCode (*codeOf)(int), int error);

}  // namespace qp
