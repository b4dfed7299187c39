#include "services/in_place.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "base/write_all.hpp"
#include "services/file_descriptor.hpp"
#include "services/file_errors.hpp"

namespace qp {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view RecoveryExtension = ".QPNEW";
constexpr int MaxRecoveryNumber = 999;
constexpr std::size_t CopyPiece = 1 << 14;  // bytes copied at a time
constexpr mode_t OwnerAlone = 0600;
// A target that is no longer the file checked is refused with the general failure, never
// with one that sends the user back to the file prompt.
constexpr ErrorCode NotTheFileChecked = ErrorCode::DeviceIoError;

// The recovery file's name without its number, within the longest name the file system takes.
std::string RecoveryBase(const fs::path& target) {
  const std::size_t numbered =
      RecoveryExtension.size() + 1 + std::to_string(MaxRecoveryNumber).size();
  std::string name = target.filename().string();
  name.resize(std::min(name.size(), NAME_MAX - numbered));
  return name += RecoveryExtension;
}

// Gives the file `from` the name `to` unless that name is taken; false when it is.
bool RenameExclusively(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) FailWith(WriteCode, errno);
  // A file system that cannot rename so: the second name, then the first one dropped.
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    FailWith(WriteCode, errno);
  }
  ::unlink(from.c_str());
  return true;
}

// Makes the finished new file the target's recovery file, on disk under that name.
fs::path KeepAsRecoveryFile(const SaveTarget& target, int fd, const fs::path& path,
                            const SaveWatcher& reached) {
  if (::fchmod(fd, OwnerAlone) != 0 || ::fsync(fd) != 0) FailWith(WriteCode, errno);
  const fs::path folder = ContainingFolder(path);
  const std::string base = RecoveryBase(target.path);
  for (int number = 0; number <= MaxRecoveryNumber; ++number) {
    const fs::path name = folder / (number == 0 ? base : base + '.' + std::to_string(number));
    if (!RenameExclusively(path, name)) continue;
    SyncFolder(folder);
    if (reached) reached(SaveMoment::RecoveryFileKept);
    return name;
  }
  Fail(ErrorCode::DirectoryFull);
}

// Opens the target to be written, if it is still the file checked: never through a link put in
// its place, and never another file.
FileDescriptor OpenCheckedTarget(const SaveTarget& target) {
  FileDescriptor fd(
      ::open(target.path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) {
    const ErrorCode code = WriteCode(errno);
    Fail(code == ErrorCode::FileNotFound || code == ErrorCode::BadFileName ? NotTheFileChecked
                                                                           : code);
  }
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) FailWith(WriteCode, errno);
  if (status.st_dev != target.status.st_dev || status.st_ino != target.status.st_ino)
    Fail(NotTheFileChecked);
  return fd;
}

// Copies the bytes of `from` over the target's and puts the target on disk; `touched` is set
// before the first of its bytes is overwritten.
struct stat CopyIntoTarget(const SaveTarget& target, int from, bool& touched,
                           const SaveWatcher& reached) {
  const FileDescriptor to = OpenCheckedTarget(target);
  std::string chunk(CopyPiece, '\0');
  off_t offset = 0;
  for (;;) {
    const ssize_t got = ::pread(from, chunk.data(), chunk.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) FailWith(WriteCode, errno);
    if (got == 0) break;
    touched = true;
    if (const int error = WriteAll(
            to.Get(), std::string_view(chunk).substr(0, static_cast<std::size_t>(got)), offset))
      FailWith(WriteCode, error);
    if (offset == 0 && reached) reached(SaveMoment::TargetPartlyWritten);
    offset += got;
  }
  touched = true;
  struct stat status {};
  if (::ftruncate(to.Get(), offset) != 0 || ::fsync(to.Get()) != 0 ||
      ::fstat(to.Get(), &status) != 0)
    FailWith(WriteCode, errno);
  if (reached) reached(SaveMoment::TargetSynced);
  return status;
}

bool IsNumber(std::string_view digits) {
  return !digits.empty() &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

struct stat SaveInPlace(const SaveTarget& target, int fd, const fs::path& path,
                        std::optional<fs::path>& leftBehind, const SaveWatcher& reached) {
  const fs::path recovery = KeepAsRecoveryFile(target, fd, path, reached);
  bool touched = false;
  try {
    const struct stat status = CopyIntoTarget(target, fd, touched, reached);
    ::unlink(recovery.c_str());
    SyncFolder(ContainingFolder(recovery));
    return status;
  } catch (const Failure&) {
    if (touched)
      leftBehind = recovery;
    else
      ::unlink(recovery.c_str());  // the target is as it was
    throw;
  }
}

std::vector<fs::path> RecoveryFilesOf(const fs::path& target,
                                      const std::vector<fs::path>& folders) {
  const std::string base = RecoveryBase(target);
  std::vector<fs::path> looked;
  std::vector<fs::path> found;
  std::vector<fs::path> places = {ContainingFolder(target)};
  places.insert(places.end(), folders.begin(), folders.end());
  for (const fs::path& folder : places) {
    std::error_code error;
    const fs::path place = fs::weakly_canonical(folder, error);
    if (error || std::find(looked.begin(), looked.end(), place) != looked.end()) continue;
    looked.push_back(place);
    std::vector<fs::path> here;
    for (fs::directory_iterator it(place, error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      const bool numbered = name.size() > base.size() + 1 && name.starts_with(base) &&
                            name[base.size()] == '.' &&
                            IsNumber(std::string_view(name).substr(base.size() + 1));
      if ((name == base || numbered) && it->symlink_status(error).type() == fs::file_type::regular)
        here.push_back(it->path());
    }
    std::sort(here.begin(), here.end());
    found.insert(found.end(), here.begin(), here.end());
  }
  return found;
}

fs::path ContainingFolder(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

void SyncFolder(const fs::path& folder) {
  const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() >= 0) ::fsync(fd.Get());
}

}  // namespace qp
