// A save cut short at any of its moments loses no text: the process that saves is killed there,
// and what it leaves is looked at, with what the next start says and what the next save does.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/editor_fixture.hpp"
#include "support/expected_rows.hpp"

namespace qp {
namespace {

using namespace test;  // NOLINT: the expected rows read best unqualified
namespace fs = std::filesystem;

constexpr std::string_view Notice = "A save of this file was cut short: its text is in";

// The ways a save goes: its new file takes the file's place, or its text is copied into the
// file, which must stay itself.
enum class Way {
  Replacing,          // a plain file
  IntoALinkedFile,    // a file with a second name
  IntoAMountedFile,   // a file mounted in its own right
  IntoALockedFolder,  // a file the user may write in a folder they may not
};

struct Case {
  Way way;
  SaveMoment moment;
  std::string file;  // what the file holds after the cut: "old", "new" or "part" of each
  bool recovered;    // a recovery file holds the whole text
  bool leftOver;     // a new file of the save is left behind, hidden
};

const Case Cases[] = {
    {Way::Replacing, SaveMoment::NewFileSynced, "old", false, true},
    {Way::Replacing, SaveMoment::Replaced, "new", false, false},
    {Way::IntoALinkedFile, SaveMoment::NewFileSynced, "old", false, true},
    {Way::IntoALinkedFile, SaveMoment::RecoveryFileKept, "old", true, false},
    {Way::IntoALinkedFile, SaveMoment::TargetPartlyWritten, "part", true, false},
    {Way::IntoALinkedFile, SaveMoment::TargetSynced, "new", true, false},
    {Way::IntoAMountedFile, SaveMoment::NewFileSynced, "old", false, true},
    {Way::IntoAMountedFile, SaveMoment::RecoveryFileKept, "old", true, false},
    {Way::IntoAMountedFile, SaveMoment::TargetPartlyWritten, "part", true, false},
    {Way::IntoAMountedFile, SaveMoment::TargetSynced, "new", true, false},
    {Way::IntoALockedFolder, SaveMoment::NewFileSynced, "old", false, true},
    {Way::IntoALockedFolder, SaveMoment::RecoveryFileKept, "old", true, false},
    {Way::IntoALockedFolder, SaveMoment::TargetPartlyWritten, "part", true, false},
    {Way::IntoALockedFolder, SaveMoment::TargetSynced, "new", true, false},
};

std::string NameOf(const Case& c) {
  const char* ways[] = {"Replacing", "IntoALinkedFile", "IntoAMountedFile", "IntoALockedFolder"};
  const char* moments[] = {"ImageCopied",      "FileInImage",         "NewFileSynced",
                           "RecoveryFileKept", "TargetPartlyWritten", "TargetSynced",
                           "Replaced"};
  return std::string(ways[int(c.way)]) + "_" + moments[int(c.moment)];
}

SaveMoment killedAt;  // the moment the saving process is killed at

void KillAtTheMoment(SaveMoment moment) {
  if (moment == killedAt) ::raise(SIGKILL);
}

// 100 lines of 200 characters, more than one piece of a copy: "old" or "new" at the start.
std::string TextBytes(const std::string& word) {
  std::string bytes;
  for (int n = 0; n < 100; ++n)
    bytes += word + std::string(197, 'a' + n % 26) + "\r\n";
  return bytes + "\x1a";
}

// The keys that make every "old" "new" and save the text under its name.
const std::initializer_list<ScriptedKeys::Typed> ChangeAndSave = {"R\r", "S",   "old\r", "new\r",
                                                                  "N",   "S\r", "\r"};

// A file mounted over another for the life of a test.
class BoundFile {
 public:
  BoundFile(const fs::path& source, const fs::path& target) : target_(target) {
    bound_ = ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  ~BoundFile() {
    if (bound_) ::umount2(target_.c_str(), MNT_DETACH);
  }
  BoundFile(const BoundFile&) = delete;
  BoundFile& operator=(const BoundFile&) = delete;
  bool Bound() const { return bound_; }

 private:
  fs::path target_;
  bool bound_ = false;
};

// The hidden new files that saves of F.TXT left in the folder.
int LeftOversIn(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    count += entry.path().filename().string().starts_with(".F.TXT.qp-");
  return count;
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << NameOf(c);
}

using ACutShortSave = ::testing::TestWithParam<Case>;

TEST_P(ACutShortSave, LosesNoTextAndTheNextStartSaysWhereItIs) {
  const Case& c = GetParam();
  if (::geteuid() != 0 && (c.way == Way::IntoAMountedFile || c.way == Way::IntoALockedFolder))
    GTEST_SKIP() << "mounting a file and saving as another user need root";
  const std::string oldText = TextBytes("old");
  const std::string newText = TextBytes("new");
  Session session;
  const fs::path file = session.driveA.Path() / "F.TXT";
  session.driveA.Write("F.TXT", oldText);
  std::optional<BoundFile> mount;
  std::optional<User> user;
  fs::path recoveryFolder = session.driveA.Path();
  switch (c.way) {
    case Way::Replacing:
      break;
    case Way::IntoALinkedFile:
      fs::create_hard_link(file, session.driveB.Path() / "G.TXT");
      break;
    case Way::IntoAMountedFile:
      session.driveB.Write("SOURCE.TXT", oldText);
      mount.emplace(session.driveB.Path() / "SOURCE.TXT", file);
      ASSERT_TRUE(mount->Bound());
      break;
    case Way::IntoALockedFolder: {
      const passwd* nobody = ::getpwnam("nobody");
      ASSERT_NE(nobody, nullptr);
      user = User{nobody->pw_uid, nobody->pw_gid};
      fs::permissions(session.driveA.Path(), fs::perms(0755));
      fs::permissions(file, fs::perms(0666));
      fs::permissions(session.driveB.Path(), fs::perms(0777));
      recoveryFolder = session.driveB.Path();
      break;
    }
  }

  killedAt = c.moment;
  const int cut = InChild(
      [&] {
        session.files.WatchSaves(KillAtTheMoment);
        session.keys.Add({"F.TXT\r"});
        session.keys.Add(ChangeAndSave);
        session.Play();
      },
      user);
  ASSERT_TRUE(WIFSIGNALED(cut) && WTERMSIG(cut) == SIGKILL) << "never reached: " << cut;

  const std::string held = session.driveA.Read("F.TXT");
  const std::string holds = held == oldText ? "old" : held == newText ? "new" : "part";
  EXPECT_EQ(holds, c.file);
  if (holds == "part") {
    EXPECT_EQ(held.substr(0, 4), "newa") << "the text's start over the old text's tail";
    EXPECT_EQ(held.size(), newText.size());
  }
  const fs::path recovery = recoveryFolder / "F.TXT.QPNEW";
  EXPECT_EQ(fs::exists(recovery), c.recovered);
  if (c.recovered) {
    std::ifstream in(recovery, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), newText);
    EXPECT_EQ(fs::status(recovery).permissions(), fs::perms(0600));
  }
  EXPECT_EQ(LeftOversIn(recoveryFolder), c.leftOver ? 1 : 0);

