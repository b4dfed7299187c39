// The image side of the drives, as mtools reads and writes images that mformat made.
#include "services/disk_image.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/file_descriptor.hpp"
#include "support/disk_images.hpp"
#include "support/failure_of.hpp"
#include "support/temporary_directory.hpp"

namespace qp {
namespace {

using test::ImageKind;
using test::TestImage;

// Exercises the functions that judge, list, search, read and rewrite a disk image. FaultOfImage is
// given a path, while the others work on the descriptor that Open returns, so a test first fills
// its TestImage and then opens it. Writing takes a longer path: CopyImage fills a scratch file,
// PutIntoImage changes that file, and the result is copied back over the TestImage so that its own
// helpers can examine it.
FileDescriptor Open(const std::filesystem::path& path, int flags = O_RDONLY) {
  return FileDescriptor(::open(path.c_str(), flags | O_CLOEXEC));
}

TEST(FaultOfImage, OnlyAFatFileSystemThatMtoolsReadsIsADrive) {
  const TestImage floppy(ImageKind::Floppy);
  const TestImage hardDisk(ImageKind::HardDisk);
  ASSERT_TRUE(floppy.Made() && hardDisk.Made());
  const test::TemporaryDirectory folder;
  folder.Write("empty", "");
  folder.Write("text", "ECHO OFF\r\n");
  // These 65536 bytes are ample for a boot sector, so this case is refused for its content, where
  // "empty" is refused for having none.
  folder.Write("zeros", std::string(1 << 16, '\0'));
  struct Case {
    std::filesystem::path image;
    ImageFault fault;
  };
  // The last path is not written above: a file that cannot be opened counts as Unreadable, one
  // that opens but holds something else as NotFat.
  const Case cases[] = {
      {floppy.Path(), ImageFault::None},
      {hardDisk.Path(), ImageFault::None},
      {folder.Path() / "empty", ImageFault::NotFat},
      {folder.Path() / "text", ImageFault::NotFat},
      {folder.Path() / "zeros", ImageFault::NotFat},
      {folder.Path() / "missing", ImageFault::Unreadable},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FaultOfImage(c.image), c.fault) << c.image;
}

// The rows of mdir hold long names with blanks and characters of every kind, files of any size,
// and folders.
TEST(ImageFolder, ListsEveryEntryWithItsShortAndLongName) {
  const TestImage image;
  ASSERT_TRUE(image.Made());
  image.Put("README.TXT", "a");
  image.Put("with  two blanks.txt", "b");
  image.Put("caf\xc3\xa9.txt", "c");
  image.Put("\xe6\x97\xa5\xe6\x9c\xac.txt", "d");
  image.Put("BIG.DAT", std::string(1 << 20, 'x'));
  image.MakeFolder("DOS");
  const FileDescriptor fd = Open(image.Path());
  struct Row {
    std::string name;
    Text shortName;
    bool folder;
  };
  // Rows are compared by position, so they stand in the order the entries were put into the image.
  // The fourth name is two characters of three UTF-8 bytes each, and each character, not each
  // byte, becomes one underscore.
  const Row rows[] = {
      {"README.TXT", "README.TXT", false},
      {"with  two blanks.txt", "WITHTW~1.TXT", false},
      {"caf\xc3\xa9.txt", "caf\x82.txt", false},
      {"\xe6\x97\xa5\xe6\x9c\xac.txt", "__.TXT", false},
      {"BIG.DAT", "BIG.DAT", false},
      {"DOS", "DOS", true},
  };
  const std::vector<ImageEntry> entries = ImageFolder(fd.Get(), "", false);
  // A fatal check, because the loop indexes rows by the number of entries.
  ASSERT_EQ(entries.size(), std::size(rows));
  for (std::size_t n = 0; n < entries.size(); ++n) {
    SCOPED_TRACE(rows[n].name);
    EXPECT_EQ(entries[n].name, rows[n].name);
    EXPECT_EQ(entries[n].shortName, rows[n].shortName);
    EXPECT_EQ(entries[n].folder, rows[n].folder);
  }
  // A FAT subfolder holds entries for itself and its parent; an empty result shows that they are
  // left out.
  EXPECT_TRUE(ImageFolder(fd.Get(), "DOS", false).empty());
  EXPECT_EQ(test::FailureCodeOf([&] { ImageFolder(fd.Get(), "NODIR", false); }),
            ErrorCode::FileNotFound);
  // A file named where a folder is wanted fails just as a missing folder does.
  EXPECT_EQ(test::FailureCodeOf([&] { ImageFolder(fd.Get(), "README.TXT", false); }),
            ErrorCode::FileNotFound);
}

TEST(FindInImage, TakesTheLongOrTheShortNameInEitherCase) {
  const TestImage image;
  ASSERT_TRUE(image.Made());
  image.Put("averylongname.text", "long");
  image.MakeFolder("DOS");
  image.Put("DOS/CONFIG.SYS", "config");
  const FileDescriptor fd = Open(image.Path());
  // The short name is the first six letters, ~1 and the extension cut to three; whichever form is
  // asked for, the entry carries the long name.
  for (const char* path :
       {"averylongname.text", "AVERYLONGNAME.TEXT", "AVERYL~1.TEX", "averyl~1.tex"}) {
    const std::optional<ImageEntry> entry = FindInImage(fd.Get(), path);
    ASSERT_TRUE(entry) << path;
    EXPECT_EQ(entry->name, "averylongname.text");
  }
  ASSERT_TRUE(FindInImage(fd.Get(), "dos/config.sys"));
  EXPECT_TRUE(FindInImage(fd.Get(), "dos")->folder);
  // A missing file is an empty result here, but a failure from ReadFromImage below.
  EXPECT_FALSE(FindInImage(fd.Get(), "DOS/AUTOEXEC.BAT"));
  EXPECT_EQ(ReadFromImage(fd.Get(), "DOS/CONFIG.SYS", 100), "config");
  // The last argument caps the bytes returned: of the six in "config", a limit of 3 gives "con".
  EXPECT_EQ(ReadFromImage(fd.Get(), "DOS/CONFIG.SYS", 3), "con");
  EXPECT_EQ(test::FailureCodeOf([&] { ReadFromImage(fd.Get(), "DOS/AUTOEXEC.BAT", 100); }),
            ErrorCode::FileNotFound);
}

// The file replaced keeps its long name and its hidden and system attributes; the copy is made
// before, so the image itself is untouched.
TEST(PutIntoImage, WritesTheFileIntoACopyOfTheImage) {
  const TestImage image;
  ASSERT_TRUE(image.Made());
  image.Put("averylongname.text", "old");
  ASSERT_EQ(image.Mtools("mattrib", {"+h", "+s", "::/averylongname.text"}), 0);
  // Taken after mattrib, which itself changes the image.
  const std::string before = image.Bytes();
  const test::TemporaryDirectory folder;
  // Open passes no O_CREAT, so the copy's file must exist beforehand.
  folder.Write("copy.img", "");
  folder.Write("text", "new\r\n\x1a");
  const FileDescriptor original = Open(image.Path());
  const FileDescriptor copy = Open(folder.Path() / "copy.img", O_RDWR);
  const FileDescriptor text = Open(folder.Path() / "text");
  CopyImage(original.Get(), copy.Get());
  EXPECT_TRUE(folder.Read("copy.img") == before);
  PutIntoImage(copy.Get(), "averylongname.text", text.Get(), {false, true, true});
  EXPECT_TRUE(image.Bytes() == before);

  // This overwrites the original, so it must follow the check that the original is unchanged.
  std::filesystem::copy_file(folder.Path() / "copy.img", image.Path(),
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(image.Get("averylongname.text"), "new\r\n\x1a");
  EXPECT_TRUE(image.IsClean());
  const FileDescriptor saved = Open(image.Path());
  const ImageAttributes attributes = AttributesInImage(saved.Get(), "averylongname.text");
  EXPECT_FALSE(attributes.readOnly);
  EXPECT_TRUE(attributes.hidden);
  EXPECT_TRUE(attributes.system);
  EXPECT_EQ(FindInImage(saved.Get(), "AVERYL~1.TEX")->name, "averylongname.text");
}

}  // namespace
}  // namespace qp
