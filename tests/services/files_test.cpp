#include "services/files.hpp"

#include <acl/libacl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "console/screen.hpp"
#include "services/clock.hpp"
#include "support/child_process.hpp"
#include "support/failure_of.hpp"
#include "support/mounted_disk.hpp"
#include "support/screen_rows.hpp"
#include "support/temporary_directory.hpp"

namespace qp {
namespace {

using test::MountedDisk;
using test::TemporaryDirectory;

struct Files : ::testing::Test {
  TemporaryDirectory driveA;
  TemporaryDirectory driveB;
  FileSystem files{driveA.Path(), driveB.Path()};

  // Reads to the end before closing. Stopping earlier would by itself make a later save a risk.
  std::vector<Text> ReadAll(const std::string& fileSpec) {
    files.OpenForInput(fileSpec);
    std::vector<Text> lines;
    while (!files.AtEndOfFile())
      lines.push_back(files.ReadTextLine());
    files.CloseAllFiles();
    return lines;
  }
  // Closing is part of saving: the end mark and the replacement of the old file are complete only
  // after it, and a full disk may show up only there.
  void Save(const std::string& fileSpec, const std::vector<Text>& lines) {
    files.OpenForOutput(fileSpec);
    for (const Text& line : lines)
      files.WriteTextLine(line);
    files.CloseAllFiles();
  }
};

using test::FailureCodeOf;
using Lines = std::vector<Text>;
namespace fs = std::filesystem;

// 255 characters, the longest line that loading gives back in one piece.
const Text FullLine(MaxLineInput, 'x');

struct stat StatusOf(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status;
}

// Sets a file's modification time (and its access time with it).
void SetModified(const fs::path& path, timespec modified) {
  const timespec times[] = {modified, modified};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Now, less `age`, on the clock file times are of.
timespec Before(std::chrono::seconds age) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  now.tv_sec -= age.count();
  return now;
}

// Writes other bytes into the file and gives it back the modification time it had: a change
// that its status does not show, as one within the same tick of a coarse clock.
void ChangeUnseen(const fs::path& path, std::string_view bytes) {
  const timespec modified = StatusOf(path).st_mtim;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  SetModified(path, modified);
}

std::vector<fs::path> Entries(const fs::path& folder) {
  std::vector<fs::path> entries(fs::directory_iterator(folder), {});
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST_F(Files, TextFileFormat) {
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // A 13 ends a line even without a 10. A 10 ends lines only in a file with no 13 before its end
  // mark; otherwise it stays in the text, as in ab 10 cd. Bytes 0 are dropped, yet two of them
  // behind the last line end still give an empty line. Texts holding a byte 0 need their length
  // given, since a plain literal would stop there.
  const Case cases[] = {
      {"ab\r\ncd", {"ab", "cd"}},
      {"ab\r\n", {"ab"}},
      {"", {}},
      {"ab\r", {"ab"}},
      {"ab\r\rcd", {"ab", "", "cd"}},
      {Text(300, 'x') + "\r\n", {Text(255, 'x'), Text(45, 'x')}},
      {Text(255, 'x') + "\r\nz", {Text(255, 'x'), "z"}},
      {Text("ab\ncd\r\n"), {"ab\ncd"}},
      {Text("ab\n\rcd\r\n"), {"ab\n\rcd"}},
      {Text("ab\r\n\x1a"
            "cd\r\n"),
       {"ab"}},
      {Text("a\0b\r\n", 5), {"ab"}},
      {Text("ab\r\n\0\0", 6), {"ab", ""}},
      {"ab\ncd\n", {"ab", "cd"}},        // lines from a system that ends them with 10
      {"ab\ncd\x1a\r\n", {"ab", "cd"}},  // the 13 after the end mark does not count
      {"\n\nx", {"", "", "x"}},
  };
  for (const Case& c : cases) {
    driveA.Write("F", c.bytes);
    EXPECT_EQ(ReadAll("F"), c.lines) << testing::PrintToString(c.bytes);
  }
}

// The line end behind 255 characters belongs to them: no empty line follows, so that such a
// line loads as it was saved.
TEST_F(Files, AFullLineKeepsItsLineEnd) {
  struct Case {
    std::string name;
    std::string bytes;
    Lines lines;
  };
  // Bytes 0 do not count towards the 255: one x, three bytes 0 and 254 more make exactly one full
  // line. In the first case the second 13 10 is what makes the empty line, and 510 characters make
  // two full lines with no empty one between or behind them.
  const Case cases[] = {
      {"between lines", FullLine + "\r\n\r\nabcd\r\n\x1a", {FullLine, "", "abcd"}},
      {"510 characters", Text(510, 'y') + "\r\nz\r\n", {Text(255, 'y'), Text(255, 'y'), "z"}},
      {"bytes 0 inside",
       Text(1, 'x').append(3, '\0').append(254, 'x').append("\r\nz"),
       {FullLine, "z"}},
      {"bytes 0 behind", FullLine + Text(3, '\0') + "\r\nz", {FullLine, "z"}},
      {"line feeds alone", FullLine + "\nz\n", {FullLine, "z"}},
      {"the last line", FullLine + "\r\n", {FullLine}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driveA.Write("F", c.bytes);
    EXPECT_EQ(ReadAll("F"), c.lines);
  }
}

TEST_F(Files, FullLinesSaveAndLoadUnchangedAgainAndAgain) {
  // A text of one empty line is saved as 13 10 and the end mark and must not come back as no lines
  // at all.
  for (const Lines& text : {Lines{FullLine, "", "abcd"}, Lines{FullLine, FullLine}, Lines{""}}) {
    SCOPED_TRACE(text.size());
    Save("F", text);
    const std::string bytes = driveA.Read("F");
    // A line end gained or lost in one round would add up, so the bytes are compared after each
    // save.
    for (int cycle = 1; cycle <= 3; ++cycle) {
      SCOPED_TRACE(cycle);
      EXPECT_EQ(ReadAll("F"), text);
      Save("F", ReadAll("F"));
      EXPECT_EQ(driveA.Read("F"), bytes);
    }
  }
}

// Reading less than a file holds makes saving over it a risk; the format's own conversions
// (bytes 0 dropped, lines ended by 10 alone, end marks padding the end) lose nothing.
TEST_F(Files, SavingOverAFileReadInPartIsARisk) {
  struct Case {
    std::string name;
    std::string bytes;
    SaveRisk risk;
  };
  // A last line without a line end is no risk, though saving adds one. A line of 256 characters
  // is, because it loads as two lines and would be saved that way. In the last case five mebibytes
  // of bytes 0 stand before the text, further than the reader goes.
  const Case cases[] = {
      {"a text in the format", "ab\r\ncd\r\n\x1a", SaveRisk::None},
      {"a full line", FullLine + "\r\nz", SaveRisk::None},
      {"lines ended by 10 alone", "ab\ncd\n", SaveRisk::None},
      {"bytes 0", Text("a\0b\r\n\0", 6), SaveRisk::None},
      {"end marks padding the end", Text("ab\r\n\x1a\x1a\0\x1a", 8), SaveRisk::None},
      {"a text behind the end mark",
       "ab\r\n\x1a"
       "cd\r\n",
       SaveRisk::FileHoldsMore},
      {"a line over 255", FullLine + "x\r\n", SaveRisk::FileHoldsMore},
      {"a text beyond what is read", Text(5 << 20, '\0') + "far\r\n", SaveRisk::FileHoldsMore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driveA.Write("F", c.bytes);
    driveA.Write("OTHER", "other\r\n");
    const Lines lines = ReadAll("F");
    EXPECT_EQ(files.RiskOfSaving("F"), c.risk);
    // A file that was not read has no record to compare with, so it counts as no risk.
    EXPECT_EQ(files.RiskOfSaving("OTHER"), SaveRisk::None);
    Save("F", lines);
    EXPECT_EQ(files.RiskOfSaving("F"), SaveRisk::None) << "the file now holds the text";
  }
}

TEST_F(Files, AFileClosedBeforeItsEndHoldsMore) {
  driveA.Write("F", "one\r\ntwo\r\n");
  files.OpenForInput("F");
  files.ReadTextLine();
  files.CloseAllFiles();
  EXPECT_EQ(files.RiskOfSaving("F"), SaveRisk::FileHoldsMore);
  // Forgetting drops the record, and the same file is then treated like one that was not read.
  files.ForgetFiles();
  EXPECT_EQ(files.RiskOfSaving("F"), SaveRisk::None);
}

TEST_F(Files, EveryNameOfTheFileReachesWhatWasReadOfIt) {
  fs::create_directory(driveA.Path() / "sub");
  driveA.Write("sub/PART.TXT",
               "ab\r\n\x1a"
               "cd\r\n");
  fs::create_symlink("sub/PART.TXT", driveA.Path() / "link");
  fs::create_hard_link(driveA.Path() / "sub/PART.TXT", driveA.Path() / "hard");
  ReadAll("sub/PART.TXT");
  const std::string fileSpecs[] = {"sub/part.txt",
                                   "a:sub\\PART.TXT",
                                   "sub/../sub/PART.TXT",
                                   "link",
                                   "hard",
                                   driveA.Path() / "sub/PART.TXT"};
  for (const std::string& fileSpec : fileSpecs) {
    SCOPED_TRACE(fileSpec);
    EXPECT_EQ(files.RiskOfSaving(fileSpec), SaveRisk::FileHoldsMore);
  }
}

// Someone else's change since the file was read, or since it was saved, is not overwritten
// unasked; a file removed since has nothing to lose.
TEST_F(Files, AFileChangedOnDiskIsARisk) {
  struct Case {
    std::string name;
    std::function<void()> change;
    SaveRisk risk;
  };
  const auto path = driveA.Path() / "F";
  const Case cases[] = {
      {"a line appended", [&] { std::ofstream(path, std::ios::app) << "more\r\n"; },
       SaveRisk::FileChanged},
      {"replaced by another file",
       [&] {
         driveA.Write("NEW", "ab\r\n");
         fs::rename(driveA.Path() / "NEW", path);
       },
       SaveRisk::FileChanged},
      {"saved by a second editor",
       [&] {
         FileSystem second(driveA.Path(), driveB.Path());
         second.OpenForOutput("F");
         second.WriteTextLine("ab");
         second.CloseAllFiles();
       },
       SaveRisk::FileChanged},
      {"removed", [&] { fs::remove(path); }, SaveRisk::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool saved : {false, true}) {
      SCOPED_TRACE(saved ? "after a save" : "after a load");
      driveA.Write("F", "ab\r\n");
      if (saved)
        Save("F", {"ab"});
      else
        ReadAll("F");
      EXPECT_EQ(files.RiskOfSaving("F"), SaveRisk::None);
      c.change();
      EXPECT_EQ(files.RiskOfSaving("F"), c.risk);
      Save("F", {"mine"});
      EXPECT_EQ(files.RiskOfSaving("F"), SaveRisk::None);
    }
  }
}

// A change that leaves a file's size and modification time as they were is seen by its bytes
// when that time lies within two seconds of the moment the file was read or saved: there a
// change within the same tick of the file system's clock keeps the time. Outside that window the
// status alone decides.
TEST_F(Files, WhereTheTimeCannotTellTheBytesDo) {
  struct Case {
    std::string name;
    bool saved;                               // else loaded
    std::optional<std::chrono::seconds> age;  // of the file's time when it is loaded
    std::string change;                       // the bytes it gets, of the size it has
    SaveRisk risk;
  };
  const Case cases[] = {
      {"loaded as just written", false, std::nullopt, "xy\r\n", SaveRisk::FileChanged},
      {"loaded a second after it was written", false, std::chrono::seconds(1), "xy\r\n",
       SaveRisk::FileChanged},
      {"loaded as just written, the same bytes again", false, std::nullopt, "ab\r\n",
       SaveRisk::None},
      {"loaded an hour after it was written", false, std::chrono::hours(1), "xy\r\n",
       SaveRisk::None},
      {"saved", true, std::nullopt, "xy\r\n\x1a", SaveRisk::FileChanged},
      {"saved, the same bytes again", true, std::nullopt, "ab\r\n\x1a", SaveRisk::None},
  };
  const fs::path path = driveA.Path() / "F";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.ForgetFiles();
    driveA.Write("F", "ab\r\n");
    if (c.age) SetModified(path, Before(*c.age));
    if (c.saved)
      Save("F", {"ab"});
    else
      ReadAll("F");
    ChangeUnseen(path, c.change);
    EXPECT_EQ(files.RiskOfSaving("F"), c.risk);
  }
}

// Of the modification time the nanoseconds count too: a change of the same size within the same
// second, outside the window where the bytes are looked at, is seen by them alone.
TEST_F(Files, AChangeWithinTheSameSecondIsSeenByTheNanoseconds) {
  const fs::path path = driveA.Path() / "F";
  driveA.Write("F", "ab\r\n");
  timespec modified = Before(std::chrono::hours(1));
  modified.tv_nsec = 100;
  SetModified(path, modified);
  ReadAll("F");
  driveA.Write("F", "xy\r\n");
  modified.tv_nsec = 200;
  SetModified(path, modified);
  EXPECT_EQ(files.RiskOfSaving("F"), SaveRisk::FileChanged);
}

// On ext4 with 1-second times (inodes of 128 bytes) a change within the second of a load or a
// save keeps the file's status whole.
TEST_F(Files, OnADiskOfWholeSecondsAChangeWithinTheSecondIsSeen) {
  test::LoopDisk disk(driveA.Path(), "mkfs.ext4 -q -F -I 128");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a disk image needs root and a loop device";
  const fs::path path = driveA.Path() / "F";
  for (const bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "saved" : "loaded");
    driveA.Write("F", "ab\r\n\x1a");
    if (saved)
      Save("F", {"ab"});
    else
      ReadAll("F");
    ASSERT_EQ(StatusOf(path).st_mtim.tv_nsec, 0) << "the disk keeps whole seconds";
    ChangeUnseen(path, "xy\r\n\x1a");
    EXPECT_EQ(files.RiskOfSaving("F"), SaveRisk::FileChanged);
  }
}

// Lines of every length up to 254, over more bytes than a read ahead holds, so that lines and
// their line ends fall across its edges.
TEST_F(Files, LongTextsReadBackAsWritten) {
  // The lengths run from 0 to 254 five times and then to 224, which makes 5 * 32385 + 25200 =
  // 187125 characters besides the line ends.
  std::vector<Text> lines;
  Text lineFeedEnded;
  for (int n = 0; n < 1500; ++n) {
    lines.push_back(Text(static_cast<std::size_t>(n % 255), static_cast<char>('a' + n % 26)));
    lineFeedEnded += lines.back() + "\n";
  }
  Save("CRLF", lines);
  EXPECT_EQ(ReadAll("CRLF"), lines);
  driveA.Write("LF", lineFeedEnded);
  // The same lines must come back although this file holds no 13, so the choice of line end has to
  // hold over the whole length of the file.
  EXPECT_EQ(ReadAll("LF"), lines);
}

TEST_F(Files, SavedBytes) {
  // Writing changes nothing within a line: 13, 26 and 10 go out as they are, although loading
  // would take them for line ends and the end mark. Nor is a line of 1000 characters cut at 255;
  // that limit belongs to reading.
  Save("OUT", {"a", "", "bc", "\r\x1a\n"});
  EXPECT_EQ(driveA.Read("OUT"), "a\r\n\r\nbc\r\n\r\x1a\n\r\n\x1a");
  Save("EMPTY", {});
  EXPECT_EQ(driveA.Read("EMPTY"), "\x1a");
  Save("LONG", {Text(1000, 'L')});
  EXPECT_EQ(driveA.Read("LONG"), Text(1000, 'L') + "\r\n\x1a");
}

// A save that succeeds removes what saves of the same file cut short left beside it: their new
// files, which the saved file now outdates. Nothing else is touched.
TEST_F(Files, ASaveRemovesTheNewFilesOfSavesCutShort) {
  driveA.Write(".F.TXT.qp-a1b2c3", "cut short");
  driveA.Write(".F.TXT.qp-short", "not a new file of QP's");
  driveA.Write(".G.TXT.qp-a1b2c3", "another file's");
  driveA.Write("victim", "untouched");
  fs::create_symlink("victim", driveA.Path() / ".F.TXT.qp-zzzzzz");
  Save("F.TXT", {"saved"});
  EXPECT_EQ(
      Entries(driveA.Path()),
      (std::vector<fs::path>{driveA.Path() / ".F.TXT.qp-short", driveA.Path() / ".F.TXT.qp-zzzzzz",
                             driveA.Path() / ".G.TXT.qp-a1b2c3", driveA.Path() / "F.TXT",
                             driveA.Path() / "victim"}));
  EXPECT_EQ(driveA.Read("victim"), "untouched");
}

TEST_F(Files, SavingTwiceReplacesTheFileAndLeavesNothingBehind) {
  Save("TWICE.TXT", {"first"});
  Save("TWICE.TXT", {"second"});
  EXPECT_EQ(driveA.Read("TWICE.TXT"), "second\r\n\x1a");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(driveA.Path()), {}), 1);
}

// After a drive letter a path stays inside the drive, as on the PC; without one it is a path as
// the shell sees it, from drive A:'s folder.
TEST_F(Files, PathsInDrives) {
  struct Case {
    std::string fileSpec;
    std::optional<fs::path> path;  // none: refused as a bad file name
  };
  const fs::path a = driveA.Path();
  const fs::path b = driveB.Path();
  const Case cases[] = {
      {"B:\\BFILE.TXT", b / "BFILE.TXT"},
      {"b:/BFILE.TXT", b / "BFILE.TXT"},
      {"B:BFILE.TXT", b / "BFILE.TXT"},
      {"A:\\etc\\hostname", a / "etc/hostname"},
      {"B:/etc/hostname", b / "etc/hostname"},
      {"A:sub\\deep.txt", a / "sub/deep.txt"},
      {"A:\\sub\\.\\deep.txt", a / "sub/deep.txt"},
      {"A://sub//deep.txt", a / "sub/deep.txt"},
      {"A:sub\\..\\x.txt", a / "x.txt"},
      {"B:\\sub\\..\\..\\x.txt", std::nullopt},
      {"A:..\\x.txt", std::nullopt},
      {"A:\\..\\x.txt", std::nullopt},
      {"A:/../" + a.filename().string() + "/x.txt", std::nullopt},
      {"A:\\", std::nullopt},
      {"A:sub\\", std::nullopt},
      {"A:..", std::nullopt},
      {"x.txt", a / "x.txt"},
      {"sub\\deep.txt", a / "sub/deep.txt"},
      {"../x.txt", a / "../x.txt"},
      {"/etc/hostname", "/etc/hostname"},
      {"\\etc\\hostname", "/etc/hostname"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileSpec);
    if (c.path)
      EXPECT_EQ(files.PathOf(c.fileSpec), *c.path);
    else
      EXPECT_EQ(FailureCodeOf([&] { files.PathOf(c.fileSpec); }), ErrorCode::BadFileName);
  }
}

// Saving under a path in the root of drive B: writes into drive B:, not into the root of the
// file system.
TEST_F(Files, ASaveToADrivesRootStaysInTheDrive) {
  Save("B:\\BFILE.TXT", {"in b"});
  EXPECT_EQ(driveB.Read("BFILE.TXT"), "in b\r\n\x1a");
  EXPECT_EQ(ReadAll("b:/bfile.txt"), Lines{"in b"});
  EXPECT_EQ(FailureCodeOf([&] { files.OpenForOutput("B:..\\BFILE.TXT"); }), ErrorCode::BadFileName);
}

TEST_F(Files, DrivesAndNames) {
  driveA.Write("README.TXT", "on a\r\n");
  driveB.Write("notes.txt", "on b\r\n");
  std::filesystem::create_directory(driveA.Path() / "sub");
  driveA.Write("sub/deep.txt", "deep\r\n");
  EXPECT_EQ(ReadAll("readme.txt"), std::vector<Text>{"on a"});
  EXPECT_EQ(ReadAll("a:README.TXT"), std::vector<Text>{"on a"});
  EXPECT_EQ(ReadAll("B:NOTES.TXT"), std::vector<Text>{"on b"});
  EXPECT_EQ(ReadAll("A:sub\\deep.txt"), std::vector<Text>{"deep"});

  Save("readme.txt", {"changed"});
  EXPECT_EQ(driveA.Read("README.TXT"), "changed\r\n\x1a") << "the existing name is kept";
  Save("b:new.txt", {"new"});
  EXPECT_EQ(driveB.Read("new.txt"), "new\r\n\x1a");
}

// A short name typed back reaches the file it stands for, worked out afresh from the folder as
// it now is; a name that exists as typed, or differs from one only in case, comes first.
TEST_F(Files, AShortNameTypedBackReachesItsFile) {
  driveA.Write("averylongname.text", "name\r\n");
  driveA.Write("averylongnose.text", "nose\r\n");
  fs::create_directory(driveA.Path() / "sub");
  driveA.Write("sub/anotherlongname.txt", "deep\r\n");
  EXPECT_EQ(ReadAll("averyl~1.tex"), Lines{"name"});
  EXPECT_EQ(ReadAll("AVERYL~2.TEX"), Lines{"nose"});
  EXPECT_EQ(ReadAll("a:sub\\ANOTHE~1.TXT"), Lines{"deep"});
  Save("AVERYL~2.TEX", {"saved"});
  EXPECT_EQ(driveA.Read("averylongnose.text"), "saved\r\n\x1a");

  driveA.Write("Averyl~1.tex", "as typed\r\n");
  EXPECT_EQ(ReadAll("averyl~1.tex"), Lines{"as typed"});
  EXPECT_EQ(ReadAll("AVERYL~2.TEX"), Lines{"name"}) << "the 8.3 name takes the first number";
  EXPECT_EQ(ReadAll("AVERYL~3.TEX"), Lines{"saved"});
}

TEST_F(Files, NamesThatOpenNothing) {
  std::filesystem::create_directory(driveA.Path() / "folder");
  ASSERT_EQ(::mkfifo((driveA.Path() / "pipe").c_str(), 0600), 0);
  driveA.Write("Twin", "1");
  driveA.Write("TWIN", "2");
  struct Case {
    std::string fileSpec;
    ErrorCode code;
  };
  for (const Case& c : {Case{"missing.txt", ErrorCode::FileNotFound},
                        {"twin", ErrorCode::FileNotFound},  // two matches: neither is taken
                        {"?", ErrorCode::FileNotFound},
                        {"*.txt", ErrorCode::FileNotFound},
                        {"nodir/x", ErrorCode::FileNotFound},
                        {"", ErrorCode::BadFileName},
                        {"A:", ErrorCode::BadFileName},
                        {"C:x.txt", ErrorCode::BadFileName},
                        {"folder", ErrorCode::BadFileName},
                        {"pipe", ErrorCode::BadFileName},
                        {"bad\x01name", ErrorCode::BadFileName},
                        {Text(300, 'n'), ErrorCode::BadFileName}}) {
    EXPECT_EQ(FailureCodeOf([&] { files.OpenForInput(c.fileSpec); }), c.code) << c.fileSpec;
  }
  for (const Case& c : {Case{"what?.txt", ErrorCode::BadFileName},
                        {"*.*", ErrorCode::BadFileName},
                        {"", ErrorCode::BadFileName},
                        {"folder", ErrorCode::BadFileName},
                        {"pipe", ErrorCode::BadFileName},
                        {"nodir/x", ErrorCode::FileNotFound},
                        {Text(300, 'n'), ErrorCode::BadFileName}}) {
    EXPECT_EQ(FailureCodeOf([&] { files.OpenForOutput(c.fileSpec); }), c.code) << c.fileSpec;
  }
}

TEST_F(Files, SavingKeepsPermissionsAndFollowsLinks) {
  driveA.Write("real.txt", "old");
  ::chmod((driveA.Path() / "real.txt").c_str(), 0640);
  std::filesystem::create_symlink("real.txt", driveA.Path() / "link.txt");
  Save("link.txt", {"new"});
  EXPECT_TRUE(std::filesystem::is_symlink(driveA.Path() / "link.txt"));
  EXPECT_EQ(driveA.Read("real.txt"), "new\r\n\x1a");
  struct stat status {};
  ::stat((driveA.Path() / "real.txt").c_str(), &status);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

std::string AclOf(const fs::path& path) {
  const acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (acl == nullptr) return {};
  char* text = ::acl_to_any_text(acl, nullptr, ',', 0);
  std::string shown = text ? text : "";
  ::acl_free(text);
  ::acl_free(acl);
  return shown;
}

std::string AttributeOf(const fs::path& path, const char* name) {
  std::string value(256, '\0');
  const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
  value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
  return value;
}

// A file another user may write through its ACL keeps that ACL, the group's own permission as
// it was, and its extended attributes; the trusted ones where root may set them.
TEST_F(Files, SavingKeepsTheAclAndTheExtendedAttributes) {
  const fs::path path = driveA.Path() / "H.TXT";
  driveA.Write("H.TXT", "old\r\n");
  ::chmod(path.c_str(), 0640);
  const acl_t acl = ::acl_from_text("u::rw-,u:daemon:rw-,g::r--,m::rw-,o::---");
  ASSERT_NE(acl, nullptr);
  const int set = ::acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl);
  ::acl_free(acl);
  if (set != 0) GTEST_SKIP() << "the file system of the test's folder takes no ACL";
  std::vector<std::string> names = {"user.origin"};
  if (::geteuid() == 0) names.push_back("trusted.origin");
  for (const std::string& name : names)
    ASSERT_EQ(::setxattr(path.c_str(), name.c_str(), name.data(), name.size(), 0), 0) << name;
  const std::string before = AclOf(path);
  ASSERT_EQ(before, "user::rw-,user:daemon:rw-,group::r--,mask::rw-,other::---");

  Save("H.TXT", {"new"});
  EXPECT_EQ(driveA.Read("H.TXT"), "new\r\n\x1a");
  EXPECT_EQ(AclOf(path), before);
  EXPECT_EQ(StatusOf(path).st_mode & 07777, 0660u);
  for (const std::string& name : names)
    EXPECT_EQ(AttributeOf(path, name.c_str()), name);
}

TEST_F(Files, SavingKeepsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  constexpr uid_t Nobody = 65534;
  constexpr gid_t NoGroup = 65534;
  const auto path = driveA.Path() / "THEIRS.TXT";
  driveA.Write("THEIRS.TXT", "old");
  ASSERT_EQ(::chown(path.c_str(), Nobody, NoGroup), 0);
  ASSERT_EQ(::chmod(path.c_str(), 02664), 0);
  Save("THEIRS.TXT", {"new"});
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, Nobody);
  EXPECT_EQ(status.st_gid, NoGroup);
  EXPECT_EQ(status.st_mode & 07777, 02664u);
  EXPECT_EQ(driveA.Read("THEIRS.TXT"), "new\r\n\x1a");
}

