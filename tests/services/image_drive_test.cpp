// A drive that is a disk image: a floppy made with mformat, and a hard disk partitioned with
// sfdisk whose partition mformat made. What is saved reads back with mcopy, and fsck.fat finds
// the file system sound after every save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/failure.hpp"
#include "console/screen.hpp"
#include "services/files.hpp"
#include "support/disk_images.hpp"
#include "support/failure_of.hpp"
#include "support/mounted_disk.hpp"
#include "support/screen_rows.hpp"
#include "support/temporary_directory.hpp"

namespace qp {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<Text>;
using test::FailureCodeOf;
using test::ImageKind;
using test::TestImage;

const std::string Autoexec = "ECHO OFF\r\nPATH C:\\DOS\r\n\x1a";

std::string SavedBytes(const Lines& lines) {
  std::string bytes;
  for (const Text& line : lines)
    bytes += line + "\r\n";
  return bytes + "\x1a";
}

struct ImageDriveTest : ::testing::Test {
  explicit ImageDriveTest(ImageKind kind) : image(kind) {}
  TestImage image;
  test::TemporaryDirectory driveB;
  std::unique_ptr<FileSystem> files;

  void SetUp() override {
    ASSERT_TRUE(image.Made());
    image.Put("AUTOEXEC.BAT", Autoexec);
    files = std::make_unique<FileSystem>(image.Path(), driveB.Path());
  }
  Lines ReadAll(const std::string& fileSpec) {
    files->OpenForInput(fileSpec);
    Lines lines;
    while (!files->AtEndOfFile())
      lines.push_back(files->ReadTextLine());
    files->CloseAllFiles();
    return lines;
  }
  void Save(const std::string& fileSpec, const Lines& lines) {
    files->OpenForOutput(fileSpec);
    for (const Text& line : lines)
      files->WriteTextLine(line);
    files->CloseAllFiles();
  }
  // Nothing but the image is left in its folder by a save, whatever became of it.
  bool NothingLeftBeside() const {
    for (const auto& entry : fs::directory_iterator(image.Folder()))
      if (entry.path().filename().string().starts_with(".disk.img")) return false;
    return true;
  }
};

// What holds for every kind of image.
struct ImageDrive : ImageDriveTest, ::testing::WithParamInterface<ImageKind> {
  ImageDrive() : ImageDriveTest(GetParam()) {}
};

// What one kind of image shows as well as any.
struct FloppyDrive : ImageDriveTest {
  FloppyDrive() : ImageDriveTest(ImageKind::Floppy) {}
};

TEST_P(ImageDrive, LoadsAndSavesFilesInTheImage) {
  const Lines autoexec = {"ECHO OFF", "PATH C:\\DOS"};
  EXPECT_EQ(ReadAll("A:AUTOEXEC.BAT"), autoexec);
  EXPECT_EQ(ReadAll("a:\\autoexec.bat"), autoexec);
  EXPECT_EQ(ReadAll("autoexec.bat"), autoexec) << "no drive letter: drive A:";

  const Lines changed = {"ECHO OFF", "PATH C:\\DOS;C:\\QP", Text(300, 'x')};
  Save("A:\\AUTOEXEC.BAT", changed);
  EXPECT_EQ(image.Get("AUTOEXEC.BAT"), SavedBytes(changed));
  EXPECT_TRUE(image.IsClean());
  EXPECT_EQ(ReadAll("A:AUTOEXEC.BAT"),
            (Lines{"ECHO OFF", "PATH C:\\DOS;C:\\QP", Text(255, 'x'), Text(45, 'x')}));

  Save("A:/averylongname.text", {"new"});
  EXPECT_EQ(image.Get("averylongname.text"), SavedBytes({"new"}));
  EXPECT_TRUE(image.IsClean());
  EXPECT_TRUE(NothingLeftBeside());
  EXPECT_FALSE(fs::exists(driveB.Path() / "AUTOEXEC.BAT"));
}

TEST_P(ImageDrive, FoldersInTheImage) {
  image.MakeFolder("DOS");
  image.Put("DOS/CONFIG.SYS", "FILES=20\r\n");
  EXPECT_EQ(ReadAll("A:\\DOS\\config.sys"), Lines{"FILES=20"});
  Save("A:\\DOS\\CONFIG.SYS", {"FILES=30", "BUFFERS=20"});
  EXPECT_EQ(image.Get("DOS/CONFIG.SYS"), SavedBytes({"FILES=30", "BUFFERS=20"}));
  Save("A:DOS/..\\DOS\\NEW.TXT", {"deep"});
  EXPECT_EQ(image.Get("DOS/NEW.TXT"), SavedBytes({"deep"}));
  EXPECT_TRUE(image.IsClean());
  EXPECT_FALSE(files->IsNewFile("A:\\DOS\\NEW.TXT"));
  EXPECT_TRUE(files->IsNewFile("A:\\DOS\\NEWER.TXT"));
  EXPECT_FALSE(files->IsNewFile("A:\\NODIR\\NEWER.TXT"));
}

TEST_P(ImageDrive, NamesThatOpenNothing) {
  image.MakeFolder("DOS");
  struct Case {
    std::string fileSpec;
    ErrorCode input;   // opening it to read
    ErrorCode output;  // opening it to save
  };
  const Case cases[] = {
      {"A:MISSING.TXT", ErrorCode::FileNotFound, ErrorCode{}},
      {"A:\\NODIR\\X.TXT", ErrorCode::FileNotFound, ErrorCode::FileNotFound},
      {"A:\\AUTOEXEC.BAT\\X", ErrorCode::FileNotFound, ErrorCode::FileNotFound},
      {"A:what?.txt", ErrorCode::FileNotFound, ErrorCode::BadFileName},
      {"A:*.*", ErrorCode::FileNotFound, ErrorCode::BadFileName},
      {"A:DOS", ErrorCode::BadFileName, ErrorCode::BadFileName},
      {"A:\\", ErrorCode::BadFileName, ErrorCode::BadFileName},
      {"A:..\\x.txt", ErrorCode::BadFileName, ErrorCode::BadFileName},
      {"../x.txt", ErrorCode::BadFileName, ErrorCode::BadFileName},
      {"A:a<b.txt", ErrorCode::BadFileName, ErrorCode::BadFileName},
      {"A:x[1].txt", ErrorCode::BadFileName, ErrorCode::BadFileName},
      {"A:c:x.txt", ErrorCode::BadFileName, ErrorCode::BadFileName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fileSpec);
    EXPECT_EQ(FailureCodeOf([&] { files->OpenForInput(c.fileSpec); }), c.input);
    if (c.output != ErrorCode{}) {
      EXPECT_EQ(FailureCodeOf([&] { files->OpenForOutput(c.fileSpec); }), c.output);
    }
  }
  // A file in an image has no path of its own: no text is ever kept inside an image.
  EXPECT_EQ(FailureCodeOf([&] { files->PathOf("A:QP"); }), ErrorCode::BadFileName);
}

// The listing shows the files of the image's root by their short names as they stand in its
// directory, in its order; no folder, no hidden file.
TEST_P(ImageDrive, ListsTheShortNamesAsTheyStand) {
  for (const char* name : {"B", "C.BAS", "averylongname.text", "averylongother.text", "mixed.Case",
                           "E.X", "F.TXT", "HIDDEN.SYS"})
    image.Put(name, "");
  image.MakeFolder("DOS");
  ASSERT_EQ(image.Mtools("mattrib", {"+h", "::/HIDDEN.SYS"}), 0);
  Screen screen;
  files->ListDirectory(screen, "A:*.*");
  EXPECT_EQ(test::ShownRow(screen, 1),
            "AUTOEXEC.BAT B            C       .BAS AVERYL~1.TEX AVERYL~2.TEX MIXED~1 .CAS");
  EXPECT_EQ(test::ShownRow(screen, 2), "E       .X   F       .TXT");
  EXPECT_EQ(screen.CursorRow(), 3);

  const TestImage empty(GetParam());
  FileSystem onEmpty(empty.Path(), driveB.Path());
  EXPECT_EQ(FailureCodeOf([&] { onEmpty.ListDirectory(screen, "A:*.*"); }),
            ErrorCode::FileNotFound);
}

// A file replaced keeps its long name, whatever name the save gave it.
TEST_P(ImageDrive, AFileSavedUnderItsShortNameKeepsItsLongName) {
  image.Put("averylongname.text", "old\r\n");
  EXPECT_EQ(ReadAll("A:AVERYL~1.TEX"), Lines{"old"});
  Save("A:AVERYL~1.TEX", {"new"});
  EXPECT_EQ(image.Get("averylongname.text"), SavedBytes({"new"}));
  EXPECT_NE(image.Listing().find("AVERYL~1 TEX"), std::string::npos);
  EXPECT_NE(image.Listing().find("averylongname.text"), std::string::npos);
  EXPECT_EQ(files->RiskOfSaving("A:averylongname.text"), SaveRisk::None);
  EXPECT_FALSE(files->ReplacesOtherFile("a:AVERYLONGNAME.TEXT")) << "the file last saved to";
  EXPECT_TRUE(files->ReplacesOtherFile("A:AUTOEXEC.BAT"));
  EXPECT_FALSE(files->ReplacesOtherFile("A:NEW.TXT"));
}

// A change elsewhere in the image changes the image, not the file; the file's own bytes tell.
TEST_P(ImageDrive, AFileChangedInTheImageIsARisk) {
  image.Put("PART.TXT",
            "ab\r\n\x1a"
            "cd\r\n");
  ReadAll("A:AUTOEXEC.BAT");
  ReadAll("A:PART.TXT");
  EXPECT_EQ(files->RiskOfSaving("A:AUTOEXEC.BAT"), SaveRisk::None);
  EXPECT_EQ(files->RiskOfSaving("A:PART.TXT"), SaveRisk::FileHoldsMore);
  image.Put("OTHER.TXT", "someone else's\r\n");
  EXPECT_EQ(files->RiskOfSaving("A:AUTOEXEC.BAT"), SaveRisk::None);
  image.Put("AUTOEXEC.BAT", "ECHO ON\r\n");
  EXPECT_EQ(files->RiskOfSaving("A:autoexec.bat"), SaveRisk::FileChanged);
  Save("A:AUTOEXEC.BAT", {"mine"});
  EXPECT_EQ(files->RiskOfSaving("A:AUTOEXEC.BAT"), SaveRisk::None);
  image.Put("OTHER.TXT", "again\r\n");
  EXPECT_EQ(files->RiskOfSaving("A:AUTOEXEC.BAT"), SaveRisk::None);
  EXPECT_EQ(files->RiskOfSaving("A:PART.TXT"), SaveRisk::FileHoldsMore);
}

// An image no one may write, or a file the image marks read-only, loads and lists; a save is
// refused as write-protected and leaves the image as it was.
TEST_P(ImageDrive, AReadOnlyImageOrFileIsWriteProtected) {
  image.Put("LOCKED.TXT", "");
  ASSERT_EQ(image.Mtools("mattrib", {"+r", "::/LOCKED.TXT"}), 0);
  EXPECT_EQ(FailureCodeOf([&] { files->OpenForOutput("A:LOCKED.TXT"); }),
            ErrorCode::WriteProtected);
  ASSERT_EQ(::chmod(image.Path().c_str(), 0444), 0);
  const std::string before = image.Bytes();
  EXPECT_EQ(ReadAll("A:AUTOEXEC.BAT"), (Lines{"ECHO OFF", "PATH C:\\DOS"}));
  Screen screen;
  files->ListDirectory(screen, "A:*.*");
  EXPECT_EQ(test::ShownRow(screen, 1), "AUTOEXEC.BAT LOCKED  .TXT");
  EXPECT_EQ(FailureCodeOf([&] { files->OpenForOutput("A:AUTOEXEC.BAT"); }),
            ErrorCode::WriteProtected);
  EXPECT_EQ(FailureCodeOf([&] { files->OpenForOutput("A:NEW.TXT"); }), ErrorCode::WriteProtected);
  EXPECT_TRUE(image.Bytes() == before);
  EXPECT_TRUE(NothingLeftBeside());
}

// An image that cannot take the file fails as full and stays as it was.
TEST_F(FloppyDrive, AFullImageStaysAsItWas) {
  const std::string before = image.Bytes();
  files->OpenForOutput("A:BIG.TXT");
  const ErrorCode code = FailureCodeOf([&] {
    for (int n = 0; n < 999; ++n)
      files->WriteTextLine(Text(3000, 'x'));
    files->CloseAllFiles();
  });
  EXPECT_EQ(code, ErrorCode::DiskFull);
  EXPECT_TRUE(image.Bytes() == before);
  EXPECT_TRUE(NothingLeftBeside());
}

// Where no copy of the image can be made, the save fails as full and the image stays as it was.
TEST_F(FloppyDrive, NoRoomForTheCopyLeavesTheImageAsItWas) {
  const test::TemporaryDirectory small;
  test::MountedDisk disk(small.Path(), "size=2m");
  if (!disk.Mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  // A full image: its copy takes room, not holes.
  image.Put("FULL.DAT", std::string(1300 << 10, 'x'));
  fs::copy_file(image.Path(), small.Path() / "disk.img");
  const std::string before = small.Read("disk.img");
  FileSystem onSmall(small.Path() / "disk.img", driveB.Path());
  onSmall.OpenForOutput("A:AUTOEXEC.BAT");
  onSmall.WriteTextLine("ECHO ON");
  EXPECT_EQ(FailureCodeOf([&] { onSmall.CloseAllFiles(); }), ErrorCode::DiskFull);
  EXPECT_TRUE(small.Read("disk.img") == before);
  EXPECT_EQ(std::distance(fs::directory_iterator(small.Path()), {}), 1) << "nothing left behind";
}

// An image with a second name keeps it: the finished copy is written into the image itself.
TEST_P(ImageDrive, AnImageWithASecondNameKeepsIt) {
  fs::create_hard_link(image.Path(), driveB.Path() / "second.img");
  Save("A:AUTOEXEC.BAT", {"linked"});
  EXPECT_EQ(fs::hard_link_count(image.Path()), 2u);
  EXPECT_EQ(image.Get("AUTOEXEC.BAT"), SavedBytes({"linked"}));
  EXPECT_TRUE(image.IsClean());
  EXPECT_TRUE(NothingLeftBeside());
}

// A save that is killed at any moment leaves the old image or the new one, and either is sound.
TEST_P(ImageDrive, ASaveKilledAtAnyMomentLeavesTheOldImageOrTheNew) {
  struct Case {
    std::string name;
    SaveMoment moment;
    bool newImage;  // the image holds the new file
  };
  const Case cases[] = {
      {"with the copy made", SaveMoment::ImageCopied, false},
      {"with the file in the copy", SaveMoment::FileInImage, false},
      {"with the copy on disk", SaveMoment::NewFileSynced, false},
      {"with the copy in the image's place", SaveMoment::Replaced, true},
  };
  const std::string old = image.Get("AUTOEXEC.BAT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FileSystem saving(image.Path(), driveB.Path());
      saving.WatchSaves([&](SaveMoment moment) {
        if (moment == c.moment) ::raise(SIGKILL);
      });
      saving.OpenForOutput("A:AUTOEXEC.BAT");
      saving.WriteTextLine(c.name);
      saving.CloseAllFiles();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(image.Get("AUTOEXEC.BAT"), c.newImage ? SavedBytes({c.name}) : old);
    EXPECT_TRUE(image.IsClean());
    // The copy a killed save leaves beside the image is hidden, and taken by no listing.
    for (const auto& entry : fs::directory_iterator(image.Folder()))
      if (entry.path().filename().string().starts_with(".disk.img")) fs::remove(entry.path());
    image.Put("AUTOEXEC.BAT", old);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImageDrive,
                         ::testing::Values(ImageKind::Floppy, ImageKind::HardDisk),
                         [](const auto& info) {
                           return info.param == ImageKind::Floppy ? "Floppy" : "HardDisk";
                         });

}  // namespace
}  // namespace qp
