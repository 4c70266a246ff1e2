// Placeholder until the stored block lands.
#include "store/stored_block.h"

namespace korvanex {
namespace {
std::filesystem::path storeFilePath;
}  // namespace

StoredBlock Stored;
std::array<uint8_t, StoredBlockSize> StoredBlock::ToBytes() const { return {}; }
StoredBlock StoredBlock::FromBytes(const std::array<uint8_t, StoredBlockSize>&) { return {}; }
StoredBlock InitialStoredBlock() { return {}; }
void ResetStoredBlock() { Stored = InitialStoredBlock(); }
void SetStoreFilePath(const std::filesystem::path& path) { storeFilePath = path; }
const std::filesystem::path& StoreFilePath() { return storeFilePath; }
std::filesystem::path DefaultStoreFilePath() { return {}; }
void ResetHighScores() {}
bool CheckStoredBlock(bool) { return true; }
void WriteStoredBlock() {}

}  // namespace korvanex
