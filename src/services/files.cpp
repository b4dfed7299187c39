#include "services/files.hpp"

#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/cp437.hpp"
#include "base/failure.hpp"
#include "base/write_all.hpp"
#include "services/digest.hpp"
#include "services/disk_image.hpp"
#include "services/disk_names.hpp"
#include "services/file_descriptor.hpp"
#include "services/file_errors.hpp"
#include "services/in_place.hpp"
#include "services/permissions.hpp"
#include "services/text_format.hpp"

namespace qp {
namespace fs = std::filesystem;

namespace {

// Bytes asked for in one read or write: a text takes a few.
constexpr std::size_t ChunkSize = 1 << 14;
// No more of a file is read than this: many times what 999 lines of 255 characters take however
// they end, and little enough that a huge file loads at once, even one of nothing but bytes 0,
// which are dropped and so make no line however many there are.
constexpr std::size_t MaxBytesRead = std::size_t{1} << 22;
constexpr int MaxLinkHops = 40;
constexpr int MaxRescueNumber = 999;
constexpr std::string_view RescueExtension = ".SAV";
constexpr int EntryGap = 13;  // an entry and the blank behind it
constexpr std::string_view TemporarySuffix = ".qp-XXXXXX";
// What no name in an image may hold: characters no long name takes, and those that mtools would
// take for a drive or a wildcard.
constexpr std::string_view NotInImageNames = "\"*:<>?[]|";
// No one may write a file none of whose write bits is set.
constexpr mode_t WriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
// A file whose modification time lies this close to the moment it was read or saved may change
// again within the same tick of its file system's clock, FAT's two seconds the coarsest, and so
// keep its size and times: its bytes tell.
constexpr std::chrono::seconds RacyWindow{2};

// The names a listing of the directory shows, in its order: its files, hidden ones aside.
std::vector<std::string> ListedNames(const fs::path& directory, std::error_code& error) {
  std::vector<std::string> names;
  fs::directory_iterator it(directory, error);
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.front() != '.' && it->is_regular_file(error)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The path itself when it exists, else its only neighbour that differs from it in case, else the
// file whose short name it is: a name that a listing shows shortened, typed back.
fs::path MatchName(const fs::path& path) {
  std::error_code error;
  if (fs::symlink_status(path, error).type() != fs::file_type::not_found) return path;
  const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string name = path.filename().string();
  fs::path match;
  int matches = 0;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    if (SameIgnoringCase(it->path().filename().string(), name)) {
      match = it->path();
      ++matches;
    }
  }
  if (matches == 1) return match;
  const std::optional<std::string> listed =
      FileOfShortName(Cp437Of(name), ListedNames(directory, error));
  return listed ? directory / *listed : path;
}

// The file a name finally stands for, following symbolic links, dangling ones included.
fs::path FollowLinks(fs::path path) {
  std::error_code error;
  for (int hop = 0; hop < MaxLinkHops && fs::is_symlink(path, error); ++hop) {
    const fs::path link = fs::read_symlink(path, error);
    if (error) Fail(ErrorCode::BadFileName);
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  if (fs::is_symlink(path, error)) Fail(ErrorCode::BadFileName);
  return path;
}

// Where a file is, one name for every way of reaching it: absolute, every symbolic link resolved.
fs::path PlaceOf(const fs::path& path) {
  std::error_code error;
  const fs::path place = fs::weakly_canonical(path, error);
  return error ? path : place;
}

// Whether a file is as it was: the same inode, of the same size, not written since.
bool IsUnchanged(const struct stat& then, const struct stat& now) {
  return then.st_dev == now.st_dev && then.st_ino == now.st_ino && then.st_size == now.st_size &&
         then.st_mtim.tv_sec == now.st_mtim.tv_sec && then.st_mtim.tv_nsec == now.st_mtim.tv_nsec;
}

// The bytes of an open file of about `size` bytes, read at once: at most MaxBytesRead bytes of
// it, and one more that tells whether it holds others.
std::string ReadBytes(int fd, off_t size) {
  std::string bytes;
  bytes.reserve(std::min(static_cast<std::size_t>(std::max<off_t>(size, 0)), MaxBytesRead) + 1);
  for (;;) {
    // Grown only when full: a file of the size it had takes no more room than it needs, so
    // that a load's peak of memory is the file and its lines, not twice the file.
    const std::size_t had = bytes.size();
    const std::size_t room = had < bytes.capacity() ? bytes.capacity() : had + ChunkSize;
    bytes.resize(std::min(room, MaxBytesRead + 1));
    ssize_t got;
    do
      got = ::read(fd, bytes.data() + had, bytes.size() - had);
    while (got < 0 && errno == EINTR);
    if (got < 0) Fail(ErrorCode::DeviceIoError);
    bytes.resize(had + static_cast<std::size_t>(got));
    if (got == 0 || bytes.size() > MaxBytesRead) break;
  }
  return bytes;
}

std::uint64_t DigestOf(std::string_view bytes) {
  Digest digest;
  digest.Add(bytes);
  return digest.Value();
}

// Whether a change of the file could leave its status as it is now: its modification time lies
// within the racy window of now, the moment it is read or saved.
bool IsRacy(const struct stat& status) {
  const auto modified = std::chrono::seconds(status.st_mtim.tv_sec) +
                        std::chrono::nanoseconds(status.st_mtim.tv_nsec);
  return modified + RacyWindow > std::chrono::system_clock::now().time_since_epoch();
}

// The digest of all the file's bytes, none when it cannot be read.
std::optional<std::uint64_t> DigestOfFile(const fs::path& path) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) return std::nullopt;
  Digest digest;
  std::string chunk(ChunkSize, '\0');
  for (;;) {
    const ssize_t got = ::read(fd.Get(), chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return digest.Value();
    digest.Add(std::string_view(chunk).substr(0, static_cast<std::size_t>(got)));
  }
}

// The new file beside the target while it is written: hidden, and within the longest name the
// file system takes, however long the target's own name is.
std::string TemporaryName(const fs::path& target) {
  const std::string base = target.filename().string();
  std::string name(1, '.');
  name.append(base, 0, NAME_MAX - TemporarySuffix.size() - name.size());
  name += TemporarySuffix;
  return name;
}

// The path that follows a drive letter, as a path from the drive's root, which it never leaves: a
// leading slash is the root itself, and ".." climbs no higher than it. A path that ends in a
// slash names no file.
Text InsideDrive(std::string_view path) {
  if (!path.empty() && path.back() == '/') Fail(ErrorCode::BadFileName);
  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part != "..")
      parts.push_back(part);
    else if (parts.empty())
      Fail(ErrorCode::BadFileName);
    else
      parts.pop_back();
  }
  Text inside;
  for (const std::string_view part : parts)
    inside.append(inside.empty() ? "" : "/").append(part);
  return inside;
}

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

