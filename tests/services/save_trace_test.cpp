// The order in which a save puts the text on disk, seen at the level of the system calls: this
// program's own fsync, rename, renameat2 and unlink note each call, then make it. A crash, unlike
// a kill, loses what is not synced, so the order is the whole of crash safety.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "services/files.hpp"
#include "services/save_moments.hpp"
#include "support/temporary_directory.hpp"

namespace {

std::vector<std::string>* trace = nullptr;  // the calls noted, while a test looks
std::string folder;                         // the drive whose names are noted short

// A path as the trace notes it: "A:" for the drive, a name in it as it is, but a new file of a
// save as <new>, whatever its random end.
std::string Noted(std::string path) {
  if (path == folder) return "A:";
  if (path.starts_with(folder + "/")) path.erase(0, folder.size() + 1);
  if (path.find(".qp-") != std::string::npos) return "<new>";
  return path;
}

std::string PathOf(int fd) {
  std::string path(4096, '\0');
  const ssize_t size =
      ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path.data(), path.size());
  path.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
  return path;
}

void Note(const std::string& call) {
  if (trace) trace->push_back(call);
}

template <class Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  Note("fsync " + Noted(PathOf(fd)));
  static const auto real = Real<int (*)(int)>("fsync");
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  Note("rename " + Noted(from) + " " + Noted(to));
  static const auto real = Real<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned flags) noexcept {
  Note("renameat2 " + Noted(from) + " " + Noted(to));
  static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return real(fromFolder, from, toFolder, to, flags);
}

extern "C" int unlink(const char* path) noexcept {
  Note("unlink " + Noted(path));
  static const auto real = Real<int (*)(const char*)>("unlink");
  return real(path);
}

namespace qp {
namespace {

namespace fs = std::filesystem;

const char* NameOf(SaveMoment moment) {
  const char* names[] = {
      "moment ImageCopied",      "moment FileInImage",         "moment NewFileSynced",
      "moment RecoveryFileKept", "moment TargetPartlyWritten", "moment TargetSynced",
      "moment Replaced"};
  return names[static_cast<int>(moment)];
}

// Each way of saving, from the first call that makes its text durable to the last.
TEST(SaveOnDisk, EachFileIsSyncedBeforeTheNextStepCountsOnIt) {
  const std::vector<std::string> renamed = {
      "fsync <new>",  // the new file's bytes, before its name takes the file's place
      "moment NewFileSynced",
      "rename <new> F.TXT",
      "fsync A:",  // the new name
      "moment Replaced",
  };
  const std::vector<std::string> inPlace = {
      "fsync <new>",
      "moment NewFileSynced",
      "fsync <new>",  // made the recovery file: on disk whatever came before
      "renameat2 <new> F.TXT.QPNEW",
      "fsync A:",  // its name, before the first byte of the file is overwritten
      "moment RecoveryFileKept",
      "moment TargetPartlyWritten",
      "fsync F.TXT",  // the file, before the recovery file goes
      "moment TargetSynced",
      "unlink F.TXT.QPNEW",
      "fsync A:",
      "moment Replaced",
  };
  const struct {
    const char* name;
    std::vector<std::string> calls;
    bool hardLink;
  } cases[] = {{"replacing the file", renamed, false}, {"copying into it", inPlace, true}};
  for (const auto& [name, calls, hardLink] : cases) {
    SCOPED_TRACE(name);
    test::TemporaryDirectory driveA;
    test::TemporaryDirectory driveB;
    driveA.Write("F.TXT", "old\r\n");
    if (hardLink) fs::create_hard_link(driveA.Path() / "F.TXT", driveB.Path() / "G.TXT");
    FileSystem files(driveA.Path(), driveB.Path());
    files.WatchSaves([](SaveMoment moment) { Note(NameOf(moment)); });
    files.OpenForOutput("F.TXT");
    for (int n = 0; n < 1000; ++n)
      files.WriteTextLine("a line of the new text, of a length that takes some room");
    std::vector<std::string> noted;
    folder = driveA.Path().string();
    trace = &noted;
    files.CloseAllFiles();
    trace = nullptr;
    EXPECT_EQ(noted, calls);
  }
}

}  // namespace
}  // namespace qp
