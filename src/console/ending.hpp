// Signals that end the program from outside: SIGHUP (the terminal was closed), SIGTERM and
// SIGINT. Their handler only notes the signal; the program ends at its next wait for a key,
// where the text is whole, so that it can keep the text first.
//
//   CatchEndingSignals   installs the handler
//   EndingSignal         the signal that arrived, 0 while none has
//   EndRequest           thrown by ThrowIfEnding, at every wait for a key and between the steps
//                        of long work, once one arrived
//   EndingCancel         the same news as an int, for a library that gives up a wait on it
#pragma once

namespace qp {

struct EndRequest {
  int signal;  // the signal that asked the program to end
};

void CatchEndingSignals();
int EndingSignal();
void ThrowIfEnding();
int* EndingCancel();

}  // namespace qp