// The short names of a folder's files that a pattern takes, in the listing's order.
std::vector<Text> ListedInFolder(const fs::path& directory, const std::string& pattern) {
  std::error_code error;
  const std::vector<std::string> names = ListedNames(directory, error);
  if (error) Fail(ErrorCode::DiskNotReady);
  // Every file of the folder has its part in the short names, whether the pattern takes it or not.
  const std::vector<Text> shortNames = ShortNames(names);
  std::vector<Text> listed;
  for (std::size_t n = 0; n < names.size(); ++n)
    if (MatchesPattern(pattern, names[n])) listed.push_back(shortNames[n]);
  return listed;
}

// A disk image, open for reading, and its status.
FileDescriptor OpenImage(const fs::path& image, struct stat& status) {
  FileDescriptor fd(::open(image.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0 || ::fstat(fd.Get(), &status) != 0) Fail(ErrorCode::DiskNotReady);
  return fd;
}

// A file of the editor's own, in memory, that a tool can read by its name.
FileDescriptor MemoryFile() {
  FileDescriptor fd(::memfd_create("qp-text", MFD_CLOEXEC));
  if (fd.Get() < 0) FailWith(WriteCode, errno);
  return fd;
}

// The folder part of a path in an image, with the slash behind it: empty in the root.
std::string_view FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// One name for a file in an image however it is named: the image's place, the folders as named,
// the file's short name, in one case.
fs::path PlaceInImage(const fs::path& image, std::string_view path, const ImageEntry& entry) {
  return PlaceOf(image) / UpperCased(Text(FolderOf(path))) / Utf8Of(UpperCased(entry.shortName));
}

}  // namespace