  // The next start loads the file as it is, and names the recovery file on the screen that
  // stays.
  session.keys.Add({"F.TXT\r"});
  session.Play();
  const Rows notice = {Prefix + std::string(Notice), recovery.string()};
  EXPECT_EQ(session.RowsFrom(1, 2) == notice, c.recovered)
      << ::testing::PrintToString(session.RowsFrom(1, 2));

  // The next save that succeeds removes what the cut one left behind, but no recovery file.
  const int saved = InChild(
      [&] {
        session.keys.Add(ChangeAndSave);
        session.Play(Continuation::PromptEntry);
      },
      user);
  EXPECT_TRUE(WIFEXITED(saved) && WEXITSTATUS(saved) == 0) << saved;
  EXPECT_EQ(session.driveA.Read("F.TXT"), newText);
  EXPECT_EQ(LeftOversIn(recoveryFolder), 0);
  EXPECT_EQ(fs::exists(recovery), c.recovered);
}

INSTANTIATE_TEST_SUITE_P(EveryWayAndMoment, ACutShortSave, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return NameOf(info.param); });

// Every load of the file names each recovery file left for it, a merge too, until the user moves
// it away; the editor never removes one.
TEST(RecoveryFiles, AreNamedAtEveryLoadAndLeftAlone) {
  Session session;
  session.driveA.Write("F.TXT", "broken\r\n");
  session.driveA.Write("F.TXT.QPNEW", "whole\r\n");
  session.driveB.Write("F.TXT.QPNEW.1", "whole too\r\n");
  const Rows notices = {
      Prefix + std::string(Notice), (session.driveA.Path() / "F.TXT.QPNEW").string(),
      Prefix + std::string(Notice), (session.driveB.Path() / "F.TXT.QPNEW.1").string()};
  const struct {
    const char* load;
    std::initializer_list<ScriptedKeys::Typed> keys;
    Continuation from;
  } loads[] = {
      {"at the start", {"F.TXT\r"}, Continuation::StartAfresh},
      {"a merge", {"&\r", "F.TXT\r"}, Continuation::PromptEntry},
      {"after a restart", {"X\r", "Y", "Y", "f.txt\r"}, Continuation::PromptEntry},
  };
  for (const auto& [load, keys, from] : loads) {
    SCOPED_TRACE(load);
    session.keys.Add(keys);
    session.Play(from);
    EXPECT_EQ(session.RowsFrom(1, 4), notices);
    EXPECT_EQ(session.RowsFrom(5, 9), HelpBox());
  }
  EXPECT_EQ(session.driveA.Read("F.TXT.QPNEW"), "whole\r\n");
  EXPECT_EQ(session.driveB.Read("F.TXT.QPNEW.1"), "whole too\r\n");
}

}  // namespace
}  // namespace qp
