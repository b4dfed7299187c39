#include "services/print_service.hpp"

#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "base/failure.hpp"
#include "console/ending.hpp"

namespace qp {
namespace {

// How long the service may take to accept the connection, or stay silent during a job.
constexpr int PatienceMilliseconds = 3000;
// How often a silent wait for the service stops to look whether the program is to end.
constexpr int LookEveryMilliseconds = 200;
constexpr int LooksBeforeGivingUp = PatienceMilliseconds / LookEveryMilliseconds;
constexpr const char* JobTitle = "QP index listing";
// Reasons a printer gives when it wants paper; the severity follows as a suffix.
constexpr std::array<std::string_view, 2> PaperReasons = {"media-empty", "media-needed"};
constexpr const char* ReasonsAttribute = "printer-state-reasons";
constexpr const char* StateAttribute = "printer-state";
constexpr std::string_view StoppedState = "5";
constexpr const char* AcceptingAttribute = "printer-is-accepting-jobs";
constexpr std::string_view Refusing = "false";
constexpr const char* CupsLibrary = "libcups.so.2";

// The functions of libcups in use. The library, and the two dozen libraries behind it, are
// loaded when the first listing is printed: linked into the program they cost every start
// several milliseconds and megabytes, most of all to those who never print.
struct Cups {
  decltype(&cupsServer) server;
  decltype(&ippPort) port;
  decltype(&cupsEncryption) encryption;
  decltype(&httpConnect2) connect;
  decltype(&httpSetTimeout) setTimeout;
  decltype(&httpClose) close;
  decltype(&cupsGetNamedDest) namedDestination;
  decltype(&cupsFreeDests) freeDestinations;
  decltype(&cupsGetOption) option;
  decltype(&cupsCreateJob) createJob;
  decltype(&cupsStartDocument) startDocument;
  decltype(&cupsWriteRequestData) writeRequestData;
  decltype(&cupsFinishDocument) finishDocument;
};

// A system without the library has no print service.
template <typename Function>
Function* Symbol(void* library, const char* name) {
  void* address = dlsym(library, name);
  if (address == nullptr) Fail(ErrorCode::DeviceTimeout);
  return reinterpret_cast<Function*>(address);
}

// Loaded once, on first use; the library stays for the rest of the run.
const Cups& LoadedCups() {
  static const Cups cups = [] {
    void* library = dlopen(CupsLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) Fail(ErrorCode::DeviceTimeout);
    return Cups{
        .server = Symbol<decltype(cupsServer)>(library, "cupsServer"),
        .port = Symbol<decltype(ippPort)>(library, "ippPort"),
        .encryption = Symbol<decltype(cupsEncryption)>(library, "cupsEncryption"),
        .connect = Symbol<decltype(httpConnect2)>(library, "httpConnect2"),
        .setTimeout = Symbol<decltype(httpSetTimeout)>(library, "httpSetTimeout"),
        .close = Symbol<decltype(httpClose)>(library, "httpClose"),
        .namedDestination = Symbol<decltype(cupsGetNamedDest)>(library, "cupsGetNamedDest"),
        .freeDestinations = Symbol<decltype(cupsFreeDests)>(library, "cupsFreeDests"),
        .option = Symbol<decltype(cupsGetOption)>(library, "cupsGetOption"),
        .createJob = Symbol<decltype(cupsCreateJob)>(library, "cupsCreateJob"),
        .startDocument = Symbol<decltype(cupsStartDocument)>(library, "cupsStartDocument"),
        .writeRequestData = Symbol<decltype(cupsWriteRequestData)>(library, "cupsWriteRequestData"),
        .finishDocument = Symbol<decltype(cupsFinishDocument)>(library, "cupsFinishDocument"),
    };
  }();
  return cups;
}

struct CloseConnection {
  void operator()(http_t* http) const { LoadedCups().close(http); }
};
using Connection = std::unique_ptr<http_t, CloseConnection>;

struct FreeDestination {
  void operator()(cups_dest_t* destination) const { LoadedCups().freeDestinations(1, destination); }
};
using Destination = std::unique_ptr<cups_dest_t, FreeDestination>;

// Called by the library whenever the service has been silent for a look's time: the wait goes
// on (1) until the patience is used up or the program is to end (0).
extern "C" int KeepWaiting(http_t*, void* looks) {
  int& count = *static_cast<int*>(looks);
  return EndingSignal() == 0 && ++count < LooksBeforeGivingUp ? 1 : 0;
}

// `looks` counts the silent waits of the connection, and outlives it.
Connection Connect(const Cups& cups, int& looks) {
  Connection http(cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC, cups.encryption(), 1,
                               PatienceMilliseconds, EndingCancel()));
  if (!http) Fail(ErrorCode::DeviceTimeout);
  // Without this a silent server keeps every request waiting for a minute.
  cups.setTimeout(http.get(), LookEveryMilliseconds / 1000.0, KeepWaiting, &looks);
  return http;
}

Destination DefaultDestination(const Cups& cups, http_t* http) {
  Destination destination(cups.namedDestination(http, nullptr, nullptr));
  if (!destination) Fail(ErrorCode::DeviceTimeout);
  return destination;
}

std::string_view Attribute(const cups_dest_t& destination, const char* name) {
  const char* value = LoadedCups().option(name, destination.num_options, destination.options);
  return value == nullptr ? std::string_view() : value;
}

// Split by hand: a string stream would bring the whole of the C++ locale machinery into the
// program, two fifths of its code, for this one list.
bool WantsPaper(std::string_view reasons) {
  for (std::size_t start = 0; start <= reasons.size();) {
    const std::size_t comma = std::min(reasons.find(',', start), reasons.size());
    const std::string_view reason = reasons.substr(start, comma - start);
    for (std::string_view paper : PaperReasons)
      if (reason.starts_with(paper)) return true;
    start = comma + 1;
  }
  return false;
}

void CheckReady(const cups_dest_t& destination) {
  if (WantsPaper(Attribute(destination, ReasonsAttribute))) Fail(ErrorCode::OutOfPaper);
  if (Attribute(destination, StateAttribute) == StoppedState ||
      Attribute(destination, AcceptingAttribute) == Refusing)
    Fail(ErrorCode::DeviceFault);
}

void SendJob(const Cups& cups, http_t* http, const char* printer, std::string_view listing) {
  const int job = cups.createJob(http, printer, JobTitle, 0, nullptr);
  if (job == 0 ||
      cups.startDocument(http, printer, job, JobTitle, CUPS_FORMAT_RAW, 1) !=
          HTTP_STATUS_CONTINUE ||
      cups.writeRequestData(http, listing.data(), listing.size()) != HTTP_STATUS_CONTINUE ||
      cups.finishDocument(http, printer) != IPP_STATUS_OK)
    Fail(ErrorCode::DeviceFault);
}

}  // namespace

void SendToPrintService(std::string_view listing) {
  try {
    const Cups& cups = LoadedCups();
    int looks = 0;
    const Connection http = Connect(cups, looks);
    const Destination destination = DefaultDestination(cups, http.get());
    CheckReady(*destination);
    SendJob(cups, http.get(), destination->name, listing);
  } catch (const Failure&) {
    // A wait given up for an ending signal is no fault of the printer's.
    ThrowIfEnding();
    throw;
  }
}

}  // namespace qp
