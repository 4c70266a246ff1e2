// Reading, creating and patching the store file.
#include "store/store_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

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

bool WriteAll(int fd, const uint8_t* data, size_t count) {
  size_t written = 0;
  while (written < count) {
    const ssize_t n = ::write(fd, data + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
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
  if (!patch) return view;
  const int64_t length = patch->Length();
  if (length < 0) return view;
  view.Length = static_cast<uint64_t>(length);
  view.Head.resize(StoreFileHeadSize);
  const uint32_t headRead = patch->ReadAt(0, view.Head.data(), StoreFileHeadSize);
  if (patch->TakeError() != 0) return view;
  view.Head.resize(headRead);
  if (patch->FindLast(StoredBlockMarker.data(), StoredBlockMarker.size(), 0)) {
    view.MarkerPosition = patch->FoundPosition();
    std::array<uint8_t, StoredBlockSize> block{};
    if (patch->ReadAt(*view.MarkerPosition, block.data(), StoredBlockSize) == StoredBlockSize) {
      view.Block = block;
    }
  }
  if (patch->TakeError() != 0) return view;
  view.Readable = true;
  return view;
}

bool WriteWholeStoreFile(const std::filesystem::path& path, const StoredBlock& block) {
  std::error_code error;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd < 0) return false;
  const auto bytes = StoreFileBytes(block);
  bool written = WriteAll(fd, bytes.data(), bytes.size());
  written = ::fsync(fd) == 0 && written;
  written = ::close(fd) == 0 && written;
  return written;
}

bool PatchStoreFile(const std::filesystem::path& path, const StoredBlock& block) {
  auto patch = FilePatch::Open(path.string(), KeepFileTime);
  if (!patch) return false;
  bool written = false;
  if (patch->FindLast(StoredBlockMarker.data(), StoredBlockMarker.size(), 0)) {
    const auto bytes = block.ToBytes();
    patch->WriteAt(patch->FoundPosition(), bytes.data(), StoredBlockSize);
    written = patch->TakeError() == 0;
  }
  return patch->Done() == 0 && written;
}

}  // namespace korvanex
