// A net game's new table entries reach each side's own store file through the store's merge.
#include "net/net_store.h"

#include <gtest/gtest.h>

#include <string>

#include "gameplay/game_state.h"
#include "program/program.h"
#include "store/checksum.h"
#include "store/notice.h"
#include "store/store_file.h"
#include "store/store_run.h"
#include "store_test_support.h"

namespace korvanex {
namespace {

using testing::ScratchFolder;

// The block with an entry at a place, the ones below it moved down, sealed as a file of its own.
StoredBlock WithEntry(StoredBlock block, int place, const std::string& name, uint16_t points) {
  for (int i = HighScoreEntryCount - 1; i >= place; --i) block.Entries[i] = block.Entries[i - 1];
  HighScoreEntry& entry = block.Entries[place - 1];
  entry.NameLength = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), entry.Name.begin());
  entry.Points = points;
  return block;
}

void WriteSealed(const std::filesystem::path& file, StoredBlock block) {
  block.Checksum = StoredBlockChecksum(StoreFileSize, StoreFileHead(), NoticeText, block);
  ASSERT_TRUE(WriteWholeStoreFile(file, block));
}

std::vector<std::string> NamesIn(const std::filesystem::path& file) {
  const StoreFileView view = ReadStoreFile(file);
  EXPECT_TRUE(view.Block) << file;
  std::vector<std::string> names;
  if (!view.Block) return names;
  const StoredBlock block = StoredBlock::FromBytes(*view.Block);
  EXPECT_TRUE(StoredBlockChecksumMatches(view.Length, view.Head, block)) << "sealed";
  for (const HighScoreEntry& entry : block.Entries) {
    names.emplace_back(entry.Name.begin(), entry.Name.begin() + entry.UsableNameLength());
  }
  return names;
}

class NetStore : public ::testing::Test {
 protected:
  ScratchFolder dir_;
  const std::filesystem::path own_ = dir_ / "own.dat";
  const std::filesystem::path scratch_ = dir_ / "scratch.dat";
};

TEST_F(NetStore, TheGamesEntriesJoinThePlayersOwnTable) {
  // Player 1's table (the game's) and this player's own differ; the game adds one entry.
  const StoredBlock host = WithEntry(InitialStoredBlock(), 1, "HOST", 60000);
  WriteSealed(scratch_, host);
  WriteSealed(own_, WithEntry(InitialStoredBlock(), 1, "EIGENER", 50000));
  NetStoreMerge merge(own_, scratch_);
  WriteSealed(scratch_, WithEntry(host, 2, "NETZ", 55000));
  EXPECT_FALSE(merge.TakeOver());
  const std::vector<std::string> names = NamesIn(own_);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[0], "NETZ");
  EXPECT_EQ(names[1], "EIGENER");
  EXPECT_EQ(std::count(names.begin(), names.end(), "HOST"), 0) << "the host's table stays his";
  // Taken over once: a second write of the same table adds nothing.
  EXPECT_FALSE(merge.TakeOver());
  EXPECT_EQ(NamesIn(own_), names);
}

TEST_F(NetStore, APlayerWithoutAStoreFileGetsTheGamesTable) {
  WriteSealed(scratch_, InitialStoredBlock());
  NetStoreMerge merge(own_, scratch_);
  WriteSealed(scratch_, WithEntry(InitialStoredBlock(), 1, "NETZ", 55000));
  EXPECT_FALSE(merge.TakeOver());
  EXPECT_EQ(NamesIn(own_).front(), "NETZ");
}

TEST_F(NetStore, ADamagedOwnFileIsLeftAsItIs) {
  WriteSealed(scratch_, InitialStoredBlock());
  testing::WriteBytes(own_, std::vector<uint8_t>(400, 0x55));
  NetStoreMerge merge(own_, scratch_);
  WriteSealed(scratch_, WithEntry(InitialStoredBlock(), 1, "NETZ", 55000));
  const auto problem = merge.TakeOver();
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("not changed"), std::string::npos) << *problem;
  EXPECT_EQ(testing::ReadBytes(own_), std::vector<uint8_t>(400, 0x55));
}

TEST_F(NetStore, ScoresEarnedBeforeTheGameBrokeOffAreKept) {
  WriteSealed(scratch_, InitialStoredBlock());
  WriteSealed(own_, WithEntry(InitialStoredBlock(), 1, "EIGENER", 50000));
  SetStoreFilePath(scratch_);
  LoadStoreFileOnce();
  NetStoreMerge merge(own_, scratch_);
  // The game entered a score and would have written it at the program's exit.
  Stored = WithEntry(Stored, 1, "NETZ", 55000);
  Game.BlockChanged = true;
  EXPECT_FALSE(KeepEarnedScores(merge));
  const std::vector<std::string> names = NamesIn(own_);
  EXPECT_EQ(names[0], "NETZ");
  EXPECT_EQ(names[1], "EIGENER");
  EXPECT_FALSE(Game.BlockChanged);
  SetStoreFilePath({});
  ResetAllState();
}

}  // namespace
}  // namespace korvanex
