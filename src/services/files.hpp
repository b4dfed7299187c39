// Text files, the directory of a drive, and the mapping of drives onto the file system.
//
//   FileSystem, ForUser                         the two drives, in given or default folders
//   PathOf, IsNewFile                           the file a file specification names; a new one
//   OpenForInput, AtEndOfFile, ReadTextLine     reading a text file line by line
//   FormOfInput                                 the form the file read holds its text in
//   OpenForOutput, WriteTextLine, CloseAllFiles writing one, replacing the old file at close
//   AbandonFiles                                closing every file, replacing nothing
//   OpenForRescue                               a new file for a text that must be kept now
//   SaveRisk, RiskOfSaving, ReplacesOtherFile   what a save would replace unasked for
//   AdoptFileRead                               the text's own file, which a save may replace
//   ForgetFiles, TakeCopyLeftBehind             the files read and saved, a copy that failed
//   RecoveryFilesOf                             what saves of a file that were cut short left
//   ListDirectory                               the names of a drive's files, six to a row
//
// A file specification is an optional drive (A: or B:, either case), then a name that may
// hold a path; backslashes count as slashes. A: is the directory the editor was started in,
// B: the user's home directory. After a drive letter the path is inside the drive, as on the
// PC: from its root, with or without a leading slash, and ".." never climbs above that root.
// Without one, the name is a path as the shell sees it, from drive A:'s folder. When the exact
// name does not exist, a single match that differs only in case is taken instead, as names
// were on the PC, or else the file whose short name the name is (disk_names.hpp), as a name a
// listing shows shortened is typed back.
//
// A drive is a folder, or a disk image (disk_image.hpp), given as the file it is: the image's
// file system is then the drive, and a path is always inside it. A save into an image replaces
// the whole image by a finished copy of it that holds the new file, in the same way as a save
// replaces a file; the file's place in the image is its identity, and its bytes' digest tells
// whether it changed when the image did. Names in an image are matched by mtools, as on the PC.
//
// Files are read and written in the text file format of text_format.hpp. A file is read at
// the first look at its lines, as it then is, all at once but no more than its first 4 MiB, far
// more than the longest text takes, so that a huge file, or one of bytes 0 alone, loads at once.
//
// Saving is atomic: the text goes to a new file beside the old one, which replaces the old
// one only when it is complete and on disk, with the old one's owner, group, permissions, ACL
// and extended attributes (permissions.hpp). A file that the new one cannot replace without
// changing what it is, one with other names (hard links) or one mounted in its own right, and
// one in a folder that takes no new file, gets the complete text copied into it instead, in a
// way a cut at any moment cannot lose (in_place.hpp). A save that succeeds removes the new files
// that earlier saves of the same file, cut short, left beside it. Failures throw the codes of
// failure.hpp.
//
// The file services remember each file read or saved as it then was on disk, and whether the
// text took all it held, so that a save does not replace it unasked when it holds more than
// was read, or when someone else changed it since: its device, inode, size and modification
// time, and where that time is too close to the moment of reading or saving to tell a change
// within the same tick, a digest of its bytes.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "console/channel.hpp"
#include "services/save_moments.hpp"
#include "services/text_format.hpp"

namespace qp {

// What saving over a file would lose that the user did not see.
enum class SaveRisk {
  None,           // nothing: a new file, or one whose whole content the text took
  FileHoldsMore,  // the file holds more than was read of it: the part not read
  FileChanged,    // the file changed since it was read or saved: someone else's change
};

class FileSystem {
 public:
  // Drives A: and B: at the folders or disk images given; `systemTemporary`: the system's
  // temporary folder, the last place for a text that must be kept.
  FileSystem(std::filesystem::path driveA, std::filesystem::path driveB,
             std::filesystem::path systemTemporary = P_tmpdir);
  // Drives A: and B: at the folders or disk images given; an empty one is where it is by
  // default: A: the working directory, B: the user's home directory.
  static FileSystem ForUser(std::filesystem::path driveA = {}, std::filesystem::path driveB = {});
  ~FileSystem();
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // Whether the file specification is a good name for a file that does not exist yet, in a
  // folder that does.
  bool IsNewFile(std::string_view fileSpec) const;

  void OpenForInput(std::string_view fileSpec);
  bool AtEndOfFile();
  Text ReadTextLine();
  // The form the open input file holds its text in, as its lines are read; a PC file of bytes
  // when none is open.
  TextForm FormOfInput();

  // The lines are written in `form`.
  void OpenForOutput(std::string_view fileSpec, const TextForm& form = {});
  // A write that fails drops the new file at once, leaving the old file as it was.
  void WriteTextLine(std::string_view text);
  // Closes every file. An output file is finished in its form and put in place of the
  // old file; when that fails it is dropped, but when copying the finished text into the old
  // file fails midway, it is kept: see TakeCopyLeftBehind.
  void CloseAllFiles();
  // Closes every file and drops an output file, leaving the old file as it was: for the paths
  // a failure or an end takes, which must never put a part of a text in a file's place.
  void AbandonFiles();

