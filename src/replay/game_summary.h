// What a replay's header says of a game: taken from the records when it begins and ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/host.h"
#include "replay/replay_file.h"
#include "store/stored_block.h"

namespace korvanex {

// The game as it begins: arrangement, start level and the table it may enter.
struct GameOpening {
  int Arrangement = 0;
  int StartLevel = 0;
  std::array<HighScoreEntry, HighScoreEntryCount> Table{};
};
GameOpening OpenGame();

// The header for the game that began with `opening`, as the records stand now: points, levels,
// the entries it made (those of the table now that were not in it before), the state's hash.
ReplayHeader SummarizeGame(const GameOpening& opening, int game, const std::string& recorded);

// The entries the new table has that the old one had not (places counted in the new table).
std::vector<ReplayEntry> NewEntries(const std::array<HighScoreEntry, HighScoreEntryCount>& before,
                                    const std::array<HighScoreEntry, HighScoreEntryCount>& after);
// The header's "recorded" moment: the date and the local time of day of a clock reading.
std::string RecordedText(const CalendarDate& date, int64_t startTimeOfDayMicros, int64_t nowMicros);

// A table entry as a replay header names it.
ReplayEntry EntryOf(const HighScoreEntry& entry, int place);

}  // namespace korvanex
