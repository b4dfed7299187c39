/*
 * Runs a CUPS scheduler as a child process on files in a temporary folder and drives it with the
 * usual command line tools. The constructor writes the configuration, Start spawns the scheduler
 * and creates the queue, and the destructor stops it. Client tools go through Output, which points
 * them at the private socket and gathers what they write in one log file. Waiting is done by
 * polling against a deadline, so a hung tool or job ends in an empty result rather than a stuck
 * test.
 */
#include "support/private_print_service.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace qp::test {
namespace {

// The pause between two looks at a child or at the job list, and also the short patience given
// where a single pause is enough.
constexpr std::chrono::milliseconds PollEvery{10};

// Only the minimal driver description gives a file device the job's bytes: a raw queue
// without one reports its jobs done and writes nothing.
constexpr const char* CaptureDriver = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "CAPTURE.PPD"
*Manufacturer: "QP"
*Product: "(Capture)"
*ModelName: "Capture"
*ShortNickName: "Capture"
*NickName: "Capture"
*PSVersion: "(3010.000) 0"
*cupsFilter: "application/vnd.cups-raw 0 gziptoany"
)ppd";

// The pointers lead into the caller's strings, which must stay alive and unchanged while the
// result is used. The closing null is what ends an argument or environment list for posix_spawnp.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts a program found on the path, with its output in the file `log`, made anew; 0 when
// it cannot start.
pid_t Spawn(std::vector<std::string> command, std::vector<std::string> environment,
            const std::string& log) {
  // The vectors were taken by value, so these pointers lead into copies of Spawn's own. The child
  // sees just the variables listed in `environment`; nothing is inherited from the test.
  std::vector<char*> argv = Pointers(command);
  std::vector<char*> envp = Pointers(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard error joins standard output, so the log also holds a tool's error messages. This must
  // come after descriptor 1 has been opened on the log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns an error number instead of setting errno, and `child` means something
  // only when that number is 0.
  return failed == 0 ? child : 0;
}

// The child's exit status once it has ended, or nothing while it runs after the patience.
std::optional<int> AwaitExit(pid_t child, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    // A normal exit gives its own status, and a death by signal gives 128 plus the signal, so
    // SIGKILL, 9, becomes 137. A status returned here means the child has been reaped, and its pid
    // must not be used again.
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Checked after waitpid, so even a patience of zero looks at the child once.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(PollEvery);
  }
}

// Asks first and kills only when the patience runs out. Either way the child is reaped before the
// return, so no zombie is left.
void Stop(pid_t child, std::chrono::milliseconds patience) {
  kill(child, SIGTERM);
  if (AwaitExit(child, patience)) return;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// A file that is missing or cannot be opened reads as an empty text.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A socket path as the host part of an IPP address.
std::string Escaped(const std::string& text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string escaped;
  // Unsigned, because std::isalnum is undefined for negative values and the shift below must give
  // an index from 0 to 15. A slash, 0x2F, splits into 2 and 15 and comes out as %2F.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += Hex[c >> 4];
      escaped += Hex[c & 15];
    }
  }
  return escaped;
}

}  // namespace

PrivatePrintService::PrivatePrintService() {
  // The filters run as lp and must reach the spool inside.
  std::filesystem::permissions(
      folder_.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                          std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                          std::filesystem::perms::others_exec);
  WriteConfiguration();
}

// folder_ is destroyed only after this body, so the scheduler has ended before its spool and
// socket folder goes.
PrivatePrintService::~PrivatePrintService() {
  if (scheduler_ != 0) Stop(scheduler_, Patience);
}

std::string PrivatePrintService::In(const std::string& name) const {
  return (folder_.Path() / name).string();
}

std::string PrivatePrintService::Socket() const {
  return In("cups.sock");
}

void PrivatePrintService::WriteConfiguration() const {
  for (const char* folder : {"cache", "state", "spool", "tmp"})
    std::filesystem::create_directory(In(folder));
  // Anyone who reaches the private socket may do anything: there is no one else.
  std::ofstream(In("cupsd.conf")) << "Listen " << Socket() << "\n"
                                  << "Browsing No\n"
                                     "LogLevel warn\n"
                                     "DefaultPolicy open\n"
                                     "<Policy open>\n"
                                     "  <Limit All>\n"
                                     "    Order deny,allow\n"
                                     "  </Limit>\n"
                                     "</Policy>\n"
                                     "<Location />\n"
                                     "  Order allow,deny\n"
                                     "  Allow all\n"
                                     "</Location>\n";
  // FileDevice lets the queue print to the file: address that Start gives it, which CUPS refuses
  // by default.
  std::ofstream(In("cups-files.conf")) << "ServerRoot " << In("") << "\n"
                                       << "CacheDir " << In("cache") << "\n"
                                       << "StateDir " << In("state") << "\n"
                                       << "RequestRoot " << In("spool") << "\n"
                                       << "TempDir " << In("tmp") << "\n"
                                       << "AccessLog " << In("access_log") << "\n"
                                       << "ErrorLog " << In("error_log") << "\n"
                                       << "PageLog " << In("page_log") << "\n"
                                       << "FileDevice Yes\n"
                                          "User lp\n"
                                          "Group lp\n";
  std::ofstream(In("capture.ppd")) << CaptureDriver;
}

