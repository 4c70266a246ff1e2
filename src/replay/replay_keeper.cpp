// Writing the replays of ended games on a thread of their own.
#include "replay/replay_keeper.h"

#include <algorithm>
#include <array>

#include "replay/replay_library.h"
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
  // The entries still in the table: the game's own, and those another copy of the game may have
  // written into the store file meanwhile.
  std::vector<HighScoreEntry> table(Stored.Entries.begin(), Stored.Entries.end());
  const std::filesystem::path storePath = StoreFilePath();
  // Compressing and writing (flushed to disk) happen on this thread, not in the game's.
  writer_ = std::thread([this, header, rawBody = std::move(rawBody), table, storePath]() mutable {
    // Read without the store's own reader, which keeps its status where the game reads it.
    const StoreSnapshot snapshot = SnapshotStoreFile(storePath.string());
    const auto& bytes = snapshot.Bytes;
    const auto marker = std::find_end(bytes.begin(), bytes.end(), StoredBlockMarker.begin(),
                                      StoredBlockMarker.end());
    if (marker != bytes.end() && bytes.end() - marker >= StoredBlockSize) {
      std::array<uint8_t, StoredBlockSize> block{};
      std::copy_n(marker, StoredBlockSize, block.begin());
      const size_t own = table.size();
      for (const HighScoreEntry& entry : StoredBlock::FromBytes(block).Entries) {
        if (std::find(table.begin(), table.begin() + own, entry) == table.begin() + own) {
          table.push_back(entry);
        }
      }
    }
    try {
      const std::vector<uint8_t> file = ReplayFileBytes(header, rawBody);
      if (const auto problem = KeepGameReplay(folder_, header, file, table); problem && !problem_) {
        problem_ = problem;
      }
    } catch (const std::exception& error) {
      if (!problem_) problem_ = error.what();
    }
  });
}

}  // namespace korvanex
