/*
 * Sends a finished listing to the default CUPS printer as one raw job, over a connection opened
 * for that call. SendToPrintService connects, looks up the destination, checks the state it
 * reports and only then creates the job, so a printer known to be unready gets none. Each step
 * ends in Fail when it cannot go on, and the later ones rely on Fail not returning. The connection
 * and destination free themselves on every way out.
 */
#include "console/print_service.hpp"

#include <cups/cups.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>

#include "console/failure.hpp"

namespace qp {
namespace {

// How long the service may take to accept the connection or to answer any one request.
constexpr int PatienceMilliseconds = 3000;
// httpConnect2 takes milliseconds, httpSetTimeout seconds.
constexpr double PatienceSeconds = PatienceMilliseconds / 1000.0;
constexpr const char* JobTitle = "QP index listing";
// Reasons a printer gives when it wants paper; the severity follows as a suffix.
constexpr std::array<std::string_view, 2> PaperReasons = {"media-empty", "media-needed"};
constexpr const char* ReasonsAttribute = "printer-state-reasons";
constexpr const char* StateAttribute = "printer-state";
constexpr std::string_view StoppedState = "5";
constexpr const char* AcceptingAttribute = "printer-is-accepting-jobs";
constexpr std::string_view Refusing = "false";

struct CloseConnection {
  void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, CloseConnection>;

struct FreeDestination {
  void operator()(cups_dest_t* destination) const { cupsFreeDests(1, destination); }
};
using Destination = std::unique_ptr<cups_dest_t, FreeDestination>;

Connection Connect() {
  Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                               PatienceMilliseconds, nullptr));
  if (!http) Fail(ErrorCode::DeviceTimeout);
  // Without this a silent server keeps every request waiting for a minute.
  httpSetTimeout(http.get(), PatienceSeconds, nullptr, nullptr);
  return http;
}

// A null name asks CUPS for the default printer.
Destination DefaultDestination(http_t* http) {
  Destination destination(cupsGetNamedDest(http, nullptr, nullptr));
  if (!destination) Fail(ErrorCode::DeviceTimeout);
  return destination;
}

// An attribute the printer does not report comes back empty, which matches no fault, so CheckReady
// lets it pass. The view points into the destination's options and must not outlive them.
std::string_view Attribute(const cups_dest_t& destination, const char* name) {
  const char* value = cupsGetOption(name, destination.num_options, destination.options);
  return value == nullptr ? std::string_view() : value;
}

// The reasons arrive as one comma-separated text: "toner-low,media-empty-error" is split, and the
// second part matches by its beginning, whatever its severity.
bool WantsPaper(std::string_view reasons) {
  std::istringstream list{std::string(reasons)};
  for (std::string reason; std::getline(list, reason, ',');)
    for (std::string_view paper : PaperReasons)
      if (reason.starts_with(paper)) return true;
  return false;
}

// Paper is checked first, so that a printer stopped for want of it reports OutOfPaper and not the
// general DeviceFault.
void CheckReady(const cups_dest_t& destination) {
  if (WantsPaper(Attribute(destination, ReasonsAttribute))) Fail(ErrorCode::OutOfPaper);
  if (Attribute(destination, StateAttribute) == StoppedState ||
      Attribute(destination, AcceptingAttribute) == Refusing)
    Fail(ErrorCode::DeviceFault);
}

void SendJob(http_t* http, const char* printer, std::string_view listing) {
  const int job = cupsCreateJob(http, printer, JobTitle, 0, nullptr);
  // The calls must run in this order, and the first failure skips the rest. The 1 marks this as
  // the job's last document.
  if (job == 0 ||
      cupsStartDocument(http, printer, job, JobTitle, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE ||
      cupsWriteRequestData(http, listing.data(), listing.size()) != HTTP_STATUS_CONTINUE ||
      cupsFinishDocument(http, printer) != IPP_STATUS_OK)
    Fail(ErrorCode::DeviceFault);
}

}  // namespace

void SendToPrintService(std::string_view listing) {
  const Connection http = Connect();
  const Destination destination = DefaultDestination(http.get());
  CheckReady(*destination);
  SendJob(http.get(), destination->name, listing);
}

}  // namespace qp
