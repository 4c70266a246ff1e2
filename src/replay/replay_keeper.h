// Keeps each game's replay in the replay folder without holding up the game.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "replay/recording_host.h"
#include "store/stored_block.h"

namespace korvanex {

// Takes a recording host's replays as its games end and writes them into the folder on a thread
// of its own (the writes are flushed to disk, which may take a moment). The first problem is kept
// for the front end to report once at exit.
class ReplayKeeper {
 public:
  ReplayKeeper(RecordingHost& recorder, std::filesystem::path folder);
  ~ReplayKeeper();
  ReplayKeeper(const ReplayKeeper&) = delete;
  ReplayKeeper& operator=(const ReplayKeeper&) = delete;

  // Waits for the last write; the first problem of all of them, if any.
  std::optional<std::string> Finish();

 private:
  void Keep(const ReplayHeader& header, std::vector<uint8_t> rawBody);
  std::optional<std::string> KeepUnderTheStoresLock(const ReplayHeader& header,
                                                    const std::vector<uint8_t>& file,
                                                    std::vector<HighScoreEntry> table,
                                                    const std::filesystem::path& storePath);

  std::filesystem::path folder_;
  std::thread writer_;
  std::optional<std::string> problem_;
  RecordingHost& recorder_;
};

}  // namespace korvanex
