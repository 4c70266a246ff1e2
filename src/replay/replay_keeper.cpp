// Writing the replays of ended games on a thread of their own.
#include "replay/replay_keeper.h"

#include <algorithm>
#include <array>

#include "replay/replay_library.h"
#include "store/atomic_file.h"
#include "store/store_lock.h"
#include "store/stored_block.h"

namespace korvanex {

ReplayKeeper::ReplayKeeper(RecordingHost& recorder, std::filesystem::path folder)
    : folder_(std::move(folder)), recorder_(recorder) {
  recorder.OnGameEnded([this](const ReplayHeader& header, std::vector<uint8_t> rawBody) {
    Keep(header, std::move(rawBody));
  });
}

ReplayKeeper::~ReplayKeeper() {
  Finish();
}

std::optional<std::string> ReplayKeeper::Finish() {
  if (writer_.joinable()) writer_.join();
  if (!problem_) problem_ = recorder_.Problem();
  return problem_;
}

void ReplayKeeper::Keep(const ReplayHeader& header, std::vector<uint8_t> rawBody) {
  if (writer_.joinable()) writer_.join();
  if (folder_.empty()) {
    if (!problem_) problem_ = "there is no home folder to keep them in";
    return;
  }
  // Without a store file this run, the game's own table is the table.
  std::vector<HighScoreEntry> table(Stored.Entries.begin(), Stored.Entries.end());
  const std::filesystem::path storePath = StoreFilePath();
  // Compressing and writing (flushed to disk) happen on this thread, not in the game's.
  writer_ = std::thread([this, header, rawBody = std::move(rawBody), table, storePath]() mutable {
    try {
      const std::vector<uint8_t> file = ReplayFileBytes(header, rawBody);
      if (const auto problem = KeepUnderTheStoresLock(header, file, table, storePath);
          problem && !problem_) {
        problem_ = problem;
      }
    } catch (const std::exception& error) {
      if (!problem_) problem_ = error.what();
    }
  });
}

std::optional<std::string> ReplayKeeper::KeepUnderTheStoresLock(
    const ReplayHeader& header, const std::vector<uint8_t>& file, std::vector<HighScoreEntry> table,
    const std::filesystem::path& storePath) {
  if (storePath.empty()) return KeepGameReplay(folder_, header, file, table);
  // The table as it is on disk now, under the store's lock: the game's entry was written before
  // (a replay never stands without its entry), and another copy's entries written since count as
  // much as this one's.
  std::filesystem::path target;
  if (const auto error = FollowLinks(storePath, target)) {
    KeepLastReplay(folder_, file);
    return error->Message();
  }
  const StoreLock lock(target);
  if (!lock.Held()) {
    KeepLastReplay(folder_, file);
    return lock.Problem();
  }
  // Read without the store's own reader, which keeps its status where the game reads it.
  const StoreSnapshot snapshot = SnapshotStoreFile(target.string());
  const auto& bytes = snapshot.Bytes;
  const auto marker =
      std::find_end(bytes.begin(), bytes.end(), StoredBlockMarker.begin(), StoredBlockMarker.end());
  table.clear();
  if (marker != bytes.end() && bytes.end() - marker >= StoredBlockSize) {
    std::array<uint8_t, StoredBlockSize> block{};
    std::copy_n(marker, StoredBlockSize, block.begin());
    const auto entries = StoredBlock::FromBytes(block).Entries;
    table.assign(entries.begin(), entries.end());
  }
  return KeepGameReplay(folder_, header, file, table);
}

}  // namespace korvanex
