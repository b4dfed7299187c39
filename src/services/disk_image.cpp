#include "services/disk_image.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "base/cp437.hpp"
#include "base/failure.hpp"
#include "base/write_all.hpp"
#include "services/disk_names.hpp"
#include "services/file_descriptor.hpp"

namespace qp {
namespace {

// The descriptors the tools find their configuration, the image and a file to read at.
constexpr int ConfigurationFd = 3;
constexpr int ImageFd = 4;
constexpr int FileFd = 5;
// Where the descriptors handed on are kept until the child takes them: above every one that it
// takes, so that none is taken over before it is handed on.
constexpr int HandedOnFloor = 10;
constexpr std::string_view OpenFiles = "/dev/fd/";
constexpr std::string_view ImageDrive = "q:";
constexpr std::string_view ToolEnvironment[] = {
    // A home that does not exist holds no user's ~/.mtoolsrc.
    "HOME=/nonexistent",
    // Names in UTF-8, as the editor's file names are.
    "LC_ALL=C.UTF-8",
};
constexpr std::string_view ConfigurationVariable = "MTOOLSRC=";
constexpr std::size_t MaxErrorBytes = 4096;
// Bytes taken in one read of what a tool writes, or of an image being copied.
constexpr std::size_t ToolChunkSize = 1 << 16;

// The settings of every global variable of mtools, read after any other configuration, and so
// in force whatever another one says; the drive is the image handed on, at its file system.
constexpr std::string_view Configuration =
    "MTOOLS_SKIP_CHECK=0\n"
    "MTOOLS_FAT_COMPATIBILITY=0\n"
    "MTOOLS_LOWER_CASE=0\n"
    "MTOOLS_NO_VFAT=0\n"
    "MTOOLS_DOTTED_DIR=0\n"
    "MTOOLS_NAME_NUMERIC_TAIL=1\n"
    "MTOOLS_TWENTY_FOUR_HOUR_CLOCK=1\n"
    "MTOOLS_DATE_STRING=\"yyyy-mm-dd\"\n"
    "DEFAULT_CODEPAGE=437\n";

// A disk's first sector, its master boot record when it is partitioned.
constexpr std::size_t SectorSize = 512;
constexpr std::size_t PartitionTable = 446;
constexpr std::size_t PartitionEntrySize = 16;
constexpr int Partitions = 4;
constexpr unsigned char FatPartitionTypes[] = {0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E,
                                               0x11, 0x14, 0x16, 0x1B, 0x1C, 0x1E};

// Columns of a row of mdir's listing: the short name's two parts, then the size or <DIR>, the
// date, the time and, two blanks behind it, the long name.
constexpr std::size_t EntryNameColumns = 8;
constexpr std::size_t EntryExtensionColumn = 9;
constexpr std::size_t EntryExtensionColumns = 3;
constexpr std::size_t EntryFieldsColumn = 13;
constexpr std::size_t LongNameGap = 2;
constexpr std::string_view FolderMark = "<DIR>";
// mattrib's row: the letters of the attributes before the path.
constexpr std::size_t AttributeColumns = 12;

// What the tools say on standard error, and the failure it is.
struct Symptom {
  std::string_view words;
  ErrorCode code;
};
constexpr Symptom Symptoms[] = {
    {"not found", ErrorCode::FileNotFound},
    {"no match", ErrorCode::FileNotFound},
    {"Disk full", ErrorCode::DiskFull},
    {"No directory slots", ErrorCode::DirectoryFull},
    {"read-only", ErrorCode::WriteProtected},
    {"Read-only", ErrorCode::WriteProtected},
    {"Permission denied", ErrorCode::WriteProtected},
    {"Cannot initialize", ErrorCode::DiskNotReady},
};

unsigned LittleEndian(const unsigned char* bytes, int count) {
  unsigned value = 0;
  for (int n = count - 1; n >= 0; --n)
    value = value << 8 | bytes[n];
  return value;
}

// Whether a first sector holds the parameters of a FAT file system: a floppy's boot sector, or
// that of a hard disk formatted without partitions.
bool IsFatBootSector(const unsigned char* sector) {
  const unsigned bytesPerSector = LittleEndian(sector + 11, 2);
  const unsigned sectorsPerCluster = sector[13];
  const unsigned media = sector[21];
  return (bytesPerSector == 512 || bytesPerSector == 1024 || bytesPerSector == 2048 ||
          bytesPerSector == 4096) &&
         sectorsPerCluster != 0 && (sectorsPerCluster & (sectorsPerCluster - 1)) == 0 &&
         LittleEndian(sector + 14, 2) != 0 && sector[16] != 0 && (media == 0xF0 || media >= 0xF8);
}

// Where the image's FAT file system begins: at its start, or in a partitioned disk at its first
// FAT partition.
off_t FileSystemOffset(int image) {
  std::array<unsigned char, SectorSize> sector{};
  if (::pread(image, sector.data(), sector.size(), 0) != static_cast<ssize_t>(sector.size()))
    return 0;
  if (IsFatBootSector(sector.data()) || sector[510] != 0x55 || sector[511] != 0xAA) return 0;
  for (int n = 0; n < Partitions; ++n) {
    const unsigned char* entry = sector.data() + PartitionTable + n * PartitionEntrySize;
    const unsigned start = LittleEndian(entry + 8, 4);
    if (start != 0 && std::find(std::begin(FatPartitionTypes), std::end(FatPartitionTypes),
                                entry[4]) != std::end(FatPartitionTypes))
      return static_cast<off_t>(start) * static_cast<off_t>(SectorSize);
  }
  return 0;
}

// A copy of a descriptor for the child to take, kept out of the way of those it takes.
FileDescriptor HandedOn(int fd) {
  FileDescriptor copy(::fcntl(fd, F_DUPFD_CLOEXEC, HandedOnFloor));
  if (copy.Get() < 0) Fail(ErrorCode::DeviceIoError);
  return copy;
}

// The name by which the child opens its descriptor `fd`.
std::string OpenFileName(int fd) {
  return std::string(OpenFiles) + std::to_string(fd);
}

// QP's configuration of mtools, in a file of its own: the settings, and the drive that is the
// image handed on, at its file system.
FileDescriptor ConfigurationFile(int image) {
  FileDescriptor file(::memfd_create("qp-mtools", MFD_CLOEXEC));
  const std::string text = std::string(Configuration) + "drive " + std::string(ImageDrive) +
                           " file=\"" + OpenFileName(ImageFd) +
                           "\" offset=" + std::to_string(FileSystemOffset(image)) + "\n";
  if (file.Get() < 0 || WriteAll(file.Get(), text) != 0) Fail(ErrorCode::DeviceIoError);
  return HandedOn(file.Get());
}

struct Pipe {
  FileDescriptor read;
  FileDescriptor write;
};

Pipe MakePipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) Fail(ErrorCode::DeviceIoError);
  Pipe pipe{FileDescriptor(ends[0]), FileDescriptor(ends[1])};
  pipe.write = HandedOn(pipe.write.Get());
  return pipe;
}

