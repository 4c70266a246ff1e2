// SIGHUP and SIGQUIT noted by a handler that only sets a flag; the window's event pump takes it.
#include "window/end_signals.h"

#include <csignal>
#include <initializer_list>

namespace korvanex {
namespace {

volatile std::sig_atomic_t endAsked = 0;

extern "C" void NoteEndSignal(int) {
  endAsked = 1;
}

}  // namespace

void CatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = NoteEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
}

bool TakeEndSignal() {
  if (endAsked == 0) return false;
  endAsked = 0;
  return true;
}

}  // namespace korvanex
