// An advisory lock that two copies of the game take on a file beside the store while they read,
// merge and write it.
#pragma once

#include <filesystem>

namespace korvanex {

class StoreLock {
 public:
  // Waits until the lock on the lock file beside the store file is held. Where no lock file can
  // be made or opened (a folder that may not be written, say) nothing is held: no copy can then
  // replace the store through that folder either.
  explicit StoreLock(const std::filesystem::path& storeFile);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  bool Held() const { return descriptor_ >= 0; }

  // "highscores.dat" is locked through "highscores.dat.lock" in the same folder.
  static std::filesystem::path LockFileFor(const std::filesystem::path& storeFile);

 private:
  int descriptor_ = -1;
};

}  // namespace korvanex