struct ToolRun {
  bool started = false;  // the tool was found and started
  int status = -1;       // its exit status; -1 when it did not end by itself
  std::string output;    // its standard output, up to the limit asked for
  std::string errors;    // the start of its standard error
};

// Reads the child's standard output, up to `limit` bytes, and its standard error until both end;
// the output is no longer read once the limit is reached.
void CollectOutput(Pipe& output, Pipe& errors, std::size_t limit, ToolRun& run) {
  std::array<pollfd, 2> ends{{{output.read.Get(), POLLIN, 0}, {errors.read.Get(), POLLIN, 0}}};
  std::string chunk(ToolChunkSize, '\0');
  while (ends[0].fd >= 0 || ends[1].fd >= 0) {
    if (::poll(ends.data(), ends.size(), -1) < 0) {
      if (errno == EINTR) continue;
      Fail(ErrorCode::DeviceIoError);
    }
    for (std::size_t n = 0; n < ends.size(); ++n) {
      if (ends[n].fd < 0 || ends[n].revents == 0) continue;
      std::string& kept = n == 0 ? run.output : run.errors;
      const std::size_t room = n == 0 ? limit - run.output.size() : ToolChunkSize;
      const ssize_t got = ::read(ends[n].fd, chunk.data(), std::min(room, chunk.size()));
      if (got < 0 && errno == EINTR) continue;
      if (got > 0 && (n == 0 || kept.size() < MaxErrorBytes))
        kept.append(chunk, 0, static_cast<std::size_t>(got));
      if (got <= 0 || (n == 0 && run.output.size() >= limit)) {
        (n == 0 ? output : errors).read.Close();
        ends[n].fd = -1;
      }
    }
  }
}

// Pointers to the texts, ended by a null pointer, as a new program takes them.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The environment of every tool: nothing of the editor's but the time zone.
std::vector<std::string> EnvironmentOfTools() {
  std::vector<std::string> environment(std::begin(ToolEnvironment), std::end(ToolEnvironment));
  environment.push_back(std::string(ConfigurationVariable) + OpenFileName(ConfigurationFd));
  // File times are the user's local time.
  if (const char* zone = std::getenv("TZ")) environment.push_back("TZ=" + std::string(zone));
  return environment;
}

