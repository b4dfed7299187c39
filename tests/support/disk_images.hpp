// Disk images made as a user makes them, and looked at as a user would: mformat for a floppy,
// sfdisk and mformat for a partitioned hard disk, mcopy to put files in and take them out,
// fsck.fat to check the file system.
//
//   RunTool       a program and its exit status, its standard output kept in a file
//   TestImage     an image of one of the kinds below, in a directory of its own
//   ImageKind     a 1.44 MB floppy, or a 32 MB hard disk with one FAT16 partition at 1 MiB
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temporary_directory.hpp"

extern char** environ;

namespace qp::test {

// Runs a program with its standard input from `input` (a file), its standard output into
// `output` (a file), its standard error to /dev/null. Gives its exit status, -1 if it did not
// exit by itself or could not be run.
inline int RunTool(const std::vector<std::string>& arguments,
                   const std::string& input = "/dev/null",
                   const std::string& output = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (std::string& argument : copies)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

enum class ImageKind { Floppy, HardDisk };

class TestImage {
 public:
  static constexpr std::size_t HardDiskOffset = 1 << 20;  // bytes before the partition

  explicit TestImage(ImageKind kind = ImageKind::Floppy) : kind_(kind) {
    if (kind == ImageKind::Floppy) {
      made_ = RunTool({"mformat", "-C", "-f", "1440", "-i", Path().string(), "::"}) == 0;
      return;
    }
    // sfdisk syncs every disk of the machine as it ends: the partitioned disk is made once.
    static const TestImage blank{PartitionedDisk{}};
    std::error_code error;
    made_ = blank.made_ && std::filesystem::copy_file(blank.Path(), Path(), error);
  }
  // Whether the tools made the image.
  bool Made() const { return made_; }
  const std::filesystem::path& Folder() const { return folder_.Path(); }
  std::filesystem::path Path() const { return folder_.Path() / "disk.img"; }

  // Runs one of mtools on the image, at its file system: -i and the image come first.
  int Mtools(const std::string& tool, const std::vector<std::string>& arguments,
             const std::string& output = "/dev/null") const {
    std::vector<std::string> command = {tool, "-i", AtFileSystem()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunTool(command, "/dev/null", output);
  }
  void Put(const std::string& pathInImage, std::string_view bytes) const {
    folder_.Write("put", bytes);
    Mtools("mcopy", {"-D", "o", (folder_.Path() / "put").string(), "::/" + pathInImage});
  }
  void MakeFolder(const std::string& pathInImage) const { Mtools("mmd", {"::/" + pathInImage}); }
  // The bytes of a file in the image, as mcopy reads them back.
  std::string Get(const std::string& pathInImage) const {
    Mtools("mcopy", {"::/" + pathInImage, "-"}, (folder_.Path() / "got").string());
    return folder_.Read("got");
  }
  // What mdir shows of a folder, or a file, of the image.
  std::string Listing(const std::string& pathInImage = "") const {
    Mtools("mdir", {"::/" + pathInImage}, (folder_.Path() / "listing").string());
    return folder_.Read("listing");
  }
  // Whether fsck.fat finds the file system sound; it reads it from a file of its own.
  bool IsClean() const {
    std::string fileSystem = (folder_.Path() / "disk.img").string();
    if (kind_ == ImageKind::HardDisk) {
      fileSystem = (folder_.Path() / "partition.img").string();
      CopyPartition(fileSystem);
    }
    return RunTool({"fsck.fat", "-n", fileSystem}) == 0;
  }
  std::string Bytes() const { return folder_.Read("disk.img"); }

 private:
  bool Truncated(std::uintmax_t size) const {
    std::error_code error;
    std::filesystem::resize_file(Path(), size, error);
    return !error;
  }
  // The partition's bytes into a file of their own, blocks of zeros left as holes.
  void CopyPartition(const std::string& to) const {
    std::ifstream in(Path(), std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    in.seekg(static_cast<std::streamoff>(HardDiskOffset));
    std::string block(1 << 16, '\0');
    std::streamoff size = 0;
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
      const std::string_view got(block.data(), static_cast<std::size_t>(in.gcount()));
      out.seekp(size);
      if (got.find_first_not_of('\0') != std::string_view::npos)
        out.write(got.data(), static_cast<std::streamsize>(got.size()));
      size += in.gcount();
    }
    out.close();
    std::filesystem::resize_file(to, static_cast<std::uintmax_t>(size));
  }
  struct PartitionedDisk {};
  explicit TestImage(PartitionedDisk) : kind_(ImageKind::HardDisk) {
    folder_.Write("partitions", "label: dos\n,,6\n");
    folder_.Write("disk.img", "");
    made_ =
        Truncated(32 << 20) &&
        RunTool({"sfdisk", "-q", Path().string()}, (folder_.Path() / "partitions").string()) == 0 &&
        Mtools("mformat", {"-T", "63488", "-h", "16", "-s", "63", "-H", "2048", "::"}) == 0;
  }
  // The image as the -i option of mtools names it, at its file system.
  std::string AtFileSystem() const {
    return Path().string() +
           (kind_ == ImageKind::HardDisk ? "@@" + std::to_string(HardDiskOffset) : "");
  }

  TemporaryDirectory folder_;
  ImageKind kind_;
  bool made_ = false;
};

}  // namespace qp::test
