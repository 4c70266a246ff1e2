// Whole-file replacement: temporary file beside the target, fsync, rename, fsync of the folder.
#include "store/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>

namespace korvanex {

std::function<void(const char* call)> AtomicWriteFaultHook;

namespace {

constexpr int MostLinksFollowed = 40;  // as the kernel's own limit for a path

void BeforeCall(const char* call) {
  if (AtomicWriteFaultHook) AtomicWriteFaultHook(call);
}

FileError Failed(const std::filesystem::path& path, FileError::Step step, int number) {
  return FileError{path, number, {}, step};
}

// Closes a descriptor when it goes out of scope; the temporary file is removed unless kept.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (Descriptor >= 0) ::close(Descriptor);
    if (!Path.empty()) ::unlink(Path.c_str());
  }
  // Closes and reports the close's error (a delayed write error shows here on some systems).
  int Close() {
    const int result = ::close(Descriptor);
    Descriptor = -1;
    return result;
  }
  void Keep() { Path.clear(); }

  int Descriptor = -1;
  std::filesystem::path Path;
};

// Makes a new file beside target that nobody else has; its name starts with a dot so a listing
// does not show it.
std::optional<FileError> CreateTemporaryBeside(const std::filesystem::path& target, mode_t mode,
                                               TemporaryFile& temporary) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = target;
    candidate.replace_filename(std::string(".")
                                   .append(target.filename().string())
                                   .append(".")
                                   .append(std::to_string(::getpid()))
                                   .append(".")
                                   .append(std::to_string(counter++))
                                   .append(".tmp"));
    BeforeCall("open");
    const int fd = ::open(candidate.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, mode);
    if (fd >= 0) {
      temporary.Descriptor = fd;
      temporary.Path = candidate;
      return std::nullopt;
    }
    if (errno != EEXIST) return Failed(target, FileError::Step::CreateTemporary, errno);
  }
  return Failed(target, FileError::Step::CreateTemporary, EEXIST);
}

std::optional<FileError> WriteAll(int fd, std::span<const uint8_t> bytes,
                                  const std::filesystem::path& target) {
  size_t written = 0;
  while (written < bytes.size()) {
    BeforeCall("write");
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(target, FileError::Step::Write, errno);
    if (n == 0) return Failed(target, FileError::Step::Write, ENOSPC);
    written += static_cast<size_t>(n);
  }
  return std::nullopt;
}

// Flushes the folder, so the rename itself survives a power cut.
std::optional<FileError> SyncFolder(const std::filesystem::path& folder) {
  BeforeCall("open folder");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Failed(folder, FileError::Step::SyncFolder, errno);
  BeforeCall("fsync folder");
  const int result = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  // Some file systems cannot flush a folder; the rename is then as durable as they make it.
  if (result != 0 && error != EINVAL && error != ENOTSUP) {
    return Failed(folder, FileError::Step::SyncFolder, error);
  }
  return std::nullopt;
}

}  // namespace

std::string FileError::Message() const {
  const std::string reason =
      !Reason.empty() ? Reason : std::system_category().message(Number != 0 ? Number : EIO);
  return Path.string() + ": " + reason;
}

std::optional<FileError> FollowLinks(const std::filesystem::path& path,
                                     std::filesystem::path& target) {
  target = path;
  for (int links = 0; links <= MostLinksFollowed; ++links) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0) {
      if (errno == ENOENT) return std::nullopt;  // a file still to be made
      return Failed(target, FileError::Step::Resolve, errno);
    }
    if (!S_ISLNK(status.st_mode)) return std::nullopt;
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error) return Failed(target, FileError::Step::Resolve, error.value());
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return Failed(path, FileError::Step::Resolve, ELOOP);
}

std::optional<FileError> ReadWholeFile(const std::filesystem::path& path,
                                       std::vector<uint8_t>& bytes, uint64_t largest) {
  bytes.clear();
  const auto failed = [&path](int number, std::string reason = {}) {
    return FileError{path, number, std::move(reason), FileError::Step::Resolve};
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return failed(errno);
  struct stat status {};
  std::optional<FileError> error;
  if (::fstat(fd, &status) != 0) {
    error = failed(errno);
  } else if (!S_ISREG(status.st_mode)) {
    error = failed(0, S_ISDIR(status.st_mode) ? "it is a folder" : "not a regular file");
  } else if (static_cast<uint64_t>(status.st_size) > largest) {
    error = failed(EFBIG);
  }
  uint8_t buffer[65536];
  while (!error) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = failed(errno);
    if (n <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (bytes.size() > largest) error = failed(EFBIG);  // it grew while it was read
  }
  ::close(fd);
  if (error) bytes.clear();
  return error;
}

std::optional<FileError> WriteFileAtomically(const std::filesystem::path& path,
                                             std::span<const uint8_t> bytes,
                                             const AtomicWriteOptions& options) {
  std::filesystem::path target = path;
  if (!options.ReplaceLinks) {
    if (auto error = FollowLinks(path, target)) return error;
  }
  if (!target.has_filename()) {
    return FileError{path, 0, "not a file name", FileError::Step::Resolve};
  }
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  if (options.CreateFolders) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Failed(folder, FileError::Step::CreateTemporary, error.value());
  }

  struct stat old {};
  const bool present =
      (options.ReplaceLinks ? ::lstat(target.c_str(), &old) : ::stat(target.c_str(), &old)) == 0;
  if (!present && errno != ENOENT) return Failed(target, FileError::Step::Resolve, errno);
  // A link that is replaced goes as it is: the new file owes nothing to what it pointed at.
  const bool exists = present && !S_ISLNK(old.st_mode);
  if (exists && !S_ISREG(old.st_mode)) {
    return FileError{target, 0, S_ISDIR(old.st_mode) ? "is a folder" : "not a regular file",
                     FileError::Step::Resolve};
  }

  TemporaryFile temporary;
  if (auto error = CreateTemporaryBeside(
          target, exists ? (old.st_mode & 07777) : options.NewFileMode, temporary)) {
    return error;
  }
  if (exists) {
    // The replacement keeps the old file's permission bits (not narrowed by the umask) and, where
    // we may, its owner and group.
    BeforeCall("fchmod");
    ::fchmod(temporary.Descriptor, old.st_mode & 07777);
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      BeforeCall("fchown");
      // Where the owner may not be kept, the group alone may be.
      if (::fchown(temporary.Descriptor, old.st_uid, old.st_gid) != 0 &&
          ::fchown(temporary.Descriptor, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither may be kept: the file becomes the writer's own, as any new file would.
      }
    }
  }
  if (auto error = WriteAll(temporary.Descriptor, bytes, target)) return error;
  BeforeCall("fsync");
  if (::fsync(temporary.Descriptor) != 0) return Failed(target, FileError::Step::Sync, errno);
  if (options.ModificationTime) {
    const timespec stamps[2] = {{0, UTIME_OMIT}, *options.ModificationTime};
    BeforeCall("utimensat");
    if (::futimens(temporary.Descriptor, stamps) != 0) {
      return Failed(target, FileError::Step::KeepTime, errno);
    }
  }
  BeforeCall("close");
  if (temporary.Close() != 0) return Failed(target, FileError::Step::Write, errno);
  BeforeCall("rename");
  if (::rename(temporary.Path.c_str(), target.c_str()) != 0) {
    return Failed(target, FileError::Step::Rename, errno);
  }
  temporary.Keep();
  return SyncFolder(folder);
}

}  // namespace korvanex
