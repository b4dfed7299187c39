/*
 * Works out the reply to the command line as plain data, then prints it on the stream that reply
 * names. An empty result tells the caller to run the editor.
 */
#include "core/arguments.hpp"

#include <cstdio>
#include <vector>

namespace qp {
namespace {

constexpr std::string_view HelpOption = "--help";
constexpr std::string_view VersionOption = "--version";
constexpr int MisuseStatus = 2;
constexpr std::string_view Usage =
    "Usage: qp\n"
    "       qp --help | --version\n"
    "\n"
    "QP - Quill Pad, a full-screen line editor for PC text files (code page 437).\n"
    "It takes no file name: it asks for the file to edit when it starts.\n"
    "The commands and keys are described in the manual page, qp(1).\n";

}  // namespace

const std::string_view ProgramVersion = QP_VERSION;

Answer AnswerArguments(std::span<const std::string_view> arguments) {
  if (arguments.empty()) return {};
  if (arguments.size() == 1 && arguments[0] == HelpOption)
    return {.runEditor = false, .text = std::string(Usage)};
  if (arguments.size() == 1 && arguments[0] == VersionOption)
    return {.runEditor = false, .text = "qp " + std::string(ProgramVersion) + "\n"};
  // Whatever is left is misuse, even a known option with company: "--help --version" gets the
  // usage on standard error and status 2.
  return {.runEditor = false,
          .text = std::string(Usage),
          .toStandardError = true,
          .status = MisuseStatus};
}

std::optional<int> AnswerCommandLine(int argc, const char* const argv[]) {
  // Skips the program's name. With argc 0 there is none to skip, and starting at argv + 1 would
  // put the range's start behind its end.
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const Answer answer = AnswerArguments(arguments);
  if (answer.runEditor) return std::nullopt;
  std::FILE* stream = answer.toStandardError ? stderr : stdout;
  std::fputs(answer.text.c_str(), stream);
  std::fflush(stream);
  return answer.status;
}

}  // namespace qp
