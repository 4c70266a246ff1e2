// The page's replays: every game recorded and kept beside the store, and a replay file watched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "replay/recording_host.h"
#include "web/web_host.h"

namespace korvanex {

// Keeps each game's replay as it ends in the folder (last.kxr and one for each table entry, as
// on the desktop) and has the page save it.
void KeepReplaysInPage(RecordingHost& recorder, const std::filesystem::path& folder);

// Plays a replay file the page has checked and unpacked, with the window's keys (Space pauses,
// Right/Left or +/- change the speed, Esc ends), its state on the status line. Played to its end
// the last picture stays with a line saying so until a key. Then the page starts the game again;
// never returns.
[[noreturn]] void WatchReplayInPage(WebHost& page, std::span<const uint8_t> file);

}  // namespace korvanex
