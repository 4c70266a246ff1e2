// Real-time priority for the thread that feeds the sound card, where the system grants it.
#include "window/audio_thread_priority.h"

#include <pthread.h>
#include <sched.h>

namespace korvanex {

bool RaiseToRealTimePriority() {
  // Round-robin, so that real-time threads of the same priority take turns; the kernel keeps a
  // share of every second for ordinary programs whatever real-time threads do.
  sched_param priority{};
  priority.sched_priority = sched_get_priority_min(SCHED_RR);
  return pthread_setschedparam(pthread_self(), SCHED_RR, &priority) == 0;
}

}  // namespace korvanex