struct FileSystem::Input {
  FileDescriptor fd;                // the open file, until it is read
  KnownFile file;                   // the file as opened
  std::optional<TextReader> lines;  // its lines, once read

  // Its lines, read at the first look at them: as the file then is.
  TextReader& Lines() {
    if (!lines) {
      std::string bytes = ReadBytes(fd.Get(), file.status.st_size);
      fd.Close();
      const bool more = bytes.size() > MaxBytesRead;
      if (!more && IsRacy(file.status)) file.digest = DigestOf(bytes);
      bytes.resize(std::min(bytes.size(), MaxBytesRead));
      lines.emplace(std::move(bytes), more);
    }
    return *lines;
  }
};

// A save into a disk image: the text is written to a file of its own, then put into a copy of
// the image, which is the new file that takes the image's place.
struct FileSystem::ImageSave {
  std::string path;          // the file's path in the image, under its own name when it has one
  ImageAttributes kept;      // the attributes of the file it replaces
  FileDescriptor copy;       // the new file beside the image, until it holds the image's copy
  fs::path place;            // once in the copy: the file's place, as a KnownFile has it
  std::uint64_t digest = 0;  // once in the copy: the digest of its bytes there
};

struct FileSystem::Output {
  FileDescriptor fd;
  fs::path temporary;    // the new file, until it takes the target's place or is copied into it
  SaveTarget target;     // the file it is for, as checked
  std::string buffer;    // bytes not yet written
  TextWriter writer;     // the text's lines into bytes, in the file's form
  Digest digest;         // of every byte written
  bool direct = false;   // written under its own name from the start: nothing to replace
  bool inPlace = false;  // the target stays itself: the finished text is copied into it
  // The recovery file that holds the whole text after the copy into the target failed midway.
  std::optional<fs::path> leftBehind;
  std::optional<ImageSave> image;  // the target is the image the file is saved into
  SaveWatcher reached;             // told of each moment