TEST_F(Files, SavingKeepsHardLinks) {
  driveA.Write("ONE.TXT", "old\r\n");
  fs::create_hard_link(driveA.Path() / "ONE.TXT", driveB.Path() / "TWO.TXT");
  const auto inode = [](const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_ino;
  };
  const ino_t before = inode(driveA.Path() / "ONE.TXT");
  Save("ONE.TXT", {"new", "and longer"});
  EXPECT_EQ(driveB.Read("TWO.TXT"), "new\r\nand longer\r\n\x1a");
  Save("B:TWO.TXT", {"short"});
  EXPECT_EQ(driveA.Read("ONE.TXT"), "short\r\n\x1a");
  EXPECT_EQ(inode(driveA.Path() / "ONE.TXT"), before);
  EXPECT_EQ(fs::hard_link_count(driveA.Path() / "ONE.TXT"), 2u);
  EXPECT_EQ(std::distance(fs::directory_iterator(driveA.Path()), {}), 1) << "nothing left behind";
}

TEST_F(Files, SavingABindMountedFileWritesIntoIt) {
  driveA.Write("MOUNTED.TXT", "old\r\n");
  driveB.Write("SOURCE.TXT", "old\r\n");
  const auto target = driveA.Path() / "MOUNTED.TXT";
  if (::mount((driveB.Path() / "SOURCE.TXT").c_str(), target.c_str(), nullptr, MS_BIND, nullptr) !=
      0)
    GTEST_SKIP() << "mounting needs root";
  Save("MOUNTED.TXT", {"new"});
  EXPECT_EQ(driveB.Read("SOURCE.TXT"), "new\r\n\x1a");
  EXPECT_EQ(std::distance(fs::directory_iterator(driveA.Path()), {}), 1) << "nothing left behind";
  ::umount(target.c_str());
}

