// The store file that keeps the stored block between runs: a fixed head of our own and the block.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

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
  uint64_t Length = 0;
  std::vector<uint8_t> Head;              // its first bytes, at most 50
  std::optional<int64_t> MarkerPosition;  // where the search from the end found the marker
  std::optional<std::array<uint8_t, StoredBlockSize>> Block;  // the whole block at the marker
};
StoreFileView ReadStoreFile(const std::filesystem::path& path);

// Writes a whole new store file holding the block (creating its folder), flushed to disk; false
// when the folder or the file cannot be created or a write fails.
bool WriteWholeStoreFile(const std::filesystem::path& path, const StoredBlock& block);
// Rewrites the block in place at the marker, keeping the file's date and time; false on failure.
bool PatchStoreFile(const std::filesystem::path& path, const StoredBlock& block);

}  // namespace korvanex