  void Reached(SaveMoment moment) const {
    if (reached) reached(moment);
  }
  void Flush() {
    digest.Add(buffer);
    if (const int error = WriteAll(fd.Get(), buffer)) FailWith(WriteCode, error);
    buffer.clear();
  }
  // Ends the file and puts it in the target's place, or its text into the target; gives the
  // status of the file that then stands there.
  struct stat Finish() {
    writer.AppendEnd(buffer);
    Flush();
    if (image) fd = FinishImageCopy();
    if (::fsync(fd.Get()) != 0) FailWith(WriteCode, errno);
    Reached(SaveMoment::NewFileSynced);
    struct stat status {};
    if (direct || (!inPlace && Rename())) {
      if (::fstat(fd.Get(), &status) != 0) FailWith(WriteCode, errno);
    } else {
      status = SaveInPlace(target, fd.Get(), temporary, leftBehind, reached);
    }
    Reached(SaveMoment::Replaced);
    if (fd.Close() != 0) FailWith(WriteCode, errno);
    return status;
  }
  // False where the target must stay itself after all: a mount point cannot be renamed over,
  // nor can a file of another file system.
  bool Rename() {
    if (::rename(temporary.c_str(), target.path.c_str()) != 0) {
      if (errno != EBUSY && errno != EXDEV) FailWith(WriteCode, errno);
      return false;
    }
    SyncFolder(ContainingFolder(target.path));
    return true;
  }
  // Makes the new file beside the image a copy of the image as it now is, with the finished text
  // as its file, and gives it: it is then the new file that takes the image's place.
  FileDescriptor FinishImageCopy() {
    const FileDescriptor original(::open(target.path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
    if (original.Get() < 0) FailWith(WriteCode, errno);
    CopyImage(original.Get(), image->copy.Get());
    Reached(SaveMoment::ImageCopied);
    PutIntoImage(image->copy.Get(), image->path, fd.Get(), image->kept);
    Reached(SaveMoment::FileInImage);
    const std::optional<ImageEntry> saved = FindInImage(image->copy.Get(), image->path);
    if (!saved) Fail(ErrorCode::DeviceIoError);
    image->place = PlaceInImage(target.path, image->path, *saved);
    image->digest = DigestOf(ReadFromImage(image->copy.Get(), image->path, MaxBytesRead + 1));
    return std::move(image->copy);
  }
  // The file saved, as it is on disk now that it is saved with this status.
  KnownFile Saved(const struct stat& status) const {
    if (image) {
      return KnownFile{.place = image->place,
                       .status = status,
                       .wholeInText = true,
                       .inImage = true,
                       .digest = image->digest};
    }
    return KnownFile{.place = PlaceOf(target.path),
                     .status = status,
                     .wholeInText = true,
                     .digest = IsRacy(status) ? std::optional(digest.Value()) : std::nullopt};
  }
  void Drop() {
    fd.Close();
    if (!leftBehind) ::unlink(temporary.c_str());
  }
};

// A file in a disk image as it now is.
struct FileSystem::ImageFile {
  FileDescriptor image;             // the image, open for reading
  std::optional<ImageEntry> entry;  // the file's entry, when its folder holds one
  std::string path;                 // its path in the image, under its own name when it has one
  KnownFile known;                  // its place, when it has an entry, and the image's status
};

FileSystem::FileSystem(fs::path driveA, fs::path driveB, fs::path systemTemporary)
    : systemTemporary_(std::move(systemTemporary)) {
  std::error_code error;
  const bool imageA = fs::is_regular_file(driveA, error);
  const bool imageB = fs::is_regular_file(driveB, error);
  driveA_ = {std::move(driveA), imageA};
  driveB_ = {std::move(driveB), imageB};
}

FileSystem FileSystem::ForUser(fs::path driveA, fs::path driveB) {
  std::error_code error;
  if (driveA.empty()) driveA = fs::current_path(error);
  if (driveB.empty()) {
    if (const char* variable = std::getenv("HOME"); variable && *variable)
      driveB = variable;
    else if (const passwd* user = ::getpwuid(::getuid()))
      driveB = user->pw_dir;
  }
  return FileSystem(fs::absolute(driveA, error), fs::absolute(driveB, error));
}

FileSystem::~FileSystem() {
  DropOutput();
}

FileSystem::Place FileSystem::DriveOf(std::string_view fileSpec) const {
  Place place{&driveA_, {}};
  const bool lettered = fileSpec.size() >= 2 && fileSpec[1] == ':';
  if (lettered) {
    const char drive = fileSpec[0];
    if (drive == 'A' || drive == 'a')
      place.drive = &driveA_;
    else if (drive == 'B' || drive == 'b')
      place.drive = &driveB_;
    else
      Fail(ErrorCode::BadFileName);
    fileSpec.remove_prefix(2);
  }
  Text rest(fileSpec);
  std::replace(rest.begin(), rest.end(), '\\', '/');
  if (std::any_of(rest.begin(), rest.end(), IsNameControl)) Fail(ErrorCode::BadFileName);
  // Without a drive letter a name is a path as the shell sees it, from drive A:'s folder; an image
  // has no outside.
  place.name = Utf8Of(lettered || place.drive->image ? InsideDrive(rest) : rest);
  return place;
}

fs::path FileSystem::PathOf(std::string_view fileSpec) const {
  const Place place = DriveOf(fileSpec);
  if (place.drive->image) Fail(ErrorCode::BadFileName);
  const fs::path path = place.drive->place / place.name;
  if (place.name.empty() || !path.has_filename()) Fail(ErrorCode::BadFileName);
  if (path.native().size() >= PATH_MAX) Fail(ErrorCode::BadFileName);
  for (const fs::path& part : path)
    if (part.native().size() > NAME_MAX) Fail(ErrorCode::BadFileName);
  return MatchName(path);
}

std::vector<fs::path> FileSystem::KeepingFolders() const {
  std::vector<fs::path> folders;
  for (const Drive* drive : {&driveA_, &driveB_})
    if (!drive->image) folders.push_back(drive->place);
  for (fs::path& folder : TemporaryFolders())
    folders.push_back(std::move(folder));
  return folders;
}

std::vector<Text> FileSystem::RecoveryFilesOf(std::string_view fileSpec) const {
  std::vector<Text> shown;
  try {
    for (const fs::path& path :
         qp::RecoveryFilesOf(FollowLinks(PathOf(fileSpec)), KeepingFolders()))
      shown.push_back(ShownName(path.string()));
  } catch (const Failure&) {
    // a bad name, or a file in a disk image: no save of it cut short leaves a recovery file
  }
  return shown;
}

std::vector<fs::path> FileSystem::TemporaryFolders() const {
  std::vector<fs::path> folders;
  if (const char* user = std::getenv("TMPDIR"); user && *user && fs::path(user) != systemTemporary_)
    folders.emplace_back(user);
  folders.push_back(systemTemporary_);
  return folders;
}

bool FileSystem::IsNewFile(std::string_view fileSpec) const {
  if (fileSpec.find_first_of("?*") != std::string_view::npos) return false;
  try {
    if (const Place place = DriveOf(fileSpec); place.drive->image) return !LookInImage(place).entry;
    const fs::path path = PathOf(fileSpec);
    std::error_code error;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    return fs::symlink_status(path, error).type() == fs::file_type::not_found &&
           fs::is_directory(folder, error);
  } catch (const Failure&) {
    return false;  // a bad name
  }
}

void FileSystem::OpenForInput(std::string_view fileSpec) {
  CloseInput();
  if (fileSpec.find_first_of("?*") != std::string_view::npos) Fail(ErrorCode::FileNotFound);
  if (const Place place = DriveOf(fileSpec); place.drive->image) {
    OpenInImage(place);
    return;
  }
  const fs::path path = PathOf(fileSpec);
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) FailWith(OpenInputCode, errno);
  struct stat status {};
  if (::fstat(fd.Get(), &status) != 0) Fail(ErrorCode::DeviceIoError);
  if (!S_ISREG(status.st_mode)) Fail(ErrorCode::BadFileName);

  auto input = std::make_unique<Input>();
  input->file = KnownFile{PlaceOf(path), status};
  input->fd = std::move(fd);
  input_ = std::move(input);
}

bool FileSystem::AtEndOfFile() {
  return !input_ || input_->Lines().AtEnd();
}

Text FileSystem::ReadTextLine() {
  if (!input_) Fail(ErrorCode::InputPastEnd);
  return input_->Lines().NextLine();
}

TextForm FileSystem::FormOfInput() {
  return input_ ? input_->Lines().Form() : TextForm{};
}

void FileSystem::OpenForOutput(std::string_view fileSpec, const TextForm& form) {
  DropOutput();
  if (fileSpec.find_first_of("?*") != std::string_view::npos) Fail(ErrorCode::BadFileName);
  // A file in an image is saved by replacing the whole image.
  const Place place = DriveOf(fileSpec);
  std::optional<ImageSave> image;
  if (place.drive->image) image = SaveInImage(place);
  const fs::path target = FollowLinks(image ? place.drive->place : PathOf(fileSpec));
  struct stat status {};
  const bool exists = ::stat(target.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) Fail(ErrorCode::BadFileName);
  if (exists && ::access(target.c_str(), W_OK) != 0) FailWith(WriteCode, errno);
  // An image that no one may write is a write-protected disk, even to the superuser.
  if (image && (status.st_mode & WriteBits) == 0) Fail(ErrorCode::WriteProtected);
  // Into an image, the text goes to a file of its own, and the new file holds the image's copy.
  FileDescriptor text = image ? MemoryFile() : FileDescriptor();

  auto output = std::make_unique<Output>();
  output->target = {target, status};
  output->writer = TextWriter(form);
  output->reached = saveMoments_;
  // Replaced, a file with other names would leave them holding the old text.
  output->inPlace = exists && status.st_nlink > 1;
  try {
    std::string name = (ContainingFolder(target) / TemporaryName(target)).native();
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    const int refusal = errno;
    // A file that may be written in a folder that takes no new file is saved in place; its new
    // file goes to the first of the places that keep a text that does take one.
    if (fd < 0 && exists && (refusal == EACCES || refusal == EPERM)) {
      output->inPlace = true;
      for (const fs::path& folder : KeepingFolders()) {
        name = (folder / TemporaryName(target)).native();
        if ((fd = ::mkostemp(name.data(), O_CLOEXEC)) >= 0) break;
      }
    }
    if (fd < 0) FailWith(WriteCode, refusal);
    output->fd = FileDescriptor(fd);
    output->temporary = name;
    // The new file of an in-place save stays the user's alone: it becomes a recovery file.
    if (exists && !output->inPlace) {
      KeepPermissions(target, status, fd, name);
    } else if (!exists) {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      if (::fchmod(fd, 0666 & ~mask) != 0) FailWith(WriteCode, errno);
    }
  } catch (const Failure&) {
    SaveFailed(*output);
    output->Drop();
    throw;
  }
  if (image) {
    image->copy = std::exchange(output->fd, std::move(text));
    output->image = std::move(image);
  }
  output_ = std::move(output);
}

fs::path FileSystem::OpenForRescue(const fs::path& base, const TextForm& form) {
  DropOutput();
  for (int number = 0; number <= MaxRescueNumber; ++number) {
    fs::path path = base;
    path += RescueExtension;
    if (number > 0) {
      path += '.';
      path += std::to_string(number);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) FailWith(WriteCode, errno);
    auto output = std::make_unique<Output>();
    output->fd = FileDescriptor(fd);
    output->temporary = output->target.path = path;
    output->direct = true;
    output->writer = TextWriter(form);
    output_ = std::move(output);
    return path;
  }
  Fail(ErrorCode::DirectoryFull);
}

void FileSystem::WriteTextLine(std::string_view text) {
  if (!output_) Fail(ErrorCode::DeviceIoError);
  output_->writer.AppendLine(output_->buffer, text);
  if (output_->buffer.size() < ChunkSize) return;
  try {
    output_->Flush();
  } catch (const Failure&) {
    // A file whose writing failed can never be finished.
    SaveFailed(*output_);
    DropOutput();
    throw;
  }
}

void FileSystem::CloseAllFiles() {
  CloseInput();
  if (!output_) return;
  const std::unique_ptr<Output> output = std::move(output_);
  try {
    const struct stat saved = output->Finish();
    if (output->direct) return;
    savedTo_ = output->Saved(saved);
    Remember(*savedTo_);
    const fs::path& target = output->target.path;
    RemoveLeftovers(target, ContainingFolder(target));
    RemoveLeftovers(target, ContainingFolder(output->temporary));
  } catch (const Failure&) {
    SaveFailed(*output);
    output->Drop();
    throw;
  }
}

void FileSystem::AbandonFiles() {
  CloseInput();
  DropOutput();
}

void FileSystem::CloseInput() {
  if (!input_) return;
  input_->file.wholeInText = input_->lines && input_->lines->TookAll();
  Remember(input_->file);
  input_.reset();
}

void FileSystem::DropOutput() {
  if (output_) output_->Drop();
  output_.reset();
}

// A save that failed leaves the target as it was, or, when its copy into the target failed
// midway, holding the start of the text over what it held. That target is as the editor left
// it, not changed by someone else, and holds nothing the user would miss; but until a save of
// it succeeds, the user must learn at each failure where the whole text is.
void FileSystem::SaveFailed(const Output& output) {
  if (output.direct) return;
  const SaveTarget& target = output.target;
  KnownFile now;
  if (::stat(target.path.c_str(), &now.status) != 0) return;
  now.place = PlaceOf(target.path);
  if (output.leftBehind) {
    copyLeftBehind_ = ShownName(output.leftBehind->string());
    // A file in an image is known by its place in it, which a part of an image may not hold.
    if (output.image || now.status.st_dev != target.status.st_dev ||
        now.status.st_ino != target.status.st_ino)
      return;
    now.wholeInText = true;
    if (IsRacy(now.status)) now.digest = DigestOfFile(target.path);
    now.wholeTextIn = output.leftBehind;
    Remember(now);
    return;
  }
  std::error_code error;
  for (const KnownFile& known : known_)
    if (IsSameFile(known, now) && known.wholeTextIn && fs::exists(*known.wholeTextIn, error))
      copyLeftBehind_ = ShownName(known.wholeTextIn->string());
}

// The new files of earlier saves of the target that were cut short before they took its place:
// the target, just saved, holds a newer text than any of them.
void FileSystem::RemoveLeftovers(const fs::path& target, const fs::path& folder) {
  const std::string name = TemporaryName(target);
  const std::string_view prefix = std::string_view(name).substr(0, name.find_last_not_of('X') + 1);
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() == name.size() && entry.starts_with(prefix) &&
        it->symlink_status(error).type() == fs::file_type::regular)
      ::unlink(it->path().c_str());
  }
}