std::string PrivatePrintService::Start() {
  // With -f cupsd stays in the foreground, so this pid is the scheduler itself and can be waited
  // for and signalled.
  scheduler_ = Spawn({"cupsd", "-f", "-c", In("cupsd.conf"), "-s", In("cups-files.conf")}, {},
                     In("cupsd.log"));
  if (scheduler_ == 0) return "the print scheduler cannot be started";
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  // The socket's appearance is the sign that the scheduler listens. AwaitExit supplies the pause
  // in each round and notices an early death at the same time.
  while (!std::filesystem::exists(Socket())) {
    if (AwaitExit(scheduler_, PollEvery)) {
      // The child has been reaped, so the pid is forgotten; otherwise the destructor would signal
      // a process that is no longer ours.
      scheduler_ = 0;
      return "the print scheduler ended at once: " + Read(In("cupsd.log")) + Read(In("error_log"));
    }
    if (std::chrono::steady_clock::now() >= deadline) return "the print scheduler is silent";
  }
  // The queue must exist before it can become the default. Each tool starts client.log anew and
  // the first failure skips the second call, so the log read below belongs to the tool that
  // failed.
  if (!Run({"lpadmin", "-p", Queue, "-E", "-v", "file://" + In("out.prn"), "-P",
            In("capture.ppd")}) ||
      !Run({"lpadmin", "-d", Queue}))
    return "the queue cannot be set up: " + Read(In("client.log"));
  return "";
}

std::optional<std::string> PrivatePrintService::Output(
    const std::vector<std::string>& command) const {
  const char* path = std::getenv("PATH");
  const pid_t child =
      Spawn(command, {"CUPS_SERVER=" + Socket(), "PATH=" + std::string(path ? path : "")},
            In("client.log"));
  if (child == 0) return std::nullopt;
  const std::optional<int> status = AwaitExit(child, Patience);
  if (!status) Stop(child, PollEvery);
  // An empty status also differs from 0, so a tool that ran out of time and one that failed both
  // give nothing.
  if (status != 0) return std::nullopt;
  return Read(In("client.log"));
}

// A tool that succeeds without writing anything counts as success: an empty text is still a value.
bool PrivatePrintService::Run(const std::vector<std::string>& command) const {
  return Output(command).has_value();
}

// The reasons go into the request as they are given, and ipptool replaces $uri with the address on
// its command line. The STATUS line makes the tool fail unless the scheduler answers
// successful-ok.
bool PrivatePrintService::SetStateReasons(const std::string& reasons) const {
  std::ofstream(In("reasons.test")) << "{\n"
                                       "  OPERATION CUPS-Add-Modify-Printer\n"
                                       "  GROUP operation-attributes-tag\n"
                                       "  ATTR charset attributes-charset utf-8\n"
                                       "  ATTR naturalLanguage attributes-natural-language en\n"
                                       "  ATTR uri printer-uri $uri\n"
                                       "  GROUP printer-attributes-tag\n"
                                       "  ATTR keyword printer-state-reasons "
                                    << reasons
                                    << "\n"
                                       "  STATUS successful-ok\n"
                                       "}\n";
  // The socket path is escaped because its slashes would otherwise end the host part of the
  // address.
  return Run(
      {"ipptool", "-q", "ipp://" + Escaped(Socket()) + "/printers/" + Queue, In("reasons.test")});
}

std::optional<std::string> PrivatePrintService::Captured() const {
  // Only a successful lpstat with no output ends the loop; a failed one gives nothing, which also
  // differs from an empty text, and is tried again. The deadline is looked at between calls, so a
  // slow lpstat can stretch the wait beyond Patience.
  const auto deadline = std::chrono::steady_clock::now() + Patience;
  // lpstat lists the jobs not yet completed; none left means the device has it all.
  while (Output({"lpstat", "-o"}) != "") {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(PollEvery);
  }
  return Read(In("out.prn"));
}

}  // namespace qp::test
