// A small file system of its own, mounted over a test's directory; root only.
#pragma once

#include <sys/mount.h>

#include <filesystem>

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

}  // namespace qp::test
