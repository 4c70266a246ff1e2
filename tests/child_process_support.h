// Helpers for tests that run a piece of code in a child process: as an unprivileged user, or
// killed part-way.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

namespace korvanex::testing {

// The user and group an unprivileged child runs as when the tests run as the superuser.
inline constexpr uid_t NobodyUser = 65534;
inline constexpr gid_t NobodyGroup = 65534;

// How a child ended: its exit status, or the signal that ended it.
struct ChildEnd {
  bool Exited = false;
  int Status = -1;  // the exit status when Exited, else the signal number
};

// Runs body in a child process and waits for it; the child exits with body's result. Output
// stays buffered nowhere: the child leaves with _exit.
inline ChildEnd RunInChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  ChildEnd end;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return end;
  if (WIFEXITED(status)) {
    end.Exited = true;
    end.Status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    end.Status = WTERMSIG(status);
  }
  return end;
}

// Runs body as a user without privileges: as it is when the tests are not run by the superuser,
// else in a child that has given up the superuser's rights for user and group nobody first, so
// permissions bind it. Returns body's result (-1 when the rights could not be dropped).
inline int RunUnprivileged(const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  const ChildEnd end = RunInChild([&body] {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(NobodyGroup, NobodyGroup, NobodyGroup) != 0 ||
        ::setresuid(NobodyUser, NobodyUser, NobodyUser) != 0) {
      return 255;
    }
    return body();
  });
  return end.Exited && end.Status != 255 ? end.Status : -1;
}

// The user id an unprivileged run has.
inline uid_t UnprivilegedUser() {
  return ::geteuid() == 0 ? NobodyUser : ::geteuid();
}

// Lets every user into a folder (the scratch folders are the owner's only).
inline void OpenToEveryone(const std::filesystem::path& folder) {
  ::chmod(folder.c_str(), 0777);
}

}  // namespace korvanex::testing