// The descriptors a tool takes, each at its own number.
struct HandedOnFiles {
  FileDescriptor configuration;  // QP's configuration of mtools
  FileDescriptor image;          // the image
  FileDescriptor file;           // a file for the tool to read, if any
  Pipe output;                   // its standard output
  Pipe errors;                   // its standard error
};

// Starts a tool with the descriptors handed on and every signal as the system has it, whatever
// the editor does with them; none when the tool cannot be started.
std::optional<pid_t> StartTool(std::vector<std::string> arguments, const HandedOnFiles& files) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, files.output.write.Get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, files.errors.write.Get(), STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, files.configuration.Get(), ConfigurationFd);
  posix_spawn_file_actions_adddup2(&actions, files.image.Get(), ImageFd);
  if (files.file.Get() >= 0) posix_spawn_file_actions_adddup2(&actions, files.file.Get(), FileFd);
  posix_spawn_file_actions_addclosefrom_np(&actions, FileFd + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> environment = EnvironmentOfTools();
  const std::vector<char*> argv = Pointers(arguments);
  const std::vector<char*> envp = Pointers(environment);
  pid_t child = 0;
  const int spawned =
      ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return std::nullopt;
  return child;
}

// The exit status of a child once it ends; -1 when it did not end by itself.
int StatusOnEnd(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) Fail(ErrorCode::DeviceIoError);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs one of mtools, which finds QP's configuration, the image at its drive and the file `file`,
// if one is given, at the descriptor FileFd.
ToolRun RunTool(const std::vector<std::string>& arguments, int image, int file = -1,
                std::size_t outputLimit = std::string::npos) {
  HandedOnFiles files{ConfigurationFile(image), HandedOn(image),
                      file >= 0 ? HandedOn(file) : FileDescriptor(), MakePipe(), MakePipe()};
  ToolRun run;
  const std::optional<pid_t> child = StartTool(arguments, files);
  if (!child) return run;
  run.started = true;
  files.output.write.Close();
  files.errors.write.Close();
  try {
    CollectOutput(files.output, files.errors, outputLimit, run);
  } catch (const Failure&) {
    ::kill(*child, SIGKILL);
    StatusOnEnd(*child);
    throw;
  }
  run.status = StatusOnEnd(*child);
  return run;
}

ErrorCode FailureOf(const ToolRun& run) {
  if (!run.started) return ErrorCode::DiskNotReady;
  for (const Symptom& symptom : Symptoms)
    if (run.errors.find(symptom.words) != std::string::npos) return symptom.code;
  return ErrorCode::DeviceIoError;
}

ToolRun RunToolOrFail(const std::vector<std::string>& arguments, int image, int file = -1) {
  ToolRun run = RunTool(arguments, image, file);
  if (run.status != 0) Fail(FailureOf(run));
  return run;
}

std::string OnImage(std::string_view path) {
  return std::string(ImageDrive) + "/" + std::string(path);
}

Text Trimmed(Text text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The bytes of a UTF-8 line from its character `column` on.
std::string_view FromColumn(std::string_view line, std::size_t column) {
  for (std::size_t n = 0; n < line.size(); ++n) {
    const bool starts = (CodeOf(line[n]) & 0xC0) != 0x80;
    if (starts && column-- == 0) return line.substr(n);
  }
  return {};
}

bool IsBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The next word of `text` from `at` on, blanks before it passed over; `at` goes to its end.
std::string_view NextWord(std::string_view text, std::size_t& at) {
  while (at < text.size() && IsBlank(text[at]))
    ++at;
  const std::size_t start = at;
  while (at < text.size() && !IsBlank(text[at]))
    ++at;
  return text.substr(start, at - start);
}

// The entry a row of mdir's listing shows, if it shows one: other rows are headings and totals.
std::optional<ImageEntry> EntryOfRow(std::string_view row) {
  // One character a column, whatever its UTF-8 takes.
  const Text columns = Cp437Of(row);
  if (columns.size() <= EntryFieldsColumn || columns[0] == ' ' ||
      columns[EntryNameColumns] != ' ' || columns[EntryFieldsColumn - 1] != ' ')
    return std::nullopt;
  const std::string_view fields = std::string_view(columns).substr(EntryFieldsColumn);
  std::size_t at = 0;
  const std::string_view size = NextWord(fields, at);
  const std::string_view date = NextWord(fields, at);
  const std::string_view time = date.empty() ? std::string_view() : NextWord(fields, at);
  const bool folder = size == FolderMark;
  if (time.empty() || (!folder && !std::all_of(size.begin(), size.end(),
                                               [](char c) { return c >= '0' && c <= '9'; })))
    return std::nullopt;
  const Text name = Trimmed(columns.substr(0, EntryNameColumns));
  const Text extension = Trimmed(columns.substr(EntryExtensionColumn, EntryExtensionColumns));
  if (name == "." || name == "..") return std::nullopt;

  ImageEntry entry;
  entry.folder = folder;
  entry.shortName = extension.empty() ? name : name + "." + extension;
  // The long name follows the time; a row that ends with the time has none.
  if (at < fields.size()) entry.name = FromColumn(row, EntryFieldsColumn + at + LongNameGap);
  if (entry.name.empty()) entry.name = Utf8Of(entry.shortName);
  return entry;
}

}  // namespace

