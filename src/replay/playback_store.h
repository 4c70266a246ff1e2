// The store file a playback runs with: the recorded one, in a scratch folder that goes afterwards.
#pragma once

#include <filesystem>

#include "replay/replay_record.h"

namespace korvanex {

// Makes the store file as the recorded run found it (none, missing, unreadable, or its bytes) and
// points the program at it; the player's own store file is never touched. Throws ReplayError when
// the scratch folder cannot be made.
class PlaybackStore {
 public:
  explicit PlaybackStore(const StoreSnapshot& snapshot);
  ~PlaybackStore();
  PlaybackStore(const PlaybackStore&) = delete;
  PlaybackStore& operator=(const PlaybackStore&) = delete;

 private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
};

}  // namespace korvanex
