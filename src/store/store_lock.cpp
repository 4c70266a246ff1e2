// The store's lock: flock on a lock file beside it, released when the lock goes out of scope.
#include "store/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace korvanex {

std::filesystem::path StoreLock::LockFileFor(const std::filesystem::path& storeFile) {
  std::filesystem::path lockFile = storeFile;
  lockFile += ".lock";
  return lockFile;
}

StoreLock::StoreLock(const std::filesystem::path& storeFile) {
  const std::filesystem::path lockFile = LockFileFor(storeFile);
  constexpr int Flags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
  // Everybody who may share the table may lock it: the umask decides, as for the store itself.
  descriptor_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | Flags, 0666);
  // Another user's lock file can still be locked through a descriptor for reading.
  if (descriptor_ < 0) descriptor_ = ::open(lockFile.c_str(), O_RDONLY | Flags);
  if (descriptor_ < 0) return;
  while (::flock(descriptor_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(descriptor_);
    descriptor_ = -1;
    return;
  }
}

StoreLock::~StoreLock() {
  if (descriptor_ >= 0) ::close(descriptor_);  // closing releases the lock
}

}  // namespace korvanex
