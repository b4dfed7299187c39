// The command line. QP asks for its file itself, so the only arguments are the two questions
// about the program, answered before the terminal is touched.
//
//   ProgramVersion     the version, as the build names it
//   Answer             what the command line asks for: the editor, or a text and a status
//   AnswerArguments    the answer to the arguments that follow the program's name
//   AnswerCommandLine  prints that answer; gives the exit status, or none when the editor runs
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qp {

extern const std::string_view ProgramVersion;

struct Answer {
  bool runEditor = true;         // no arguments: the editor runs and nothing is printed
  std::string text;              // otherwise printed: the usage or the version
  bool toStandardError = false;  // a misuse is answered on standard error
  int status = 0;                // the exit status: 0, or 2 for a misuse
};

Answer AnswerArguments(std::span<const std::string_view> arguments);
std::optional<int> AnswerCommandLine(int argc, const char* const argv[]);

}  // namespace qp
