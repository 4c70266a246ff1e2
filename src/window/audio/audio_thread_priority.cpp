// Real-time priority for the thread that feeds the sound card, where the system grants it.
#include "window/audio/audio_thread_priority.h"

#include <SDL.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace korvanex {
namespace {

bool RunsAtLowestRealTimePriority() {
  int policy = 0;
  sched_param priority{};
  if (pthread_getschedparam(pthread_self(), &policy, &priority) != 0) return false;
  // A thread made real-time on request also drops the priority in the programs it starts.
  return (policy & ~SCHED_RESET_ON_FORK) == SCHED_RR &&
         priority.sched_priority == sched_get_priority_min(SCHED_RR);
}

}  // namespace

bool RaiseToRealTimePriority() {
  // Round-robin, so that real-time threads of the same priority take turns; the kernel keeps a
  // share of every second for ordinary programs whatever real-time threads do.
  sched_param priority{};
  priority.sched_priority = sched_get_priority_min(SCHED_RR);
  if (pthread_setschedparam(pthread_self(), SCHED_RR, &priority) == 0) return true;
  // A desktop's player has no such right, but the desktop's RealtimeKit grants it on request over
  // D-Bus. SDL asks it, having first set the limit of processor time without a pause that it
  // demands (the thread waits for the card after every buffer, far within it). SDL's lowest
  // priority is the lowest real-time one.
  SDL_LinuxSetThreadPriorityAndPolicy(gettid(), SDL_THREAD_PRIORITY_LOW, SCHED_RR);
  return RunsAtLowestRealTimePriority();
}

}  // namespace korvanex