void FileSystem::Remember(KnownFile file) {
  std::erase_if(known_, [&](const KnownFile& known) { return IsSameFile(known, file); });
  known_.push_back(std::move(file));
}

// Whether two looks at files saw the same file on disk: at the same place, or, outside disk
// images, the same inode under another name.
bool FileSystem::IsSameFile(const KnownFile& a, const KnownFile& b) {
  return a.place == b.place || (!a.inImage && !b.inImage && a.status.st_dev == b.status.st_dev &&
                                a.status.st_ino == b.status.st_ino);
}

SaveRisk FileSystem::RiskOfSaving(std::string_view fileSpec) const {
  if (const Place place = DriveOf(fileSpec); place.drive->image) return RiskOfSavingInImage(place);
  const fs::path target = FollowLinks(PathOf(fileSpec));
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) return SaveRisk::None;
  const KnownFile now{PlaceOf(target), status};
  SaveRisk risk = SaveRisk::None;
  for (const KnownFile& known : known_) {
    if (!IsSameFile(known, now)) continue;
    if (!IsUnchanged(known.status, status) ||
        (known.digest && DigestOfFile(target) != known.digest))
      return SaveRisk::FileChanged;
    if (!known.wholeInText) risk = SaveRisk::FileHoldsMore;
  }
  return risk;
}

