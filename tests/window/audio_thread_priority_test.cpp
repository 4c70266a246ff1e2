// The sound card's feeding thread at real-time priority: granted where allowed, harmless where not.
#include "window/audio_thread_priority.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace korvanex {
namespace {

int PolicyOfThisThread() {
  int policy = -1;
  sched_param priority{};
  pthread_getschedparam(pthread_self(), &policy, &priority);
  return policy;
}

// On a thread of its own, so that the test's thread keeps its priority: the answer tells the truth.
TEST(AudioThreadPriority, TheAnswerIsThePolicyTheThreadNowHas) {
  bool raised = false;
  int policy = -1;
  std::thread([&] {
    raised = RaiseToRealTimePriority();
    policy = PolicyOfThisThread();
  }).join();
  EXPECT_EQ(raised, policy == SCHED_RR);
  // The superuser is always granted it.
  if (::geteuid() == 0) {
    EXPECT_TRUE(raised);
  }
}

// A player without the right (the tests drop to nobody when they run as the superuser, and allow
// no real-time priority by the limits either way) keeps an ordinary thread, and nothing fails.
TEST(AudioThreadPriority, APlayerWithoutTheRightKeepsAnOrdinaryThread) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_RTPRIO, &none) != 0) ::_exit(10);
    if (::geteuid() == 0) {
      constexpr gid_t nogroup = 65534;
      constexpr uid_t nobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setresgid(nogroup, nogroup, nogroup) != 0 ||
          ::setresuid(nobody, nobody, nobody) != 0) {
        ::_exit(11);
      }
    }
    const bool raised = RaiseToRealTimePriority();
    ::_exit(raised ? 12 : PolicyOfThisThread() == SCHED_OTHER ? 0 : 13);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace korvanex
