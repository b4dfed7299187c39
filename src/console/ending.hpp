// Signals that end the program from outside: SIGHUP (the terminal was closed), SIGTERM and
// SIGINT. Their handler only notes the signal; the program ends at its next wait for a key,
// where the text is whole, so that it can keep the text first.
//
//   CatchEndingSignals   installs the handler
//   EndingSignal         the signal that arrived, 0 while none has
//   EndRequest           thrown by ThrowIfEnding, at every wait for a key and between the steps
//                        of long work, once one arrived
//   EndingCancel         the same news as an int, for a library that gives up a wait on it
//   EndingSignalsHeld    holds the ending signals back from a last look at EndingSignal to the
//                        wait that follows, which lets them in (ppoll): none is missed between
#pragma once

#include <signal.h>

namespace qp {

struct EndRequest {
  int signal;  // the signal that asked the program to end
};

void CatchEndingSignals();
int EndingSignal();
void ThrowIfEnding();
int* EndingCancel();

class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  // The mask for the wait: the one before, with the ending signals let in.
  const sigset_t* WaitingMask() const { return &waiting_; }

 private:
  sigset_t before_;   // the mask as it was
  sigset_t waiting_;  // the mask during the wait
};

}  // namespace qp
