// The sound card's feeding thread at real-time priority: granted where allowed, harmless where not.
#include "window/audio/audio_thread_priority.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "fake_realtime_kit.h"

namespace korvanex {
namespace {

struct Scheduling {
  int Policy = -1;  // without the flag that a thread made real-time on request carries
  int Priority = -1;
};

Scheduling SchedulingOfThisThread() {
  int policy = -1;
  sched_param priority{};
  pthread_getschedparam(pthread_self(), &policy, &priority);
  return {policy & ~SCHED_RESET_ON_FORK, priority.sched_priority};
}

// On a thread of its own, so that the test's thread keeps its priority: the answer tells the truth.
TEST(AudioThreadPriority, TheAnswerIsThePolicyTheThreadNowHas) {
  bool raised = false;
  int policy = -1;
  std::thread([&] {
    raised = RaiseToRealTimePriority();
    policy = SchedulingOfThisThread().Policy;
  }).join();
  EXPECT_EQ(raised, policy == SCHED_RR);
  // The superuser is always granted it.
  if (::geteuid() == 0) {
    EXPECT_TRUE(raised);
  }
}

// A player without the right of his own (the tests drop to nobody when they run as the superuser,
// and allow no real-time priority by the limits either way), with the given message bus as the
// system's and the session's (none if it is empty). Runs `check` in a process of its own and
// answers its exit code.
template <typename Check>
int AsAPlayerWithoutTheRight(const std::string& busAddress, Check check) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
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
    // A bus nobody listens on, where there is to be none: the developer's own desktop stays out.
    const std::string address = busAddress.empty() ? "unix:path=/nonexistent/bus" : busAddress;
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ::_exit(check());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(AudioThreadPriority, APlayerWithoutTheRightOrARealtimeKitKeepsAnOrdinaryThread) {
  EXPECT_EQ(AsAPlayerWithoutTheRight("",
                                     [] {
                                       const bool raised = RaiseToRealTimePriority();
                                       return raised                                           ? 12
                                              : SchedulingOfThisThread().Policy == SCHED_OTHER ? 0
                                                                                               : 13;
                                     }),
            0);
}

// On a desktop the player has no right of his own, and the desktop's RealtimeKit grants it.
TEST(AudioThreadPriority, ADesktopsRealtimeKitGrantsTheLowestRealTimePriority) {
  if (::geteuid() != 0) GTEST_SKIP() << "the service changes another user's thread: superuser only";
  FakeRealtimeKit realtimeKit;
  ASSERT_EQ(realtimeKit.Error(), "");
  EXPECT_EQ(AsAPlayerWithoutTheRight(realtimeKit.Address(),
                                     [] {
                                       if (!RaiseToRealTimePriority()) return 12;
                                       if (SchedulingOfThisThread().Policy != SCHED_RR) return 13;
                                       return SchedulingOfThisThread().Priority ==
                                                      sched_get_priority_min(SCHED_RR)
                                                  ? 0
                                                  : 14;
                                     }),
            0);
  const auto requests = realtimeKit.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().Method, "MakeThreadRealtime");
  EXPECT_EQ(requests.back().Value, sched_get_priority_min(SCHED_RR));
  EXPECT_TRUE(requests.back().Granted);
}

}  // namespace
}  // namespace korvanex
