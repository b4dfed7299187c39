// The command line: the editor runs with at most one file and the drives' folders or images; the
// two questions are answered on standard output, everything else is a misuse, named and answered
// with the usage on standard error.
#include "dialogue/arguments.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/disk_images.hpp"
#include "support/temporary_directory.hpp"

namespace qp {
namespace {

// An empty text goes with a run that starts. The later tests print it when such a run is refused,
// since it then holds the reason.
TEST(Arguments, NoArgumentsRunTheEditor) {
  const Invocation invocation = ParseArguments({});
  EXPECT_TRUE(invocation.runEditor);
  EXPECT_EQ(invocation.text, "");
}

TEST(Arguments, HelpAndVersionAreAnsweredOnStandardOutput) {
  const std::vector<std::string_view> help = {"--help"};
  const Invocation usage = ParseArguments(help);
  EXPECT_FALSE(usage.runEditor);
  EXPECT_FALSE(usage.toStandardError);
  EXPECT_EQ(usage.status, 0);
  // Only the start is compared, so whatever the usage says below these three lines can change
  // without touching this test.
  EXPECT_TRUE(usage.text.starts_with(
      "Usage: qp [-a DRIVE] [-b DRIVE] [--format=pc|unix] [--encoding=cp437|utf-8]\n"
      "          [FILE]\n"
      "       qp --help | --version\n"))
      << usage.text;

  const std::vector<std::string_view> version = {"--version"};
  const Invocation named = ParseArguments(version);
  EXPECT_FALSE(named.runEditor);
  EXPECT_FALSE(named.toStandardError);
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.text, "qp " + std::string(ProgramVersion) + "\n");
}

// Each misuse is named on the line before the usage.
TEST(Arguments, AnythingElseIsAMisuseThatIsNamed) {
  // Options match exactly, case included, and "--" does not end them: in {"FILE", "--", "--help"}
  // it is itself the unknown option, named before --help counts. When --help or --version has
  // company, the one that comes first is blamed. An escape byte comes back as the four characters
  // \x1b, because the raw sequence would clear the user's screen.
  const struct {
    std::vector<std::string_view> arguments;
    std::string fault;
  } misuses[] = {
      {{"--bogus"}, "qp: unknown option '--bogus'\n"},
      {{"-h"}, "qp: unknown option '-h'\n"},
      {{"--HELP"}, "qp: unknown option '--HELP'\n"},
      {{"--version=1"}, "qp: unknown option '--version=1'\n"},
      {{"FILE", "--", "--help"}, "qp: unknown option '--'\n"},
      {{"-\x1b[2J"}, "qp: unknown option '-\\x1b[2J'\n"},
      {{""}, "qp: an empty argument names no file\n"},
      {{"--help", "x"}, "qp: --help stands alone\n"},
      {{"--version", "--help"}, "qp: --version stands alone\n"},
  };
  // Taken from the parser itself, so the whole answer can be compared exactly while the usage's
  // wording is pinned in one test only.
  const std::string usage = ParseArguments(std::vector<std::string_view>{"--help"}).text;
  for (const auto& [arguments, fault] : misuses) {
    SCOPED_TRACE(fault);
    const Invocation invocation = ParseArguments(arguments);
    EXPECT_FALSE(invocation.runEditor);
    EXPECT_TRUE(invocation.toStandardError);
    EXPECT_EQ(invocation.status, 2);
    EXPECT_EQ(invocation.text, fault + usage);
  }
}

TEST(Arguments, AFileAndTheDrivesFoldersOrImagesRunTheEditor) {
  // The folders and the image must exist until the last parse, since a drive mapped to nothing
  // real is refused.
  const test::TemporaryDirectory one;
  const test::TemporaryDirectory two;
  const test::TestImage floppy;
  ASSERT_TRUE(floppy.Made());
  // These strings need names of their own: the argument lists hold only views, which would dangle
  // if they pointed into temporaries.
  const std::string a = one.Path().string();
  const std::string b = two.Path().string();
  const std::string image = floppy.Path().string();
  // An empty string stands for a drive that is not mapped. Options override the environment drive
  // by drive: -a b over {a, a} gives {b, a}, so B keeps its environment folder. The file name
  // comes back as typed, drive prefix included.
  const struct {
    std::vector<std::string_view> arguments;
    DriveFolders environment;
    std::string file;
    DriveFolders drives;
  } cases[] = {
      {{"LETTER.TXT"}, {}, "LETTER.TXT", {}},
      {{"-a", a, "-b", b}, {}, "", {a, b}},
      {{"-b", b, "B:NOTE.TXT"}, {}, "B:NOTE.TXT", {"", b}},
      {{}, {a, b}, "", {a, b}},
      {{"-a", b}, {a, a}, "", {b, a}},  // an option wins over the environment
      {{"-a", image, "A:AUTOEXEC.BAT"}, {}, "A:AUTOEXEC.BAT", {image, ""}},
      {{}, {"", image}, "", {"", image}},
  };
  for (const auto& [arguments, environment, file, drives] : cases) {
    // The rows that set drives through the environment alone have no first argument to show.
    SCOPED_TRACE(arguments.empty() ? "environment" : std::string(arguments[0]));
    const Invocation invocation = ParseArguments(arguments, environment);
    EXPECT_TRUE(invocation.runEditor) << invocation.text;
    EXPECT_EQ(invocation.file, file);
    EXPECT_EQ(invocation.drives.a, drives.a);
    EXPECT_EQ(invocation.drives.b, drives.b);
  }
}

// An option not given stays nullopt, which is distinct from choosing a default. A repeated option
// takes its last value: unix, then pc gives Pc, and the encoding between them is unaffected.
TEST(Arguments, TheFormOptionsChooseLineEndsAndEncoding) {
  const struct {
    std::vector<std::string_view> arguments;
    std::optional<LineEnds> lineEnds;
    std::optional<Encoding> encoding;
  } cases[] = {
      {{"U.TXT"}, std::nullopt, std::nullopt},
      {{"--format=unix", "U.TXT"}, LineEnds::Unix, std::nullopt},
      {{"--encoding=utf-8"}, std::nullopt, Encoding::Utf8},
      {{"--format=unix", "--encoding=cp437", "--format=pc"}, LineEnds::Pc, Encoding::Cp437},
  };
  for (const auto& [arguments, lineEnds, encoding] : cases) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const Invocation invocation = ParseArguments(arguments);
    EXPECT_TRUE(invocation.runEditor) << invocation.text;
    EXPECT_EQ(invocation.formChoice.lineEnds, lineEnds);
    EXPECT_EQ(invocation.formChoice.encoding, encoding);
  }
}