ImageFault FaultOfImage(const std::filesystem::path& image) {
  const FileDescriptor fd(::open(image.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) return ImageFault::Unreadable;
  try {
    const ToolRun run = RunTool({"mdir", "-a", OnImage("")}, fd.Get());
    if (!run.started) return ImageFault::NoTools;
    return run.status == 0 ? ImageFault::None : ImageFault::NotFat;
  } catch (const Failure&) {
    return ImageFault::Unreadable;
  }
}

std::vector<ImageEntry> ImageFolder(int image, std::string_view folder, bool hiddenToo) {
  std::vector<std::string> arguments = {"mdir"};
  if (hiddenToo) arguments.emplace_back("-a");
  // The slash behind a folder's name: a file of that name lists nothing.
  arguments.push_back(OnImage(folder) + (folder.empty() ? "" : "/"));
  const ToolRun run = RunToolOrFail(arguments, image);
  std::vector<ImageEntry> entries;
  const std::string_view rows = run.output;
  for (std::size_t from = 0; from < rows.size();) {
    const std::size_t end = std::min(rows.find('\n', from), rows.size());
    if (std::optional<ImageEntry> entry = EntryOfRow(rows.substr(from, end - from)))
      entries.push_back(std::move(*entry));
    from = end + 1;
  }
  return entries;
}

std::optional<ImageEntry> FindInImage(int image, std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? "" : path.substr(0, slash);
  const std::string_view name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
  for (ImageEntry& entry : ImageFolder(image, folder, true)) {
    if (SameIgnoringCase(entry.name, name) || SameIgnoringCase(entry.shortName, Cp437Of(name)))
      return std::move(entry);
  }
  return std::nullopt;
}

std::string ReadFromImage(int image, std::string_view path, std::size_t limit) {
  ToolRun run = RunTool({"mcopy", OnImage(path), "-"}, image, -1, limit);
  // Cut off at the limit, the copy ends before its end.
  if (run.output.size() < limit && run.status != 0) Fail(FailureOf(run));
  return std::move(run.output);
}

ImageAttributes AttributesInImage(int image, std::string_view path) {
  const ToolRun run = RunToolOrFail({"mattrib", OnImage(path)}, image);
  const std::string_view letters = std::string_view(run.output).substr(0, AttributeColumns);
  const auto has = [&](char letter) { return letters.find(letter) != std::string_view::npos; };
  return {has('R'), has('H'), has('S')};
}

void CopyImage(int image, int copy) {
  if (::ioctl(copy, FICLONE, image) == 0) return;
  std::string chunk(ToolChunkSize, '\0');
  off_t offset = 0;
  for (;;) {
    const ssize_t got = ::pread(image, chunk.data(), chunk.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(ErrorCode::DeviceIoError);
    if (got == 0) break;
    const std::string_view bytes(chunk.data(), static_cast<std::size_t>(got));
    if (bytes.find_first_not_of('\0') != std::string_view::npos) {
      if (const int error = WriteAll(copy, bytes, offset))
        Fail(error == ENOSPC || error == EDQUOT ? ErrorCode::DiskFull : ErrorCode::DeviceIoError);
    }
    offset += got;
  }
  if (::ftruncate(copy, offset) != 0)
    Fail(errno == ENOSPC || errno == EFBIG ? ErrorCode::DiskFull : ErrorCode::DeviceIoError);
}

void PutIntoImage(int image, std::string_view path, int text, const ImageAttributes& kept) {
  // -D o: a file of that name is replaced, with no question asked.
  RunToolOrFail({"mcopy", "-D", "o", OpenFileName(FileFd), OnImage(path)}, image, text);
  if (!kept.hidden && !kept.system) return;
  std::vector<std::string> arguments = {"mattrib"};
  if (kept.hidden) arguments.emplace_back("+h");
  if (kept.system) arguments.emplace_back("+s");
  arguments.push_back(OnImage(path));
  RunToolOrFail(arguments, image);
}

}  // namespace qp