bool FileSystem::ReplacesOtherFile(std::string_view fileSpec) const {
  const Place place = DriveOf(fileSpec);
  KnownFile now;
  if (place.drive->image) {
    ImageFile file = LookInImage(place);
    if (!file.entry) return false;
    now = std::move(file.known);
  } else {
    const fs::path target = FollowLinks(PathOf(fileSpec));
    if (::stat(target.c_str(), &now.status) != 0) return false;
    now.place = PlaceOf(target);
  }
  const auto isNow = [&](const std::optional<KnownFile>& file) {
    return file && IsSameFile(*file, now);
  };
  return !isNow(loadedFrom_) && !isNow(savedTo_);
}

void FileSystem::AdoptFileRead() {
  // The file closed last is the one remembered last.
  if (!known_.empty()) loadedFrom_ = known_.back();
}

void FileSystem::ForgetFiles() {
  known_.clear();
  loadedFrom_.reset();
  savedTo_.reset();
}

std::optional<Text> FileSystem::TakeCopyLeftBehind() {
  return std::exchange(copyLeftBehind_, std::nullopt);
}

void FileSystem::ListDirectory(OutputChannel& out, std::string_view pattern) {
  const Place place = DriveOf(pattern);
  const std::vector<Text> listed =
      place.drive->image ? ListedInImage(place) : ListedInFolder(place.drive->place, place.name);
  if (listed.empty()) Fail(ErrorCode::FileNotFound);
  for (const Text& shortName : listed) {
    for (char c : DirectoryEntry(shortName))
      out.Put(CodeOf(c));
    if (out.ColumnIndex() + EntryGap >= ChannelWidth)
      out.LineEnd();
    else
      out.Put(' ');
  }
  if (out.ColumnIndex() != 0) out.LineEnd();
}