TEST(Arguments, MisusesSayWhatIsWrong) {
  // Both files exist but hold no file system, one being empty and the other a few bytes of text,
  // so they get a different message from a path that is missing or is a device such as /dev/null.
  const test::TemporaryDirectory folder;
  folder.Write("FILE", "");
  folder.Write("TEXT", "ECHO OFF\r\n");
  const std::string file = (folder.Path() / "FILE").string();
  const std::string textFile = (folder.Path() / "TEXT").string();
  const std::string usage = ParseArguments(std::vector<std::string_view>{"--help"}).text;
  // The usage follows only when the command line itself is malformed; a drive that cannot be used
  // gets its one line alone, whether an option or the environment mapped it. A value must be
  // joined to its option by "=", so a bare --format is unknown rather than incomplete.
  const struct {
    std::vector<std::string_view> arguments;
    DriveFolders environment;
    std::string text;
  } cases[] = {
      {{"A.TXT", "B.TXT"}, {}, "qp: one file at a time: \"B.TXT\" is one too many\n" + usage},
      {{"-a"}, {}, "qp: -a needs a folder or a disk image\n" + usage},
      {{"-b", "/no/such/folder"},
       {},
       "qp: drive B: is mapped to \"/no/such/folder\", which is neither a folder nor a disk "
       "image\n"},
      {{"-b", "/dev/null"},
       {},
       "qp: drive B: is mapped to \"/dev/null\", which is neither a folder nor a disk image\n"},
      {{},
       {file, ""},
       "qp: drive A: is mapped to \"" + file + "\", a file that holds no FAT file system\n"},
      {{"-a", textFile},
       {},
       "qp: drive A: is mapped to \"" + textFile + "\", a file that holds no FAT file system\n"},
      {{"--format=dos"}, {}, "qp: --format is pc or unix, not \"dos\"\n" + usage},
      {{"--format", "unix"}, {}, "qp: unknown option '--format'\n" + usage},
      {{"--encoding=UTF8"}, {}, "qp: --encoding is cp437 or utf-8, not \"UTF8\"\n" + usage},
      {{"A.TXT", "B\x1b[2J"},
       {},
       "qp: one file at a time: \"B\\x1b[2J\" is one too many\n" + usage},
  };
  for (const auto& [arguments, environment, text] : cases) {
    SCOPED_TRACE(text);
    const Invocation invocation = ParseArguments(arguments, environment);
    EXPECT_FALSE(invocation.runEditor);
    EXPECT_TRUE(invocation.toStandardError);
    EXPECT_EQ(invocation.status, 2);
    EXPECT_EQ(invocation.text, text);
  }
}

}  // namespace
}  // namespace qp
