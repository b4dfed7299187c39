// The system's print service as the editor's printer.
//
//   SendToPrintService  sends a listing as one raw job to the user's default destination
//
// The connection is the program's own, to the server the user's settings name, so that the
// usual client settings apply and no answer is waited for longer than a few seconds. The
// service's library is loaded with the first listing; a system without it has no service.
// Failures throw the printer codes of failure.hpp: 24 when there is no service, no default
// destination or no answer in time; 27 when the printer wants paper; 25 when it is stopped,
// refuses jobs or the job fails.
#pragma once

#include <string_view>

namespace qp {

void SendToPrintService(std::string_view listing);

}  // namespace qp