void FileSystem::WatchSaves(SaveWatcher reached) {
  saveMoments_ = std::move(reached);
}

FileSystem::ImageFile FileSystem::LookInImage(const Place& place) const {
  if (place.name.empty() || place.name.find_first_of(NotInImageNames) != Text::npos)
    Fail(ErrorCode::BadFileName);
  ImageFile file;
  file.known.inImage = true;
  file.image = OpenImage(place.drive->place, file.known.status);
  file.entry = FindInImage(file.image.Get(), place.name);
  file.path = place.name;
  if (file.entry) {
    file.path = std::string(FolderOf(place.name)) + file.entry->name;
    file.known.place = PlaceInImage(place.drive->place, place.name, *file.entry);
  }
  return file;
}

FileSystem::ImageSave FileSystem::SaveInImage(const Place& place) const {
  const ImageFile file = LookInImage(place);
  ImageSave save;
  save.path = file.path;
  if (file.entry) {
    if (file.entry->folder) Fail(ErrorCode::BadFileName);
    save.kept = AttributesInImage(file.image.Get(), file.path);
    if (save.kept.readOnly) Fail(ErrorCode::WriteProtected);
  }
  return save;
}

void FileSystem::OpenInImage(const Place& place) {
  ImageFile file = LookInImage(place);
  if (!file.entry) Fail(ErrorCode::FileNotFound);
  if (file.entry->folder) Fail(ErrorCode::BadFileName);
  std::string bytes = ReadFromImage(file.image.Get(), file.path, MaxBytesRead + 1);
  file.known.digest = DigestOf(bytes);
  const bool more = bytes.size() > MaxBytesRead;
  bytes.resize(std::min(bytes.size(), MaxBytesRead));
  auto input = std::make_unique<Input>();
  input->file = std::move(file.known);
  input->lines.emplace(std::move(bytes), more);
  input_ = std::move(input);
}