TEST_F(Files, FullDiskLeavesTheOldFileAsItWas) {
  MountedDisk disk(driveA.Path(), "size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  driveA.Write("KEEP.TXT", "precious\r\n\x1a");
  files.OpenForOutput("KEEP.TXT");
  const ErrorCode code = FailureCodeOf([&] {
    for (int n = 0; n < 2000; ++n)
      files.WriteTextLine(Text(200, 'x'));
    files.CloseAllFiles();
  });
  EXPECT_EQ(code, ErrorCode::DiskFull);
  files.CloseAllFiles();
  EXPECT_EQ(driveA.Read("KEEP.TXT"), "precious\r\n\x1a");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(driveA.Path()), {}), 1);
}

// Copying into a file with other names needs room for the text twice over; when the copy fails,
// the new file holds the whole text and stays, and the user is told where it is.
TEST_F(Files, AFailedCopyKeepsTheNewFile) {
  MountedDisk disk(driveA.Path(), "size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  driveA.Write("ONE.TXT", "old\r\n");
  fs::create_hard_link(driveA.Path() / "ONE.TXT", driveA.Path() / "TWO.TXT");
  const Lines text(200, Text(200, 't'));
  files.OpenForOutput("ONE.TXT");
  for (const Text& line : text)
    files.WriteTextLine(line);
  EXPECT_EQ(FailureCodeOf([&] { files.CloseAllFiles(); }), ErrorCode::DiskFull);
  const std::optional<Text> copy = files.TakeCopyLeftBehind();
  ASSERT_TRUE(copy);
  EXPECT_EQ(files.TakeCopyLeftBehind(), std::nullopt) << "taken once";
  const fs::path kept = *copy;
  EXPECT_EQ(kept, driveA.Path() / "ONE.TXT.QPNEW");
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadAll(*copy), text);

  // The partly written file is the editor's own doing, not someone else's change; until a save
  // of it succeeds, each failure names where the whole text is.
  EXPECT_EQ(files.RiskOfSaving("ONE.TXT"), SaveRisk::None);
  files.OpenForOutput("ONE.TXT");
  EXPECT_EQ(FailureCodeOf([&] {
              for (const Text& line : text)
                files.WriteTextLine(line);
              files.CloseAllFiles();
            }),
            ErrorCode::DiskFull);
  EXPECT_EQ(files.TakeCopyLeftBehind(), copy);
  // The user moves the recovery file away, to make room: the save then succeeds.
  fs::copy_file(kept, driveB.Path() / "ONE.TXT.QPNEW");
  fs::remove(kept);
  Save("TWO.TXT", {"short"});
  EXPECT_EQ(driveA.Read("ONE.TXT"), "short\r\n\x1a");
  files.OpenForOutput("ONE.TXT");
  EXPECT_EQ(FailureCodeOf([&] {
              for (int n = 0; n < 3; ++n)
                files.WriteTextLine(Text(30000, 'x'));
            }),
            ErrorCode::DiskFull);
  EXPECT_EQ(files.TakeCopyLeftBehind(), std::nullopt) << "the file holds the whole text again";
}

