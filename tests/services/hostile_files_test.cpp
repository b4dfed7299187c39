// Files no text editor should meet, and what the file layer makes of them: binary bytes, things
// that are not files, files that change while they are read, names no PC would allow.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "console/screen.hpp"
#include "services/files.hpp"
#include "support/failure_of.hpp"
#include "support/screen_rows.hpp"
#include "support/temporary_directory.hpp"

namespace qp {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<Text>;

struct HostileFiles : ::testing::Test {
  test::TemporaryDirectory driveA;
  test::TemporaryDirectory driveB;
  FileSystem files{driveA.Path(), driveB.Path()};

  Lines ReadRest() {
    Lines lines;
    while (!files.AtEndOfFile())
      lines.push_back(files.ReadTextLine());
    files.CloseAllFiles();
    return lines;
  }
  Lines ReadAll(const std::string& fileSpec) {
    files.OpenForInput(fileSpec);
    return ReadRest();
  }
};

// The characters of the codes from `first` to `last`, counting up or down.
Text Codes(int first, int last) {
  Text text;
  for (int code = first;; code += first < last ? 1 : -1) {
    text += CharOf(code);
    if (code == last) return text;
  }
}

using test::FailureCodeOf;

TEST_F(HostileFiles, BinaryBytesReadAsLinesWithinTheLimits) {
  struct Case {
    std::string name;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      // 10 stays in the line, 13 ends it, 26 ends the file.
      {"every code upward", Codes(0, 255), {Codes(1, 12), Codes(14, 25)}},
      // No 13 before the end mark, and no 10 either: one line.
      {"every code downward", Codes(255, 0), {Codes(255, 27)}},
      {"a long run of 0", "a" + Text(1 << 20, '\0') + "b\r\n", {"ab"}},
      {"nothing but 0", Text(1 << 16, '\0'), {""}},
      {"0 behind a full piece", Text(255, 'x') + Text(1000, '\0') + "y\r\n", {Text(255, 'x'), "y"}},
  };
  for (const Case& c : cases) {
    driveA.Write("BINARY", c.bytes);
    EXPECT_EQ(ReadAll("BINARY"), c.lines) << c.name;
  }
}

// Bytes 0 are dropped and make no line, so reading on through them would take as long as the
// file is big; a file of a terabyte, made in an instant with a hole, would never load.
TEST_F(HostileFiles, AHugeFileOfBytes0OrWithoutLineEndsIsReadOnlyAtItsStart) {
  constexpr std::uintmax_t Terabyte = std::uintmax_t{1} << 40;
  struct Case {
    std::string name;
    std::string start;  // the bytes before the hole
    Lines lines;
  };
  const Case cases[] = {
      {"nothing but 0", "", {""}},
      {"a line, then 0", "text\r\n", {"text", ""}},
      {"lines ended by 10 alone", "one\ntwo\n", {"one", "two", ""}},
  };
  for (const Case& c : cases) {
    driveA.Write("HUGE", c.start);
    std::error_code error;
    fs::resize_file(driveA.Path() / "HUGE", Terabyte, error);
    if (error) GTEST_SKIP() << "the temporary directory takes no file of a terabyte";
    EXPECT_EQ(ReadAll("HUGE"), c.lines) << c.name;
  }
}

TEST_F(HostileFiles, DevicesAreRefusedAtOnce) {
  fs::create_symlink("/dev/zero", driveA.Path() / "zero");
  ASSERT_EQ(::mkfifo((driveA.Path() / "fifo").c_str(), 0600), 0);
  // A FIFO with a writer would deliver bytes; it is refused all the same.
  const int writer = ::open((driveA.Path() / "fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  for (const char* fileSpec : {"/dev/zero", "/dev/null", "\\dev\\urandom", "zero", "fifo"}) {
    SCOPED_TRACE(fileSpec);
    EXPECT_EQ(FailureCodeOf([&] { files.OpenForInput(fileSpec); }), ErrorCode::BadFileName);
    EXPECT_EQ(FailureCodeOf([&] { files.OpenForOutput(fileSpec); }), ErrorCode::BadFileName);
  }
  ::close(writer);
}

TEST_F(HostileFiles, AFileThatVanishesOrShrinksIsReadAsFarAsItGoes) {
  driveA.Write("GONE.TXT", "one\r\ntwo\r\n");
  files.OpenForInput("GONE.TXT");
  fs::remove(driveA.Path() / "GONE.TXT");
  EXPECT_EQ(ReadRest(), (Lines{"one", "two"})) << "an open file stays readable";

  driveA.Write("EMPTIED.TXT", "one\r\ntwo\r\n");
  files.OpenForInput("EMPTIED.TXT");
  fs::resize_file(driveA.Path() / "EMPTIED.TXT", 0);
  EXPECT_EQ(ReadRest(), Lines{});

  Lines original;
  std::string bytes;
  for (int n = 0; n < 20000; ++n) {
    original.push_back("line " + std::to_string(n));
    bytes += original.back() + "\r\n";
  }
  driveA.Write("CUT.TXT", bytes);
  files.OpenForInput("CUT.TXT");
  const Text first = files.ReadTextLine();
  fs::resize_file(driveA.Path() / "CUT.TXT", 100);
  Lines lines = ReadRest();
  lines.insert(lines.begin(), first);
  ASSERT_LE(lines.size(), original.size());
  for (std::size_t n = 0; n < lines.size(); ++n)
    EXPECT_TRUE(original[n].starts_with(lines[n])) << "line " << n << ": " << lines[n];
}

TEST_F(HostileFiles, NamesUpToTheLimitOfTheFileSystemSaveAndLoad) {
  const Text longest(NAME_MAX, 'n');
  files.OpenForOutput(longest);
  files.WriteTextLine("kept");
  files.CloseAllFiles();
  EXPECT_EQ(ReadAll(longest), Lines{"kept"});
  EXPECT_EQ(FailureCodeOf([&] { files.OpenForOutput(longest + 'n'); }), ErrorCode::BadFileName);
}

TEST_F(HostileFiles, ControlCharactersInNamesOnDiskDoNotStirTheListing) {
  for (const char* name : {"A\fB.TXT", "C\rD", "E\nF.BAS", "G\aH", "I\x1b[2J"})
    driveA.Write(name, "");
  Screen screen;
  files.ListDirectory(screen, "A:*.*");
  EXPECT_EQ(test::ShownRow(screen, 1), "AB~1    .TXT CD~1         EF~1    .BAS GH~1         I2J~1");
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.TakeSounds().beeps, 0);
}

}  // namespace
}  // namespace qp
