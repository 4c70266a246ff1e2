// Whole files: read in one piece, and replaced so that a crash at any moment leaves the old or the
// new file.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvanex {

// Why a file operation failed: the file it concerned and the system's error number (or a reason
// of our own where the system has none).
struct FileError {
  std::filesystem::path Path;
  int Number = 0;      // errno; 0 when Reason says it
  std::string Reason;  // overrides the system's text when not empty
  // What went wrong at which step, for a caller that picks another way on some failures.
  enum class Step { Resolve, CreateTemporary, Write, Sync, KeepTime, Rename, SyncFolder } At{};

  // "PATH: REASON", e.g. "/home/x/highscores.dat: Permission denied".
  std::string Message() const;
};

struct AtomicWriteOptions {
  // Set on the new file before it replaces the old one (the old file's date kept, say).
  std::optional<timespec> ModificationTime;
  // Permission bits of a file that did not exist yet (the umask applies); an existing file's bits
  // are kept.
  mode_t NewFileMode = 0644;
  // Makes the folder (and its parents) when it is missing.
  bool CreateFolders = false;
  // A symbolic link at the path is replaced by the new file itself instead of being followed, so
  // nothing outside the folder is ever written through it.
  bool ReplaceLinks = false;
};

// Writes bytes as the whole new contents of path: into a temporary file in the same folder,
// flushed to disk, renamed over the old file, the folder flushed. A symbolic link is followed and
// its target replaced, so the link stays (unless ReplaceLinks). Something at the path that is not a
// regular file (a folder, a FIFO, a device) is refused. On failure the old file is untouched and
// the temporary file gone.
std::optional<FileError> WriteFileAtomically(const std::filesystem::path& path,
                                             std::span<const uint8_t> bytes,
                                             const AtomicWriteOptions& options = {});

// A regular file's whole contents (following links, never blocking on a FIFO); an error for
// anything else, for a read that fails, and (EFBIG) for a file larger than `largest` bytes.
std::optional<FileError> ReadWholeFile(const std::filesystem::path& path,
                                       std::vector<uint8_t>& bytes, uint64_t largest = UINT64_MAX);

// The file a path names once symbolic links are followed (the path itself when it is none); the
// last link's target need not exist. ELOOP after 40 links.
std::optional<FileError> FollowLinks(const std::filesystem::path& path,
                                     std::filesystem::path& target);

// Test hook: called before each system call of WriteFileAtomically with its name ("open",
// "write", "fsync", "utimensat", "rename", "fsync folder"...). A test ends a child process there to
// see what a kill at that moment leaves behind.
extern std::function<void(const char* call)> AtomicWriteFaultHook;

}  // namespace korvanex
