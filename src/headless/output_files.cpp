// Output files: replaced atomically when regular, written through when a FIFO or a device.
#include "headless/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "store/atomic_file.h"

namespace korvanex {
namespace {

// Checks and writes output files, reporting each problem as a line of text and success as nullopt.
// Both public functions begin with Resolve, which follows the links and sorts the target into an
// OutputTarget, and then act on that kind. CheckOutputWritable only probes, while WriteOutputFile
// either replaces the target or sends the bytes through WriteThrough. Nothing is remembered
// between the two calls, so a target that changed in between is classified afresh.
std::string Named(const std::filesystem::path& file, std::string_view problem) {
  return "cannot write '" + file.string() + "': " + std::string(problem);
}

// What stands at the end of the file's links.
enum class OutputTarget { Missing, Regular, WrittenThrough, Refused };

// Fills why only when it answers Refused. A path that doesn't exist is a normal case, not an
// error, since the file may still be created; other stat failures, such as a folder that can't be
// searched, are refused with the system's message.
OutputTarget TargetKind(const std::filesystem::path& target, std::string& why) {
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) {
    if (errno == ENOENT) return OutputTarget::Missing;
    why = std::strerror(errno);
    return OutputTarget::Refused;
  }
  if (S_ISREG(status.st_mode)) return OutputTarget::Regular;
  if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) return OutputTarget::WrittenThrough;
  why = S_ISDIR(status.st_mode) ? "it is a folder"
                                : "neither a regular file, a FIFO nor a "
                                  "character device";
  return OutputTarget::Refused;
}

// The file the output's links lead to and what stands there; the problem when it is refused.
std::optional<std::string> Resolve(const std::filesystem::path& file, std::filesystem::path& target,
                                   OutputTarget& kind) {
  // The links are followed first so that the kind describes the final target. Messages still name
  // the path the user gave, and target and kind are usable only when nullopt comes back.
  if (const auto error = FollowLinks(file, target)) return Named(file, error->Message());
  std::string why;
  kind = TargetKind(target, why);
  if (kind == OutputTarget::Refused) return Named(file, why);
  return std::nullopt;
}

std::optional<std::string> WriteThrough(const std::filesystem::path& target,
                                        std::span<const uint8_t> bytes) {
  // There is no O_CREAT, so a device or FIFO that has vanished gives an error instead of leaving a
  // regular file in its place. O_NOCTTY keeps a terminal opened here from becoming the controlling
  // terminal.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Named(target, std::strerror(errno));
  size_t written = 0;
  // One write may take only part of the bytes, so the loop goes on from the count reached so far.
  // An interrupted call wrote nothing and is simply tried again.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of 0 sets no errno, so ENOSPC is reported for it. The code is saved before close,
      // which may overwrite errno.
      const int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      return Named(target, std::strerror(error));
    }
    written += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return Named(target, std::strerror(errno));
  return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckOutputWritable(const std::filesystem::path& file) {
  // Refuses an empty path and one ending in a slash, such as "out/", which has no file name part.
  if (file.empty() || !file.has_filename()) return Named(file, "not a file name");
  std::filesystem::path target;
  OutputTarget kind{};
  if (auto problem = Resolve(file, target, kind)) return problem;
  switch (kind) {
    case OutputTarget::Refused:  // said by Resolve
    case OutputTarget::WrittenThrough:
      // Permission is asked for without opening: opening a FIFO for writing could block until a
      // reader appears.
      if (::access(target.c_str(), W_OK) != 0) return Named(file, std::strerror(errno));
      return std::nullopt;
    case OutputTarget::Regular:
      // Replacing it must be allowed too, not only making files beside it.
      if (::access(target.c_str(), W_OK) != 0) return Named(file, std::strerror(errno));
      break;
    case OutputTarget::Missing:
      break;
  }
  // The probe goes into the target's own folder, since that is where a new file has to be made.
  // For "/tmp/a.png" and process 123 it is "/tmp/.a.png.check-123".
  std::filesystem::path probe = target;
  probe.replace_filename(std::string(".")
                             .append(target.filename().string())
                             .append(".check-")
                             .append(std::to_string(::getpid())));
  // O_EXCL makes the open fail if the name already exists, so the unlink below removes only a file
  // made here. A missing parent folder also shows up at this point.
  const int descriptor =
      ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return Named(file, std::strerror(errno));
  ::close(descriptor);
  ::unlink(probe.c_str());
  return std::nullopt;
}

std::optional<std::string> WriteOutputFile(const std::filesystem::path& file,
                                           std::span<const uint8_t> bytes) {
  std::filesystem::path target;
  OutputTarget kind{};
  if (auto problem = Resolve(file, target, kind)) return problem;
  switch (kind) {
    case OutputTarget::Refused:  // said by Resolve
    case OutputTarget::WrittenThrough:
      return WriteThrough(target, bytes);
    case OutputTarget::Regular:
    case OutputTarget::Missing:
      break;
  }
  // The resolved target is passed, not the given path, so a symbolic link stays and the file
  // behind it is replaced.
  if (const auto error = WriteFileAtomically(target, bytes)) {
    return "cannot write " + error->Message();
  }
  return std::nullopt;
}

std::optional<std::string> WriteOutputFile(const std::filesystem::path& file,
                                           std::string_view bytes) {
  // Views the same memory as bytes without copying it, then takes the path above.
  return WriteOutputFile(file,
                         std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace korvanex
