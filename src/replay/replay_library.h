// The player's replay folder: the last game's replay and one for each entry in the table.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "replay/replay_file.h"
#include "store/stored_block.h"

namespace korvanex {

inline constexpr char LastReplayName[] = "last.kxr";

// $XDG_DATA_HOME/korvanex/replays (by default ~/.local/share/korvanex/replays); empty when there
// is no home folder.
std::filesystem::path DefaultReplayFolder();

// A table entry's replay file name: date, time, name and points, e.g.
// "2026-12-22_061503_Anna_12340.kxr" (characters other than letters, digits and '-' of the name
// become '_').
std::string EntryReplayName(const ReplayHeader& header, const ReplayEntry& entry);

// Keeps a game's replay: as last.kxr, and for each entry the game made that is in `table` (the
// store's table as it is on disk, read under the store's lock) as a file of its own; then deletes
// the library's own entry replays (recognised by header and name) whose entries have all left that
// table. Files someone else put there, and links, are never deleted or written through. Every file
// is replaced atomically. Nullopt when all went well, else what failed.
std::optional<std::string> KeepGameReplay(const std::filesystem::path& folder,
                                          const ReplayHeader& header, std::span<const uint8_t> file,
                                          std::span<const HighScoreEntry> table);
// Only last.kxr (where the table on disk cannot be known).
std::optional<std::string> KeepLastReplay(const std::filesystem::path& folder,
                                          std::span<const uint8_t> file);

// The replay of the entry at a place of the table: the folder's file whose header names an equal
// entry (name, points, level, date). Nullopt when there is none.
std::optional<std::filesystem::path> FindEntryReplay(const std::filesystem::path& folder,
                                                     const HighScoreEntry& entry);

// Every replay of the folder whose header names an equal entry, newest name first.
std::vector<std::filesystem::path> FindEntryReplays(const std::filesystem::path& folder,
                                                    const HighScoreEntry& entry);

// The replay file a choice names: "last" (the last game's), a place of the table 1 to 20 (the
// replay of that entry of the store file's table), or a file. Throws ReplayError saying why there
// is none.
std::filesystem::path ResolveReplay(const std::string& choice, const std::filesystem::path& store,
                                    const std::filesystem::path& folder);

// Whether a header's entry and a table entry are the same entry (the place aside).
bool SameEntry(const ReplayEntry& replayEntry, const HighScoreEntry& tableEntry);

}  // namespace korvanex
