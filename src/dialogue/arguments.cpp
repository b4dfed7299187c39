#include "dialogue/arguments.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "base/cp437.hpp"

namespace qp {
namespace {

constexpr std::string_view HelpOption = "--help";
constexpr std::string_view VersionOption = "--version";
constexpr std::string_view DriveAOption = "-a";
constexpr std::string_view DriveBOption = "-b";
constexpr const char* DriveAVariable = "QP_DRIVE_A";
constexpr const char* DriveBVariable = "QP_DRIVE_B";
constexpr int MisuseStatus = 2;
constexpr std::string_view Usage =
    "Usage: qp [-a DIR] [-b DIR] [FILE]\n"
    "       qp --help | --version\n"
    "\n"
    "QP - Quill Pad, a full-screen line editor for PC text files (code page 437).\n"
    "With FILE it opens that file at once, as if FILE were typed at its first question;\n"
    "a FILE that does not exist begins a new text of that name. Without FILE it asks for\n"
    "the file to edit when it starts.\n"
    "\n"
    "  -a DIR  the folder of drive A: (default: the working directory; also QP_DRIVE_A)\n"
    "  -b DIR  the folder of drive B: (default: the home directory; also QP_DRIVE_B)\n"
    "\n"
    "The commands and keys are described in the manual page, qp(1).\n";

// A text from the command line, quoted so that it cannot act on the terminal.
std::string Quoted(std::string_view given) {
  std::string quoted(1, '"');
  quoted += PrintableOnTerminal(given, LocaleIsUtf8());
  quoted += '"';
  return quoted;
}

// A text printed instead of running the editor: on standard error for a misuse.
Invocation PrintOnly(std::string text, int status = 0) {
  Invocation invocation;
  invocation.runEditor = false;
  invocation.text = std::move(text);
  invocation.toStandardError = status != 0;
  invocation.status = status;
  return invocation;
}

Invocation Misuse(std::string_view fault = {}) {
  return PrintOnly(std::string(fault) + std::string(Usage), MisuseStatus);
}

// The misuse of a drive mapped to something that is not a folder, if it is one.
std::optional<Invocation> MisplacedDrive(char drive, const std::string& folder) {
  std::error_code error;
  if (folder.empty() || std::filesystem::is_directory(folder, error)) return std::nullopt;
  return PrintOnly("qp: drive " + std::string(1, drive) + ": is mapped to " + Quoted(folder) +
                       ", which is not a folder\n",
                   MisuseStatus);
}

}  // namespace

const std::string_view ProgramVersion = QP_VERSION;

Invocation ParseArguments(std::span<const std::string_view> arguments,
                          const DriveFolders& environment) {
  if (arguments.size() == 1 && arguments[0] == HelpOption) return PrintOnly(std::string(Usage));
  if (arguments.size() == 1 && arguments[0] == VersionOption)
    return PrintOnly("qp " + std::string(ProgramVersion) + "\n");

  Invocation invocation;
  invocation.drives = environment;
  bool fileGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == DriveAOption || argument == DriveBOption) {
      if (i + 1 == arguments.size())
        return Misuse("qp: " + std::string(argument) + " needs a folder\n");
      (argument == DriveAOption ? invocation.drives.a : invocation.drives.b) = arguments[++i];
    } else if (argument.empty() || argument.front() == '-') {
      return Misuse();
    } else if (fileGiven) {
      return Misuse("qp: one file at a time: " + Quoted(argument) + " is one too many\n");
    } else {
      invocation.file = argument;
      fileGiven = true;
    }
  }
  if (auto misuse = MisplacedDrive('A', invocation.drives.a)) return *misuse;
  if (auto misuse = MisplacedDrive('B', invocation.drives.b)) return *misuse;
  return invocation;
}

Invocation ParseCommandLine(int argc, const char* const argv[]) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  DriveFolders environment;
  if (const char* folder = std::getenv(DriveAVariable)) environment.a = folder;
  if (const char* folder = std::getenv(DriveBVariable)) environment.b = folder;
  const Invocation invocation = ParseArguments(arguments, environment);
  if (invocation.runEditor) return invocation;
  std::FILE* stream = invocation.toStandardError ? stderr : stdout;
  std::fputs(invocation.text.c_str(), stream);
  std::fflush(stream);
  return invocation;
}

}  // namespace qp
