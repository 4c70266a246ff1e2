// An advisory lock that two copies of the game take on a file beside the store while they read,
// merge and write it.
#pragma once

#include <filesystem>
#include <string>

namespace korvanex {

class StoreLock {
 public:
  // Waits until the store is locked: through the store's folder, which every copy can lock that
  // may read it, and through the lock file beside the store file, which older copies lock alone.
  // A lock file that is no plain file of its own (a link, a folder, a FIFO) is tried again for a
  // moment, then left to the folder's lock. Held() is false only when neither lock can be had:
  // the store must then not be written behind the other copies' backs.
  explicit StoreLock(const std::filesystem::path& storeFile);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  bool Held() const { return folder_ >= 0 || file_ >= 0; }
  // Why no lock is held (empty when one is).
  const std::string& Problem() const { return problem_; }

  // "highscores.dat" is locked through "highscores.dat.lock" in the same folder.
  static std::filesystem::path LockFileFor(const std::filesystem::path& storeFile);

 private:
  int folder_ = -1;
  int file_ = -1;
  std::string problem_;
};

}  // namespace korvanex
