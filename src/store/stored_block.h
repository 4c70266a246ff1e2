// The stored block: high scores and two settings, kept in the store file, guarded by a checksum.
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

  // The name's length as it may be used: a length byte above 10 never reaches past the name.
  int UsableNameLength() const { return NameLength > 10 ? 10 : NameLength; }
  bool operator==(const HighScoreEntry&) const = default;
};

inline constexpr int StoredBlockSize = 350;
inline constexpr int HighScoreEntrySize = 17;
inline constexpr int HighScoreEntryCount = 20;
inline constexpr std::array<uint8_t, 4> StoredBlockMarker = {0x03, 0xF4, 0xAD, 0x91};

struct StoredBlock {
  std::array<uint8_t, 4> Marker = StoredBlockMarker;
  std::array<HighScoreEntry, HighScoreEntryCount> Entries{};  // place n is Entries[n - 1]
  uint8_t SoundLevel = 3;
  uint32_t Checksum = 0;
  uint8_t GameMode = 3;

  std::array<uint8_t, StoredBlockSize> ToBytes() const;  // little-endian, no gaps
  static StoredBlock FromBytes(const std::array<uint8_t, StoredBlockSize>& bytes);
  bool operator==(const StoredBlock&) const = default;
};

// The live block the program runs with.
extern StoredBlock Stored;

// The block as the program carries it when first built: marker, default table, SoundLevel 3,
// GameMode 3 and the Checksum that matches a store file made from it.
StoredBlock InitialStoredBlock();
// Back to the initial block (for a fresh run); the next check loads the store file again.
void ResetStoredBlock();

// Where the store file lives for this run, set by the front end before the program starts; an empty
// path means no store file this run (the built-in block is used and nothing is written).
void SetStoreFilePath(const std::filesystem::path& path);
// The player's store file: $XDG_DATA_HOME/korvanex/ (by default ~/.local/share/korvanex/).
std::filesystem::path DefaultStoreFilePath();
const std::filesystem::path& StoreFilePath();

// Fills the entries with the default table in memory (names "Boss", 12000 down to 500, 1.11.94),
// over the block the store file holds (loaded first when the run has not loaded it yet).
void ResetHighScores();
// The default table written into a block's entries (the bytes after each name are kept).
void FillDefaultHighScores(StoredBlock& block);
// Start-up and exit check: loads the store file when the run has not loaded it yet, then verifies
// (seal false) or stores a fresh checksum and writes the block back (seal true). False means the
// block does not match its checksum.
bool CheckStoredBlock(bool seal);
// Says on standard error which store file failed its check and how to start again.
void ReportDamagedStoreFile();
// Whether a run that finds no store file makes one at once (the default); a front end whose run
// cannot get past the intro (no display) turns it off, so that such a run writes nothing. Kept
// across runs, like the path.
void SetFirstStartMakesStoreFile(bool makes);
// Writes the block into the store file; "Highscore verloren da Schreibschutz" when that fails.
void WriteStoredBlock();

}  // namespace korvanex
