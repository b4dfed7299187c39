/*
 * Turns the arguments and two environment variables into an Invocation, which either lets the
 * editor run or carries a text and an exit status instead. ParseCommandLine collects both sources
 * and hands them to ParseArguments, which decides but prints nothing; the printing is left to
 * ParseCommandLine. Parsing ends at the first misuse, whose Invocation is built anew, so nothing
 * read before it is kept. The drives are checked last, once the options have replaced what the
 * environment said.
 */
#include "dialogue/arguments.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "base/cp437.hpp"
#include "services/disk_image.hpp"

namespace qp {
namespace {

constexpr std::string_view HelpOption = "--help";
constexpr std::string_view VersionOption = "--version";
constexpr std::string_view DriveAOption = "-a";
constexpr std::string_view DriveBOption = "-b";
// The equals sign belongs to the name, so "--format pc" as two arguments does not match and ends
// as an unknown option.
constexpr std::string_view FormatOption = "--format=";
constexpr std::string_view EncodingOption = "--encoding=";
// One row of a table that NamedValue searches: the spelling after the equals sign and the value it
// stands for.
template <typename Value>
struct OptionValue {
  std::string_view name;
  Value value;
};
constexpr OptionValue<LineEnds> FormatValues[] = {{"pc", LineEnds::Pc}, {"unix", LineEnds::Unix}};
constexpr OptionValue<Encoding> EncodingValues[] = {{"cp437", Encoding::Cp437},
                                                    {"utf-8", Encoding::Utf8}};
constexpr const char* DriveAVariable = "QP_DRIVE_A";
constexpr const char* DriveBVariable = "QP_DRIVE_B";
constexpr int MisuseStatus = 2;
constexpr std::string_view Usage =
    "Usage: qp [-a DRIVE] [-b DRIVE] [--format=pc|unix] [--encoding=cp437|utf-8]\n"
    "          [FILE]\n"
    "       qp --help | --version\n"
    "\n"
    "QP - Quill Pad, a full-screen line editor for PC text files (code page 437).\n"
    "With FILE it opens that file at once, as if FILE were typed at its first question;\n"
    "a FILE that does not exist begins a new text of that name. Without FILE it asks for\n"
    "the file to edit when it starts.\n"
    "\n"
    "  -a DRIVE  drive A:, a folder or a disk image (default: the working directory;\n"
    "            also QP_DRIVE_A)\n"
    "  -b DRIVE  drive B:, a folder or a disk image (default: the home directory;\n"
    "            also QP_DRIVE_B)\n"
    "  --format=pc|unix        save texts with CR LF and a last byte 26, or with LF\n"
    "  --encoding=cp437|utf-8  save texts with each code as its byte, or in UTF-8\n"
    "\n"
    "A file is saved in the form it came in. A Unix file (one without CR, or whose\n"
    "bare LFs outnumber its CR LFs and end it, with no byte 26) keeps its LFs, and a\n"
    "last line without one. A UTF-8 file whose every character is ASCII or a glyph\n"
    "of the codes 128 to 255 is read as those codes and saved in UTF-8: the 6 bytes\n"
    "\"caf\\303\\251\\n\" load as one line of 4 codes, 130 the last, and save as the same\n"
    "6 bytes. Every other file, and a new text, is a PC file of bytes. The two\n"
    "options choose the form texts are saved in instead; a file is still read in its\n"
    "own form. A code 10 or 26 put into a Unix line does not come back from its\n"
    "file, and a UTF-8 file holding the glyph of a code below 32 or of 127 is read\n"
    "as bytes.\n"
    "\n"
    "B:\\DOCS\\X.TXT, B:DOCS/X.TXT: a file inside drive B:, never above its root.\n"
    "DOCS/X.TXT, ../X.TXT, an absolute path: a path as the shell sees it, from A:.\n"
    "A disk image is a floppy's or a hard disk's, with a FAT file system; QP reads\n"
    "and writes it with mtools, and a save replaces the whole image at once. Long\n"
    "names are listed as FAT short names (AVERYL~1.TEX), which may be typed back.\n"
    "\n"
    "The commands and keys are described in the manual page, qp(1).\n";

// A text from the command line, quoted so that it cannot act on the terminal.
std::string Quoted(std::string_view given, char quote = '"') {
  // Parentheses matter here: braces would make a string of two characters, the first of code 1.
  std::string quoted(1, quote);
  quoted += PrintableOnTerminal(given, LocaleIsUtf8());
  quoted += quote;
  return quoted;
}

// The value named by an option's argument, if it names one.
template <typename Value, std::size_t Count>
std::optional<Value> NamedValue(const OptionValue<Value> (&values)[Count], std::string_view name) {
  // The spelling must match exactly: "unix" is found, while "Unix" and the empty name of a bare
  // "--format=" are not.
  for (const OptionValue<Value>& value : values)
    if (value.name == name) return value.value;
  return std::nullopt;
}

// A text printed instead of running the editor: on standard error for a misuse.
Invocation PrintOnly(std::string text, int status = 0) {
  Invocation invocation;
  invocation.runEditor = false;
  invocation.text = std::move(text);
  // The status alone chooses the stream, so a text with a status other than 0 cannot go to
  // standard output.
  invocation.toStandardError = status != 0;
  invocation.status = status;
  return invocation;
}

// The usage follows the fault directly, so each fault brings its own line end.
Invocation Misuse(std::string_view fault) {
  return PrintOnly(std::string(fault) + std::string(Usage), MisuseStatus);
}

// The misuse of a drive mapped to something that is neither a folder nor a disk image that
// mtools can read, if it is one.
std::optional<Invocation> MisplacedDrive(char drive, const std::string& place) {
  // Passing an error code keeps the file queries from throwing; it is not read, because a failed
  // query answers false and the place then counts as neither kind.
  std::error_code error;
  // An empty place leaves the drive at its default, which is not checked here.
  if (place.empty() || std::filesystem::is_directory(place, error)) return std::nullopt;
  // This wording stays for a path that does not exist or is no regular file; the switch below
  // replaces it for a file with a more exact fault.
  std::string_view fault = ", which is neither a folder nor a disk image\n";
  if (std::filesystem::is_regular_file(place, error)) {
    switch (FaultOfImage(place)) {
      case ImageFault::None:
        return std::nullopt;
      case ImageFault::Unreadable:
        fault = ", a file that cannot be read\n";
        break;
      case ImageFault::NotFat:
        fault = ", a file that holds no FAT file system\n";
        break;
      case ImageFault::NoTools:
        fault = ", a disk image, which needs mtools (not installed) to be read\n";
        break;
    }
  }
  // The usage is left out, since the mapping may come from the environment rather than from the
  // arguments.
  return PrintOnly(
      "qp: drive " + std::string(1, drive) + ": is mapped to " + Quoted(place) + std::string(fault),
      MisuseStatus);
}

}  // namespace

const std::string_view ProgramVersion = QP_VERSION;

Invocation ParseArguments(std::span<const std::string_view> arguments,
                          const DriveFolders& environment) {
  // Answered before the drives are looked at, so a bad mapping in the environment cannot keep the
  // help or the version from being shown.
  if (arguments.size() == 1 && arguments[0] == HelpOption) return PrintOnly(std::string(Usage));
  if (arguments.size() == 1 && arguments[0] == VersionOption)
    return PrintOnly("qp " + std::string(ProgramVersion) + "\n");

  Invocation invocation;
  invocation.drives = environment;
  bool fileGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == DriveAOption || argument == DriveBOption) {
      // This test must come before the step to the next argument, which would otherwise read past
      // the end. The value is taken whatever it looks like: "-a --help" maps drive A: to "--help".
      // A repeated option replaces the earlier value, and an empty one returns the drive to its
      // default even when the environment maps it.
      if (i + 1 == arguments.size())
        return Misuse("qp: " + std::string(argument) + " needs a folder or a disk image\n");
      (argument == DriveAOption ? invocation.drives.a : invocation.drives.b) = arguments[++i];
    } else if (argument.starts_with(FormatOption)) {
      const std::string_view name = argument.substr(FormatOption.size());
      invocation.formChoice.lineEnds = NamedValue(FormatValues, name);
      if (!invocation.formChoice.lineEnds)
        return Misuse("qp: --format is pc or unix, not " + Quoted(name) + "\n");
    } else if (argument.starts_with(EncodingOption)) {
      const std::string_view name = argument.substr(EncodingOption.size());
      invocation.formChoice.encoding = NamedValue(EncodingValues, name);
      if (!invocation.formChoice.encoding)
        return Misuse("qp: --encoding is cp437 or utf-8, not " + Quoted(name) + "\n");
    } else if (argument == HelpOption || argument == VersionOption) {
      return Misuse("qp: " + std::string(argument) + " stands alone\n");
    } else if (argument.empty()) {
      // Must precede the look at the first character, which an empty argument does not have.
      return Misuse("qp: an empty argument names no file\n");
    } else if (argument.front() == '-') {
      // Whatever still begins with a dash is refused, "--" included; a file named -x can be given
      // as ./-x.
      return Misuse("qp: unknown option " + Quoted(argument, '\'') + "\n");
    } else if (fileGiven) {
      return Misuse("qp: one file at a time: " + Quoted(argument) + " is one too many\n");
    } else {
      invocation.file = argument;
      fileGiven = true;
    }
  }
  // Only the mappings that remain are checked: a bad QP_DRIVE_A does no harm when -a names a good
  // folder. With both drives misplaced, A: is the one reported.
  if (auto misuse = MisplacedDrive('A', invocation.drives.a)) return *misuse;
  if (auto misuse = MisplacedDrive('B', invocation.drives.b)) return *misuse;
  return invocation;
}

Invocation ParseCommandLine(int argc, const char* const argv[]) {
  // Skips the program's name, yet with argc 0 the range stays empty instead of starting beyond its
  // end. The views point into argv; the Invocation holds copies.
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  DriveFolders environment;
  // An unset variable gives a null pointer, from which no string may be made; the mapping then
  // stays empty, just as for a variable set to nothing.
  if (const char* folder = std::getenv(DriveAVariable)) environment.a = folder;
  if (const char* folder = std::getenv(DriveBVariable)) environment.b = folder;
  const Invocation invocation = ParseArguments(arguments, environment);
  if (invocation.runEditor) return invocation;
  std::FILE* stream = invocation.toStandardError ? stderr : stdout;
  // Written as it stands, so a percent sign in a quoted argument is not taken for a format; no
  // line end is added either.
  std::fputs(invocation.text.c_str(), stream);
  std::fflush(stream);
  return invocation;
}

}  // namespace qp
