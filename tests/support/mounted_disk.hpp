// A small file system of its own, mounted over a test's directory; root only.
//
//   MountedDisk  a tmpfs of the size the options give
//   LoopDisk     a file system made by a command (mkfs.ext4 and its options) in a disk image,
//                mounted through a loop device
#pragma once

#include <sys/mount.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temporary_directory.hpp"

namespace qp::test {

class MountedDisk {
 public:
  MountedDisk(const std::filesystem::path& where, const char* options) : where_(where) {
    mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, options) == 0;
  }
  // Detached rather than unmounted: a file the test or the editor still holds open would make a
  // plain unmount fail and leave the disk mounted on the machine.
  ~MountedDisk() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  MountedDisk(const MountedDisk&) = delete;
  MountedDisk& operator=(const MountedDisk&) = delete;

  bool Mounted() const { return mounted_; }
  void MakeReadOnly() {
    ::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr);
  }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
};

class LoopDisk {
 public:
  // `make`: the command that makes the file system, to which the image's path is added.
  LoopDisk(const std::filesystem::path& where, const std::string& make) : where_(where) {
    const std::string image = (folder_.Path() / "disk.img").string();
    const std::string command = "truncate -s 8M " + image + " && " + make + " " + image +
                                " >/dev/null 2>&1 && mount -o loop " + image + " " +
                                where.string() + " 2>/dev/null";
    mounted_ = std::system(command.c_str()) == 0;
  }
  ~LoopDisk() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  LoopDisk(const LoopDisk&) = delete;
  LoopDisk& operator=(const LoopDisk&) = delete;

  bool Mounted() const { return mounted_; }

 private:
  TemporaryDirectory folder_;  // holds the image
  std::filesystem::path where_;
  bool mounted_ = false;
};

}  // namespace qp::test
