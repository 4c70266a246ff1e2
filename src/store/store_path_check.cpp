// Checking a store file's path at start, so that a path that can never work is named before a
// game is played rather than after it.
#include "store/store_path_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvanex {
namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

// Why no file can be made at `path` (its folder missing or closed), or nothing.
std::optional<std::string> CreationProblem(const std::filesystem::path& path) {
  const std::filesystem::path absolute = std::filesystem::absolute(path).lexically_normal();
  const std::filesystem::path folder = absolute.parent_path();
  // The nearest folder that is there: every folder below it is made at the first write.
  std::filesystem::path existing = folder;
  std::error_code error;
  while (!std::filesystem::exists(existing, error) && existing.has_relative_path()) {
    existing = existing.parent_path();
  }
  if (!std::filesystem::is_directory(existing, error)) {
    return "its folder " + folder.string() + " cannot be created: " + existing.string() +
           " is not a folder";
  }
  if (faccessat(AT_FDCWD, existing.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    const std::string what = existing == folder ? "it cannot be created in " + folder.string()
                                                : "its folder " + folder.string() +
                                                      " cannot be created in " + existing.string();
    return what + ": " + Reason(errno);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> StorePathProblem(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (status.type() == std::filesystem::file_type::not_found) return CreationProblem(path);
  if (error) return Reason(error.value());
  if (status.type() == std::filesystem::file_type::directory) return "is a folder, not a file";
  // Opened as the game will read it; a FIFO must not hold the start up.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return "cannot be read: " + Reason(errno);
  close(descriptor);
  return std::nullopt;
}

}  // namespace korvanex
