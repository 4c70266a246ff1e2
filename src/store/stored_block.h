// The stored block: the high-score table and two settings, kept in the store file and guarded by a checksum.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

namespace korvanex {

struct HighScoreEntry {
  uint8_t NameLength = 0;
  std::array<uint8_t, 10> Name{};
  uint16_t Points = 0;
  uint8_t LevelMark = 0;
  uint8_t Day = 0;
  uint8_t Month = 0;
  uint8_t Year = 0;
};

inline constexpr int StoredBlockSize = 350;
inline constexpr std::array<uint8_t, 4> StoredBlockMarker = {0x03, 0xF4, 0xAD, 0x91};

struct StoredBlock {
  std::array<uint8_t, 4> Marker = StoredBlockMarker;
  std::array<HighScoreEntry, 20> Entries{};  // place n is Entries[n - 1]
  uint8_t SoundLevel = 3;
  uint32_t Checksum = 0;
  uint8_t GameMode = 3;

  std::array<uint8_t, StoredBlockSize> ToBytes() const;  // little-endian, no gaps
  static StoredBlock FromBytes(const std::array<uint8_t, StoredBlockSize>& bytes);
};

// The live block the program runs with.
extern StoredBlock Stored;

// The block as the program carries it when first built.
StoredBlock InitialStoredBlock();
// Back to the initial block (for a fresh run).
void ResetStoredBlock();

// Where the store file lives for this run, set by the front end before the program starts; an empty
// path means no store file this run (the built-in block is used and nothing is written).
void SetStoreFilePath(const std::filesystem::path& path);
// The player's store file: $XDG_DATA_HOME/korvanex/ (by default ~/.local/share/korvanex/).
std::filesystem::path DefaultStoreFilePath();
const std::filesystem::path& StoreFilePath();

void ResetHighScores();
bool CheckStoredBlock(bool seal);
void WriteStoredBlock();

}  // namespace korvanex
