// The in-place save, for a file that must stay itself: one with other names (hard links), one
// mounted in its own right, one in a folder that takes no new file. The finished text is copied
// over the file's own bytes, so that its inode, every name of it and any mount of it stay; and
// from before the first of those bytes is overwritten until the file is on disk again, the
// whole text is on disk in the file's recovery file, NAME.QPNEW (.QPNEW.1, ... when taken)
// beside the new file. A save cut short at any moment so loses nothing, and a load can name
// what it left.
//
//   SaveTarget        the file a save is for, as it was checked before the save began
//   SaveInPlace       puts a finished new file's text into the target that way
//   RecoveryFilesOf   the recovery files that cut-short saves of a file left in some folders
//   SyncFolder        puts a folder's entries on disk, where the file system can
//   ContainingFolder  the folder a file is in
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "services/save_moments.hpp"

namespace qp {

struct SaveTarget {
  std::filesystem::path path;  // every symbolic link resolved
  struct stat status {};       // its device and inode tell it from any file put in its place
};

// `fd` and `path`: the finished new file, which becomes the target's recovery file where it is,
// readable by its owner alone. Its text is then copied over the target's bytes, if the target
// is still the file checked, and the recovery file is removed once the target is on disk. Gives
// the target's status. A failure before the target's first byte leaves the target as it was and
// no recovery file; after it, `leftBehind` names the recovery file, which holds the whole text.
// `reached` is told of the moments from RecoveryFileKept to TargetSynced.
struct stat SaveInPlace(const SaveTarget& target, int fd, const std::filesystem::path& path,
                        std::optional<std::filesystem::path>& leftBehind,
                        const SaveWatcher& reached);

// Looks for the recovery files in the target's folder, then in each of `folders`.
std::vector<std::filesystem::path> RecoveryFilesOf(
    const std::filesystem::path& target, const std::vector<std::filesystem::path>& folders);

void SyncFolder(const std::filesystem::path& folder);
std::filesystem::path ContainingFolder(const std::filesystem::path& path);

}  // namespace qp
