#include "console/ending.hpp"

#include <csignal>

namespace qp {
namespace {

constexpr int EndingSignals[] = {SIGHUP, SIGTERM, SIGINT};

volatile std::sig_atomic_t arrived = 0;
// 1 once a signal arrived; read by the print service's library between the short waits of a
// connection attempt.
int cancel = 0;

extern "C" void NoteEndingSignal(int number) {
  if (arrived != 0) return;
  arrived = number;
  cancel = 1;
}

}  // namespace

void CatchEndingSignals() {
  struct sigaction action {};
  action.sa_handler = NoteEndingSignal;
  sigemptyset(&action.sa_mask);
  for (int number : EndingSignals)
    sigaddset(&action.sa_mask, number);
  // No SA_RESTART: a wait for a key is cut short so the program can end at once.
  action.sa_flags = 0;
  for (int number : EndingSignals)
    sigaction(number, &action, nullptr);
}

int EndingSignal() {
  return arrived;
}

void ThrowIfEnding() {
  if (arrived != 0) throw EndRequest{arrived};
}

int* EndingCancel() {
  return &cancel;
}

}  // namespace qp
