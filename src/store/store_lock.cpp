// The store's lock: flock on the store's folder and on a lock file beside the store, released when
// the lock goes out of scope.
#include "store/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace korvanex {
namespace {

// How often, and how far apart, a lock file that cannot be used is tried again.
constexpr int LockFileTries = 3;
constexpr long LockFileRetryNanos = 20'000'000;

// Waits for the exclusive lock on an open descriptor; closes it and answers -1 when that fails.
int LockedOrClosed(int descriptor) {
  while (::flock(descriptor, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return -1;
  }
  return descriptor;
}

// The lock file, opened without following a link and only when it is a plain file.
int OpenLockFile(const std::filesystem::path& lockFile) {
  constexpr int Flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
  // Everybody who may share the table may lock it: the umask decides, as for the store itself.
  int descriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | Flags, 0666);
  // Another user's lock file can still be locked through a descriptor for reading.
  if (descriptor < 0 && errno != ELOOP) descriptor = ::open(lockFile.c_str(), O_RDONLY | Flags);
  if (descriptor < 0) return -1;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    errno = EINVAL;
    return -1;
  }
  return descriptor;
}

}  // namespace

std::filesystem::path StoreLock::LockFileFor(const std::filesystem::path& storeFile) {
  std::filesystem::path lockFile = storeFile;
  lockFile += ".lock";
  return lockFile;
}

StoreLock::StoreLock(const std::filesystem::path& storeFile) {
  const std::filesystem::path lockFile = LockFileFor(storeFile);
  // The lock file first, then the folder: every copy takes them in this order.
  for (int attempt = 0; attempt < LockFileTries && file_ < 0; ++attempt) {
    if (attempt > 0) {
      const timespec pause{0, LockFileRetryNanos};
      ::nanosleep(&pause, nullptr);
    }
    const int descriptor = OpenLockFile(lockFile);
    if (descriptor >= 0) file_ = LockedOrClosed(descriptor);
  }
  const int fileError = errno;
  const std::filesystem::path folder =
      storeFile.has_parent_path() ? storeFile.parent_path() : std::filesystem::path(".");
  const int descriptor =
      ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor >= 0) folder_ = LockedOrClosed(descriptor);
  if (!Held()) {
    problem_ = lockFile.string() + ": cannot be locked (" + std::strerror(fileError) + "), nor " +
               folder.string() + " (" + std::strerror(errno) + ")";
  }
}

StoreLock::~StoreLock() {
  // Closing releases the locks.
  if (folder_ >= 0) ::close(folder_);
  if (file_ >= 0) ::close(file_);
}

}  // namespace korvanex
