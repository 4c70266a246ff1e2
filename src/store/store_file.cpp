// Reading the store file, and replacing its contents atomically (or patching it in place).
#include "store/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "store/checksum.h"
#include "store/file_patch.h"

namespace korvanex {
namespace {

constexpr std::array<uint8_t, StoreFileHeadSize> MakeHead() {
  constexpr char text[] = "Korvanex high scores and settings, format 1\r\n\x1A";
  std::array<uint8_t, StoreFileHeadSize> head{};
  for (size_t i = 0; i + 1 < sizeof(text) && i < head.size(); ++i) {
    head[i] = static_cast<uint8_t>(text[i]);
  }
  return head;
}

constexpr std::array<uint8_t, StoreFileHeadSize> Head = MakeHead();

// Candidates for the block: the marker the search from the end found, then every marker in the
// 349 bytes before it (a block starting there holds the found marker). The first candidate whose
// block passes its check is the block; when none does, the one found.
void PreferTheSealedBlock(FilePatch& patch, StoreFileView& view) {
  if (view.Block &&
      StoredBlockChecksumMatches(view.Length, view.Head, StoredBlock::FromBytes(*view.Block))) {
    return;
  }
  const int64_t found = *view.MarkerPosition;
  const int64_t start = std::max<int64_t>(0, found - (StoredBlockSize - 1));
  std::vector<uint8_t> window(static_cast<size_t>(found - start) + StoredBlockSize);
  const uint32_t got = patch.ReadAt(start, window.data(), static_cast<uint32_t>(window.size()));
  if (patch.TakeError() != 0) return;
  window.resize(got);
  for (size_t at = 0; at + StoredBlockSize <= window.size(); ++at) {
    if (!std::equal(StoredBlockMarker.begin(), StoredBlockMarker.end(), window.begin() + at)) {
      continue;
    }
    std::array<uint8_t, StoredBlockSize> block{};
    std::copy_n(window.begin() + at, StoredBlockSize, block.begin());
    if (StoredBlockChecksumMatches(view.Length, view.Head, StoredBlock::FromBytes(block))) {
      view.MarkerPosition = start + static_cast<int64_t>(at);
      view.Block = block;
      return;
    }
  }
}

// Writes the bytes over the file's contents in place, for a folder we may not replace files in:
// a kill in the middle can leave a torn block, which the rename otherwise rules out.
StoreWriteResult PatchInPlace(const std::filesystem::path& target,
                              const std::vector<uint8_t>& bytes, std::optional<timespec> keptTime,
                              std::optional<int64_t> blockOffset) {
  StoreWriteResult result;
  const auto failed = [&](int error) {
    result.Failure = FileError{target, error, {}, FileError::Step::Write};
    return result;
  };
  const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return failed(errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int error = S_ISREG(status.st_mode) ? errno : EINVAL;
    ::close(fd);
    return failed(error);
  }
  const bool sameLength = static_cast<uint64_t>(status.st_size) == bytes.size();
  const size_t from = sameLength && blockOffset ? static_cast<size_t>(*blockOffset) : 0;
  const size_t to = sameLength && blockOffset ? from + StoredBlockSize : bytes.size();
  for (size_t at = from; at < to;) {
    const ssize_t n = ::pwrite(fd, bytes.data() + at, to - at, static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      return failed(error);
    }
    at += static_cast<size_t>(n);
  }
  if ((!sameLength && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) || ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return failed(error);
  }
  if (keptTime) {
    const timespec stamps[2] = {{0, UTIME_OMIT}, *keptTime};
    // Only the owner may set a date: another user's shared table gets today's, nothing is lost.
    if (::futimens(fd, stamps) != 0) {
      result.Warnings.push_back(target.string() + ": date not kept: " + std::strerror(errno));
    }
  }
  if (::close(fd) != 0) return failed(errno);
  return result;
}

}  // namespace

const std::array<uint8_t, StoreFileHeadSize>& StoreFileHead() {
  return Head;
}

std::array<uint8_t, StoreFileSize> StoreFileBytes(const StoredBlock& block) {
  std::array<uint8_t, StoreFileSize> bytes{};
  std::memcpy(bytes.data(), Head.data(), Head.size());
  const auto blockBytes = block.ToBytes();
  std::memcpy(bytes.data() + StoreFileHeadSize, blockBytes.data(), blockBytes.size());
  return bytes;
}

StoreFileView ReadStoreFile(const std::filesystem::path& path) {
  StoreFileView view;
  std::error_code error;
  // A link that leads nowhere counts as something at the path (a first start makes no file there).
  view.Exists = std::filesystem::exists(std::filesystem::symlink_status(path, error));
  if (!view.Exists) return view;
  auto patch = FilePatch::OpenForReading(path.string());
  if (!patch) {
    view.ReadError = FilePatchStatus == FilePatchNoMemory ? ENOMEM : FilePatchStatus;
    return view;
  }
  const int64_t length = patch->Length();
  if (length < 0) {
    view.ReadError = patch->TakeError() - FilePatchIoErrorOffset;
    return view;
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) view.ModificationTime = status.st_mtim;
  view.Length = static_cast<uint64_t>(length);
  view.Head.resize(StoreFileHeadSize);
  const uint32_t headRead = patch->ReadAt(0, view.Head.data(), StoreFileHeadSize);
  if (const uint16_t readError = patch->TakeError(); readError != 0) {
    view.ReadError = readError - FilePatchIoErrorOffset;
    return view;
  }
  view.Head.resize(headRead);
  if (patch->FindLast(StoredBlockMarker.data(), StoredBlockMarker.size(), 0)) {
    view.MarkerPosition = patch->FoundPosition();
    std::array<uint8_t, StoredBlockSize> block{};
    if (patch->ReadAt(*view.MarkerPosition, block.data(), StoredBlockSize) == StoredBlockSize) {
      view.Block = block;
    }
    PreferTheSealedBlock(*patch, view);
  }
  if (const uint16_t readError = patch->TakeError(); readError != 0) {
    view.ReadError = readError - FilePatchIoErrorOffset;
    return view;
  }
  view.Readable = true;
  return view;
}

bool WriteWholeStoreFile(const std::filesystem::path& path, const StoredBlock& block) {
  const auto bytes = StoreFileBytes(block);
  AtomicWriteOptions options;
  options.CreateFolders = true;
  const auto error = WriteFileAtomically(path, bytes, options);
  return !error || error->At == FileError::Step::SyncFolder;
}

StoreWriteResult WriteStoreContents(const std::filesystem::path& target,
                                    const std::vector<uint8_t>& bytes,
                                    std::optional<timespec> keptTime,
                                    std::optional<int64_t> blockOffset) {
  StoreWriteResult result;
  // A store file its owner made read-only stays as it is, though the folder would let us replace
  // it: that is what "Schreibschutz" means to a player.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
    result.Failure = FileError{target, errno, {}, FileError::Step::Resolve};
    return result;
  }
  AtomicWriteOptions options;
  options.ModificationTime = keptTime;
  options.CreateFolders = true;
  const std::optional<FileError> error = WriteFileAtomically(target, bytes, options);
  if (!error) return result;
  if (error->At == FileError::Step::SyncFolder) {
    // The file holds the new contents; only their durability across a power cut is in doubt.
    result.Warnings.push_back(error->Message());
    return result;
  }
  // A folder we may not make files in, or a sticky one whose file belongs to another user: a file
  // that may itself be written (a table shared by several users) is patched in place instead.
  const bool renameRefused =
      (error->At == FileError::Step::CreateTemporary || error->At == FileError::Step::Rename) &&
      (error->Number == EACCES || error->Number == EPERM || error->Number == EROFS);
  if (renameRefused && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0) {
    return PatchInPlace(target, bytes, keptTime, blockOffset);
  }
  result.Failure = error;
  return result;
}

}  // namespace korvanex
