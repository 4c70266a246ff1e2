// The stored block's byte layout, the block as first built, the default table, the store's place.
#include "store/stored_block.h"

#include <cstdlib>
#include <cstring>
#include <span>

#include "pc/user_folders.h"
#include "store/checksum.h"
#include "store/notice.h"
#include "store/store_file.h"
#include "store/store_run.h"

namespace korvanex {
namespace {

// ResetStoredBlock leaves the path alone, so it carries over into a fresh run.
std::filesystem::path storeFilePath;

constexpr int EntriesOffset = 4;
constexpr int SoundLevelOffset = EntriesOffset + HighScoreEntryCount * HighScoreEntrySize;  // 344
constexpr int ChecksumOffset = SoundLevelOffset + 1;                                        // 345
constexpr int GameModeOffset = ChecksumOffset + 4;                                          // 349
// The last field must end the block: 349 + 1 = 350. Changing the entry count or size without
// StoredBlockSize stops the build here.
static_assert(GameModeOffset + 1 == StoredBlockSize);

}  // namespace

StoredBlock Stored = InitialStoredBlock();
StoreRunState StoreRun;

// Written field by field, because the compiler may pad the struct and the host's byte order may
// differ from the file's.
std::array<uint8_t, StoredBlockSize> StoredBlock::ToBytes() const {
  std::array<uint8_t, StoredBlockSize> bytes{};
  std::memcpy(bytes.data(), Marker.data(), Marker.size());
  for (int i = 0; i < HighScoreEntryCount; ++i) {
    const HighScoreEntry& entry = Entries[i];
    uint8_t* at = bytes.data() + EntriesOffset + i * HighScoreEntrySize;
    at[0] = entry.NameLength;
    std::memcpy(at + 1, entry.Name.data(), entry.Name.size());
    // Low byte first: 12000 is 0x2EE0, so 0xE0 goes to byte 11 and 0x2E to byte 12.
    at[11] = static_cast<uint8_t>(entry.Points & 0xFF);
    at[12] = static_cast<uint8_t>(entry.Points >> 8);
    at[13] = entry.LevelMark;
    at[14] = entry.Day;
    at[15] = entry.Month;
    at[16] = entry.Year;
  }
  bytes[SoundLevelOffset] = SoundLevel;
  for (int k = 0; k < 4; ++k) bytes[ChecksumOffset + k] = static_cast<uint8_t>(Checksum >> (8 * k));
  bytes[GameModeOffset] = GameMode;
  return bytes;
}

// Takes the bytes as they stand, marker and name lengths included; LoadStoreFileOnce corrects
// unknown settings afterwards.
StoredBlock StoredBlock::FromBytes(const std::array<uint8_t, StoredBlockSize>& bytes) {
  StoredBlock block;
  std::memcpy(block.Marker.data(), bytes.data(), block.Marker.size());
  for (int i = 0; i < HighScoreEntryCount; ++i) {
    HighScoreEntry& entry = block.Entries[i];
    const uint8_t* at = bytes.data() + EntriesOffset + i * HighScoreEntrySize;
    entry.NameLength = at[0];
    std::memcpy(entry.Name.data(), at + 1, entry.Name.size());
    entry.Points = static_cast<uint16_t>(at[11] | (at[12] << 8));
    entry.LevelMark = at[13];
    entry.Day = at[14];
    entry.Month = at[15];
    entry.Year = at[16];
  }
  block.SoundLevel = bytes[SoundLevelOffset];
  block.Checksum = 0;
  // Widened before the shift, since a byte of 0x80 or more moved up 24 bits would not fit a signed
  // 32-bit int.
  for (int k = 0; k < 4; ++k) block.Checksum |= uint32_t{bytes[ChecksumOffset + k]} << (8 * k);
  block.GameMode = bytes[GameModeOffset];
  return block;
}

void FillDefaultHighScores(StoredBlock& block) {
  for (int i = 1; i <= HighScoreEntryCount; ++i) {
    HighScoreEntry& entry = block.Entries[i - 1];
    entry.NameLength = 4;
    // Those six bytes still count: ToBytes writes them and entry comparison sees them, so two
    // "Boss" entries can differ.
    std::memcpy(entry.Name.data(), "Boss", 4);  // the six bytes after the name keep what they held
    // Place 3 gets 9000 and place 20 gets 500; the first two places are overwritten after the
    // loop.
    entry.Points = static_cast<uint16_t>(10500 - 500 * i);
    entry.LevelMark = 1;
    entry.Day = 1;
    entry.Month = 11;
    entry.Year = 94;
  }
  block.Entries[0].Points = 12000;
  block.Entries[1].Points = 10000;
}

StoredBlock InitialStoredBlock() {
  StoredBlock block;
  FillDefaultHighScores(block);
  block.SoundLevel = 3;
  block.GameMode = 3;
  // The sum a store file made from this block gives: its length and head are fixed.
  block.Checksum = StoredBlockChecksum(StoreFileSize, StoreFileHead(), NoticeText, block);
  return block;
}

// Clearing Loaded along with the block makes the next LoadStoreFileOnce read the file again;
// otherwise the run would stay on the built-in table.
void ResetStoredBlock() {
  Stored = InitialStoredBlock();
  StoreRun = StoreRunState{};
}

// Set it before the first load: once Loaded is true, a new path is written to but its block is not
// loaded.
void SetStoreFilePath(const std::filesystem::path& path) {
  storeFilePath = path;
}
const std::filesystem::path& StoreFilePath() {
  return storeFilePath;
}

std::filesystem::path DefaultStoreFilePath() {
  const std::filesystem::path data = BaseFolder("XDG_DATA_HOME", ".local/share");
  if (data.empty()) return {};
  return data / "korvanex" / StoreFileName;
}

// Loading has to come first, or a later load would replace the defaults with the file's table. The
// settings in the live block stay.
void ResetHighScores() {
  LoadStoreFileOnce();  // the defaults go over the block the run started with
  FillDefaultHighScores(Stored);
  StoreRun.TableReset = true;
}

}  // namespace korvanex