// The file an in-place save copies into is the one that was checked: a file put in its place
// meanwhile, a symbolic link to a file elsewhere among them, is refused with the general
// failure, and no file is written.
TEST_F(Files, AnInPlaceSaveWritesOnlyIntoTheFileChecked) {
  const fs::path path = driveA.Path() / "F";
  const struct Case {
    const char* name;
    std::function<void()> swap;
  } cases[] = {
      {"a link to a file elsewhere",
       [&] {
         fs::create_symlink(driveB.Path() / "victim", driveA.Path() / "NEW");
         fs::rename(driveA.Path() / "NEW", path);
       }},
      {"another file",
       [&] {
         driveA.Write("NEW", "victim\r\n");
         fs::rename(driveA.Path() / "NEW", path);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(driveA.Path() / "G");
    driveA.Write("F", "old\r\n");
    fs::create_hard_link(path, driveA.Path() / "G");
    driveB.Write("victim", "victim\r\n");
    files.OpenForOutput("F");
    files.WriteTextLine("new");
    c.swap();
    EXPECT_EQ(FailureCodeOf([&] { files.CloseAllFiles(); }), ErrorCode::DeviceIoError);
    EXPECT_EQ(driveA.Read("G"), "old\r\n");
    EXPECT_EQ(driveA.Read("F"), "victim\r\n");
    EXPECT_EQ(driveB.Read("victim"), "victim\r\n");
    EXPECT_EQ(files.TakeCopyLeftBehind(), std::nullopt);
    EXPECT_EQ(Entries(driveA.Path()), (std::vector<fs::path>{path, driveA.Path() / "G"}));
    fs::remove(path);
  }
}

// Where the file's folder takes no new file but the file may be written, the text is copied into
// it, its recovery file meanwhile in the first place of the rescue order that takes one.
TEST_F(Files, AFileInAFolderThatTakesNoNewFileIsSavedInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "a folder another user may not write needs root";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const fs::path path = driveA.Path() / "F";
  driveA.Write("F", "old\r\n");
  ::chmod(driveA.Path().c_str(), 0755);
  ::chmod(path.c_str(), 0666);
  ::chmod(driveB.Path().c_str(), 0777);
  const ino_t inode = StatusOf(path).st_ino;
  const int status = test::InChild(
      [&] {
        FileSystem theirs(driveA.Path(), driveB.Path());
        theirs.OpenForOutput("F");
        theirs.WriteTextLine("new");
        theirs.CloseAllFiles();
      },
      test::User{nobody->pw_uid, nobody->pw_gid});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(driveA.Read("F"), "new\r\n\x1a");
  EXPECT_EQ(StatusOf(path).st_ino, inode);
  EXPECT_TRUE(fs::is_empty(driveB.Path())) << "the recovery file is gone once the file is saved";
}

// A recovery file is the user's until they move it: a later save never writes over one, nor
// leaves one of its own.
TEST_F(Files, AnInPlaceSaveLeavesEarlierRecoveryFilesAlone) {
  driveA.Write("F.TXT", "old\r\n");
  fs::create_hard_link(driveA.Path() / "F.TXT", driveB.Path() / "G.TXT");
  driveA.Write("F.TXT.QPNEW", "an earlier text\r\n");
  Save("F.TXT", {"new"});
  EXPECT_EQ(driveB.Read("G.TXT"), "new\r\n\x1a");
  EXPECT_EQ(driveA.Read("F.TXT.QPNEW"), "an earlier text\r\n");
  EXPECT_EQ(Entries(driveA.Path()),
            (std::vector<fs::path>{driveA.Path() / "F.TXT", driveA.Path() / "F.TXT.QPNEW"}));
}

// The recovery files of a file are found beside it and in the places that keep a text, under
// its name with .QPNEW added, numbered or not; nothing else counts.
TEST_F(Files, RecoveryFilesAreFoundWhereSavesPutThem) {
  driveA.Write("F.TXT", "broken\r\n");
  for (const char* name :
       {"F.TXT.QPNEW", "F.TXT.QPNEW.12", "F.TXT.QPNEWER", "F.TXT.QPNEW.x", "G.TXT.QPNEW"})
    driveA.Write(name, "");
  fs::create_directory(driveA.Path() / "F.TXT.QPNEW.3");
  driveB.Write("F.TXT.QPNEW", "");
  EXPECT_EQ(files.RecoveryFilesOf("f.txt"),
            (std::vector<Text>{(driveA.Path() / "F.TXT.QPNEW").string(),
                               (driveA.Path() / "F.TXT.QPNEW.12").string(),
                               (driveB.Path() / "F.TXT.QPNEW").string()}));
  EXPECT_EQ(files.RecoveryFilesOf("G.TXT").size(), 1u);
  EXPECT_TRUE(files.RecoveryFilesOf("H.TXT").empty());
  EXPECT_TRUE(files.RecoveryFilesOf("C:F.TXT").empty());
}

TEST_F(Files, ReadOnlyDiskIsWriteProtected) {
  MountedDisk disk(driveA.Path(), "size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a read-only disk needs root";
  disk.MakeReadOnly();
  EXPECT_EQ(FailureCodeOf([&] { files.OpenForOutput("NEW.TXT"); }), ErrorCode::WriteProtected);
}

TEST_F(Files, ListDirectoryShowsSixEntriesToARow) {
  for (const char* name : {"A.TXT", "B", "C.BAS", "D.DOC", "E.X", "F.TXT", "G.TXT", ".hidden",
                           "averylongname.text", "mixed.Case"})
    driveA.Write(name, "");
  std::filesystem::create_directory(driveA.Path() / "DIR");
  Screen screen;
  files.ListDirectory(screen, "A:*.*");
  EXPECT_EQ(test::ShownRow(screen, 1),
            "A       .TXT B            C       .BAS D       .DOC E       .X   F       .TXT");
  EXPECT_EQ(test::ShownRow(screen, 2), "G       .TXT AVERYL~1.TEX MIXED~1 .CAS");
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(Files, ListingAnEmptyDriveFailsAndShowsNothing) {
  Screen screen;
  EXPECT_EQ(FailureCodeOf([&] { files.ListDirectory(screen, "B:*.*"); }), ErrorCode::FileNotFound);
  EXPECT_EQ(test::ShownRow(screen, 1), "");
  // A drive whose folder does not exist is told apart from one that is merely empty.
  FileSystem nowhere("/nonexistent-drive", "/nonexistent-drive");
  EXPECT_EQ(FailureCodeOf([&] { nowhere.ListDirectory(screen, "A:*.*"); }),
            ErrorCode::DiskNotReady);
}

TEST(TimeOfDay, RoundsToTheNearestSecond) {
  EXPECT_EQ(TimeOfDay({10, 59, 59, 50}), "11:00:00");
  EXPECT_EQ(TimeOfDay({10, 59, 59, 49}), "10:59:59");
  // The carry runs through seconds, minutes and hours but does not wrap at midnight, so the last
  // half second of a day reads 24:00:00.
  EXPECT_EQ(TimeOfDay({23, 59, 59, 50}), "24:00:00");
  EXPECT_EQ(TimeOfDay({0, 0, 0, 0}), "00:00:00");
  // The real time differs from run to run, so only the length of hh:mm:ss is checked.
  EXPECT_EQ(TimeOfDay(ReadClock()).size(), 8u);
}

}  // namespace
}  // namespace qp