  // What saving under the file specification would replace that the text does not hold: the
  // same file on disk (however named) read before and not read whole, or changed since it was
  // last read or saved.
  SaveRisk RiskOfSaving(std::string_view fileSpec) const;
  // Whether saving under the file specification would replace an existing file that is not the
  // text's own: neither the file it was loaded from nor the one it was last saved to, however
  // those are named.
  bool ReplacesOtherFile(std::string_view fileSpec) const;
  // Makes the file last read the text's own, as loading a text does; merging one does not.
  void AdoptFileRead();
  // Forgets every file read or saved, as a restart forgets the text.
  void ForgetFiles();
  // The file that holds the whole text after copying it into the saved file failed, this time or
  // in an earlier save of that file since which none succeeded, as the screen shows its path;
  // none otherwise. Taking it forgets it.
  std::optional<Text> TakeCopyLeftBehind();

  // The recovery files that in-place saves of the file cut short left (in_place.hpp), where such
  // a save puts them: beside the file, else in the places of KeepingFolders; as the screen shows
  // their paths. None for a bad name, or a file in a disk image.
  std::vector<Text> RecoveryFilesOf(std::string_view fileSpec) const;

  // Opens a new file, written like OpenForOutput's, named `base` with .SAV added (.SAV.1,
  // .SAV.2, ... when taken). It is created, never found: exclusively, readable by the user
  // alone and never through a symbolic link. Returns its path.
  std::filesystem::path OpenForRescue(const std::filesystem::path& base, const TextForm& form = {});

  // The file a file specification names in a drive's folder; fails with 64 for a bad name, and
  // for a file in a disk image, which has no path of its own.
  std::filesystem::path PathOf(std::string_view fileSpec) const;
  // The temporary folders, best first: the user's ($TMPDIR, when set), then the system's.
  std::vector<std::filesystem::path> TemporaryFolders() const;

  void ListDirectory(OutputChannel& out, std::string_view pattern);

  // Calls `reached` at each moment of every save from now on.
  void WatchSaves(SaveWatcher reached);

 private:
  struct Input;
  struct Output;
  // A file read or saved, as it was then on disk.
  struct KnownFile {
    std::filesystem::path place;  // where it is, every symbolic link resolved; in an image, the
                                  // image's place and the file's own path in it
    struct stat status {};        // its device, inode, size and modification time then; in an
                                  // image, the image's
    bool wholeInText = false;     // the text took everything it held
    bool inImage = false;         // a file in a disk image
    // The digest of the bytes it held then: in an image always, else when its modification time
    // lay within the racy window of that moment.
    std::optional<std::uint64_t> digest = std::nullopt;
    // While it holds the start of a text over what it held, after a copy into it failed: the
    // recovery file that holds the whole text.
    std::optional<std::filesystem::path> wholeTextIn = std::nullopt;
  };
  struct Drive {
    std::filesystem::path place;  // the folder, or the disk image
    bool image = false;           // the drive is the file system of the disk image
  };
  struct Place {
    const Drive* drive = nullptr;  // the drive the file is on
    Text name;  // the rest of the file specification, as UTF-8; in an image, its path from the root
  };
  struct ImageFile;
  struct ImageSave;
  Place DriveOf(std::string_view fileSpec) const;
  static bool IsSameFile(const KnownFile& a, const KnownFile& b);
  // The file a place in an image names, as it now is; fails with 64 for a name no image takes,
  // with 53 when its folder does not exist.
  ImageFile LookInImage(const Place& place) const;
  // How a save into an image is to go; fails for a file that may not be replaced.
  ImageSave SaveInImage(const Place& place) const;
  void OpenInImage(const Place& place);
  SaveRisk RiskOfSavingInImage(const Place& place) const;
  std::vector<Text> ListedInImage(const Place& place) const;
  void CloseInput();
  void DropOutput();
  void Remember(KnownFile file);
  void SaveFailed(const Output& output);
  void RemoveLeftovers(const std::filesystem::path& target, const std::filesystem::path& folder);
  // Where a save's new file goes when the target's folder takes none, best first: drive A:,
  // drive B:, the temporary folders.
  std::vector<std::filesystem::path> KeepingFolders() const;

  Drive driveA_;
  Drive driveB_;
  std::filesystem::path systemTemporary_;
  SaveWatcher saveMoments_;  // told of each moment of a save
  std::unique_ptr<Input> input_;
  std::unique_ptr<Output> output_;
  std::vector<KnownFile> known_;         // every file read or saved since the start, one entry each
  std::optional<KnownFile> loadedFrom_;  // the file the text was loaded from, if any
  std::optional<KnownFile> savedTo_;     // the file the text was last saved to, if any
  std::optional<Text> copyLeftBehind_;   // the file holding the text after a failed copy
};

}  // namespace qp
