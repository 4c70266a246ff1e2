// The store file that keeps the stored block between runs: a fixed head of our own and the block.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/atomic_file.h"
#include "store/stored_block.h"

namespace korvanex {

inline constexpr int StoreFileHeadSize = 50;
inline constexpr int StoreFileSize = StoreFileHeadSize + StoredBlockSize;  // 400
inline constexpr char StoreFileName[] = "highscores.dat";

// The head every store file begins with: it names the file and its format version.
const std::array<uint8_t, StoreFileHeadSize>& StoreFileHead();
// A whole store file holding the block.
std::array<uint8_t, StoreFileSize> StoreFileBytes(const StoredBlock& block);

// What a look into a store file found.
struct StoreFileView {
  bool Exists = false;    // something is at the path
  bool Readable = false;  // a regular file that could be read
  int ReadError = 0;      // why it could not be read (errno), when it exists
  uint64_t Length = 0;
  std::vector<uint8_t> Head;                                  // its first bytes, at most 50
  std::optional<int64_t> MarkerPosition;                      // where the block was found
  std::optional<std::array<uint8_t, StoredBlockSize>> Block;  // the whole block at the marker
  std::optional<timespec> ModificationTime;                   // when readable
};
// Looks into the store file. The marker is searched from the file's end; when the marker found
// lies within the 350 bytes of a block that starts at an earlier marker, that block is the one:
// its own bytes (a game mode of 3 before F4 AD 91, say) formed the later marker.
StoreFileView ReadStoreFile(const std::filesystem::path& path);

// Writes a whole new store file holding the block (creating its folder), atomically and flushed
// to disk; false when that fails.
bool WriteWholeStoreFile(const std::filesystem::path& path, const StoredBlock& block);

// How writing a store file went.
struct StoreWriteResult {
  std::optional<FileError> Failure;   // the new contents are not in the file
  std::vector<std::string> Warnings;  // the contents are, but something else went wrong
};
// Replaces the store file's contents with bytes (see WriteFileAtomically), keeping the given
// modification time. blockOffset is where the old and the new contents differ, when only the
// block changed: a patch in place needs to write only those bytes.
StoreWriteResult WriteStoreContents(const std::filesystem::path& target,
                                    const std::vector<uint8_t>& bytes,
                                    std::optional<timespec> keptTime,
                                    std::optional<int64_t> blockOffset);

}  // namespace korvanex
