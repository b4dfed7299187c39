// The one handler of failures: where the dialogue goes on after one.
//
//   ErrorHandler  "File not found" and "Bad file name" go back to the question that asked for
//                 the name; every other failure gets the general report with its code and
//                 place, after which the command loop goes on
//   BriefPause    a moment to read a short message
#pragma once

#include "base/failure.hpp"
#include "core/continuation.hpp"
#include "core/editor.hpp"

namespace qp {

Continuation ErrorHandler(Editor& editor, const Failure& failure);
void BriefPause(Editor& editor);

}  // namespace qp
