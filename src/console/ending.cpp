#include "console/ending.hpp"

#include <pthread.h>

#include <csignal>

namespace qp {
namespace {

constexpr int EndingSignals[] = {SIGHUP, SIGTERM, SIGINT};

volatile std::sig_atomic_t arrived = 0;
// 1 once a signal arrived; read by the print service's library between the short waits of a
// connection attempt.
int cancel = 0;

sigset_t EndingSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int number : EndingSignals)
    sigaddset(&set, number);
  return set;
}

extern "C" void NoteEndingSignal(int number) {
  if (arrived != 0) return;
  arrived = number;
  cancel = 1;
}

}  // namespace

void CatchEndingSignals() {
  struct sigaction action {};
  action.sa_handler = NoteEndingSignal;
  action.sa_mask = EndingSignalSet();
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

EndingSignalsHeld::EndingSignalsHeld() {
  const sigset_t ending = EndingSignalSet();
  pthread_sigmask(SIG_BLOCK, &ending, &before_);
  waiting_ = before_;
  for (int number : EndingSignals)
    sigdelset(&waiting_, number);
}

// A signal that came meanwhile is handled here, before the caller looks again.
EndingSignalsHeld::~EndingSignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace qp
