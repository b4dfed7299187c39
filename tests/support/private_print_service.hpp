// A print service of a test's own: the print scheduler in the foreground, with its
// configuration, spool, logs and socket in a temporary folder, and one raw queue "capture"
// whose device is a file in that folder, made the default destination. No system service or
// system setting is touched. The scheduler needs root, since it runs its filters as user lp.
//
//   Start          starts the scheduler and sets up the queue; tells why when it cannot
//   Socket         the socket to name in CUPS_SERVER
//   Run, Output    a client tool against this service, ended when it takes too long
//   SetStateReasons  the printer's printer-state-reasons, through an IPP request
//   Captured       what the queue's device received, once no job is left unfinished
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/temporary_directory.hpp"

namespace qp::test {

class PrivatePrintService {
 public:
  static constexpr const char* Queue = "capture";
  static constexpr std::chrono::milliseconds Patience{5000};

  PrivatePrintService();
  ~PrivatePrintService();
  PrivatePrintService(const PrivatePrintService&) = delete;
  PrivatePrintService& operator=(const PrivatePrintService&) = delete;

  // An empty text when the service runs with its queue; otherwise what went wrong.
  std::string Start();
  std::string Socket() const;
  // True when the tool ran and succeeded within the patience.
  bool Run(const std::vector<std::string>& command) const;
  // What such a tool wrote, or nothing when it failed.
  std::optional<std::string> Output(const std::vector<std::string>& command) const;
  bool SetStateReasons(const std::string& reasons) const;
  // The device's bytes, or nothing when a job is still unfinished after the patience.
  std::optional<std::string> Captured() const;

 private:
  std::string In(const std::string& name) const;
  void WriteConfiguration() const;

  TemporaryDirectory folder_;
  pid_t scheduler_ = 0;  // the running scheduler; 0 when none
};

}  // namespace qp::test
