// Random store files against the check, the reset gesture and the table drawing: never a crash.
#include <gtest/gtest.h>

#include "gameplay/game_state.h"
#include "gameplay_test_support.h"
#include "pc/random.h"
#include "screens/high_scores.h"
#include "store/checksum.h"
#include "store/store_file.h"
#include "store/stored_block.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// A store file of one of several kinds: random bytes of any length, a good file with some bytes
// changed, cut or lengthened, or a good block, perhaps changed, behind a random head.
std::vector<uint8_t> RandomStoreFile() {
  const auto good = StoreFileBytes(InitialStoredBlock());
  std::vector<uint8_t> bytes;
  switch (Random(4)) {
    case 0:
      bytes.resize(Random(1200));
      for (auto& b : bytes) b = static_cast<uint8_t>(Random(256));
      break;
    case 1:
      bytes.assign(good.begin(), good.end());
      for (uint32_t n = Random(6) + 1; n > 0; --n)
        bytes[Random(400)] = static_cast<uint8_t>(Random(256));
      break;
    case 2:
      bytes.assign(good.begin(), good.end());
      bytes.resize(Random(800));
      break;
    default:
      bytes.resize(Random(100));
      for (auto& b : bytes) b = static_cast<uint8_t>(Random(256));
      bytes.insert(bytes.end(), good.begin() + 50, good.end());
      // Some bytes of the block changed too (never its marker), so that a reset changes it.
      for (uint32_t n = Random(3); n > 0; --n) {
        bytes[bytes.size() - 1 - Random(346)] = static_cast<uint8_t>(Random(256));
      }
      break;
  }
  return bytes;
}

class StoreFuzzTest : public HostedTest {};

TEST_F(StoreFuzzTest, RandomStoreFilesNeverBreakTheCheckOrTheTable) {
  ScratchFolder folder;
  const auto file = folder / "store";
  Randomize(20261221);
  int refused = 0;
  for (int round = 0; round < 400; ++round) {
    const uint32_t seed = RandomSeed();
    const auto bytes = RandomStoreFile();
    ResetStoredBlock();
    SetStoreFilePath(file);
    WriteBytes(file, bytes);
    const bool passed = CheckStoredBlock(false);
    refused += passed ? 0 : 1;
    EXPECT_EQ(ReadBytes(file), bytes) << "the check changed the file, round " << round;
    // Whatever the block holds, the table can be drawn.
    ClearDevice();
    SetUserCharSize(3, 2, 3, 2);
    NewEntryPlace = static_cast<int16_t>(Random(22));
    ShowHighScores();
    // The gesture always recovers.
    ResetStoredBlock();
    ResetHighScores();
    EXPECT_TRUE(CheckStoredBlock(true)) << round;
    ResetStoredBlock();
    EXPECT_TRUE(CheckStoredBlock(false)) << "not recovered, round " << round;
    Randomize(seed + 1);
  }
  EXPECT_GT(refused, 250);  // nearly every damaged file is refused
  SetStoreFilePath({});
}

TEST_F(StoreFuzzTest, RandomBlocksDrawAndCheckWithoutReadingPastTheirBytes) {
  Randomize(99);
  for (int round = 0; round < 300; ++round) {
    std::array<uint8_t, StoredBlockSize> bytes{};
    for (auto& b : bytes) b = static_cast<uint8_t>(Random(256));
    Stored = StoredBlock::FromBytes(bytes);
    NewEntryPlace = static_cast<int16_t>(Random(25)) - 2;
    ClearDevice();
    SetUserCharSize(3, 2, 3, 2);
    ShowHighScores();
    const uint32_t sum = StoredBlockChecksum(400, StoreFileHead(), "", Stored);
    const uint32_t bound = 200 + 25 * 65535u + 20 * (5 * 255 + 65535 + 255);
    EXPECT_LE(sum, bound);
  }
}

}  // namespace
}  // namespace korvanex