// The image's status tells whether anything in it changed; the file's bytes whether it did.
SaveRisk FileSystem::RiskOfSavingInImage(const Place& place) const {
  const ImageFile now = LookInImage(place);
  if (!now.entry) return SaveRisk::None;
  std::optional<std::uint64_t> digest;  // read when the image changed
  SaveRisk risk = SaveRisk::None;
  for (const KnownFile& known : known_) {
    if (!IsSameFile(known, now.known)) continue;
    if (!IsUnchanged(known.status, now.known.status)) {
      if (!digest) digest = DigestOf(ReadFromImage(now.image.Get(), now.path, MaxBytesRead + 1));
      if (digest != known.digest) return SaveRisk::FileChanged;
    }
    if (!known.wholeInText) risk = SaveRisk::FileHoldsMore;
  }
  return risk;
}

// The short names of the files in the image's root that a pattern takes, in its directory's
// order.
std::vector<Text> FileSystem::ListedInImage(const Place& place) const {
  struct stat status {};
  const FileDescriptor image = OpenImage(place.drive->place, status);
  std::vector<Text> listed;
  for (const ImageEntry& entry : ImageFolder(image.Get(), "", false))
    if (!entry.folder && MatchesPattern(place.name, Utf8Of(entry.shortName)))
      listed.push_back(entry.shortName);
  return listed;
}

}  // namespace qp
