// Taking a net game's new table entries from the scratch copy into the player's own store file.
#include "net/net_store.h"

#include "gameplay/game_state.h"
#include "store/checksum.h"
#include "store/notice.h"
#include "store/store_file.h"
#include "store/store_lock.h"
#include "store/store_merge.h"

namespace korvanex {
namespace {

// The net game's entries reach the own file through a three-way merge: the scratch block last
// taken over is the base, its present block and the own file's block are the two sides. The
// constructor reads the first base, so it has to run before the game changes the scratch copy.
// Blocks that fail their checksum count as absent. KeepEarnedScores writes the block out first,
// because TakeOver reads it back from disk.
std::optional<StoredBlock> SealedBlockOf(const StoreFileView& view) {
  if (!view.Readable || !view.Block) return std::nullopt;
  const StoredBlock block = StoredBlock::FromBytes(*view.Block);
  if (!StoredBlockChecksumMatches(view.Length, view.Head, block)) return std::nullopt;
  return block;
}

}  // namespace

NetStoreMerge::NetStoreMerge(std::filesystem::path own, std::filesystem::path scratch)
    : own_(std::move(own)), scratch_(std::move(scratch)) {
  base_ = SealedBlockOf(ReadStoreFile(scratch_));
}

std::optional<std::string> NetStoreMerge::TakeOver() {
  if (own_.empty()) return std::nullopt;
  const std::optional<StoredBlock> ours = SealedBlockOf(ReadStoreFile(scratch_));
  if (!ours) return std::nullopt;
  const StoredBlock base = base_.value_or(InitialStoredBlock());
  base_ = ours;
  std::optional<StoredBlock> merged;
  {
    // Held across read, merge and write, so that another copy of the game using this lock cannot
    // save entries in between and have them overwritten.
    const StoreLock lock(own_);
    const StoreFileView view = ReadStoreFile(own_);
    if (!view.Exists) {
      merged = *ours;
    } else if (const auto onDisk = SealedBlockOf(view)) {
      merged = MergeStoredBlocks(base, *ours, *onDisk);
    } else {
      return own_.string() + ": not changed: it holds no table this program can check";
    }
    // The merged table can differ from both of its sources, so neither one's checksum can be
    // carried over.
    merged->Checksum = StoredBlockChecksum(StoreFileSize, StoreFileHead(), NoticeText, *merged);
    if (!WriteWholeStoreFile(own_, *merged)) {
      return own_.string() + ": the net game's new entries could not be written";
    }
  }
  return std::nullopt;
}

std::optional<std::string> KeepEarnedScores(NetStoreMerge& merge) {
  if (!Game.BlockChanged || StoreFilePath().empty()) return std::nullopt;
  WriteStoredBlock();
  Game.BlockChanged = false;
  return merge.TakeOver();
}

}  // namespace korvanex
