// Reading a game's opening and outcome from the game's records for the replay header.
#include "replay/game_summary.h"

#include <cstdio>

#include "gameplay/game_state.h"
#include "inspection/state_dump.h"

namespace korvanex {

// Takes a snapshot when a game begins and later sets it against the live records to fill a replay
// header. The opening keeps its own copy of the high-score table, because the stored one changes
// when the game enters its scores. It must therefore be taken before that, and the summary made
// after it but before another game alters the records. A stored mode above 3 is noted as 3.
GameOpening OpenGame() {
  GameOpening opening;
  opening.Arrangement = Stored.GameMode <= 3 ? Stored.GameMode : 3;
  opening.StartLevel = Game.Level[0];
  opening.Table = Stored.Entries;
  return opening;
}

ReplayEntry EntryOf(const HighScoreEntry& entry, int place) {
  ReplayEntry mark;
  mark.Place = place;
  // Only the usable part of the name field is copied.
  mark.Name.assign(entry.Name.begin(), entry.Name.begin() + entry.UsableNameLength());
  mark.Points = entry.Points;
  mark.LevelMark = entry.LevelMark;
  mark.Day = entry.Day;
  mark.Month = entry.Month;
  mark.Year = entry.Year;
  return mark;
}

std::vector<ReplayEntry> NewEntries(const std::array<HighScoreEntry, HighScoreEntryCount>& before,
                                    const std::array<HighScoreEntry, HighScoreEntryCount>& after) {
  // Entries are only ever inserted: walking both tables, an entry of the new one that is not the
  // next of the old one was inserted.
  std::vector<ReplayEntry> entries;
  size_t old = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    // With A, B, C before and A, X, B after, X differs from B and is noted at place 2; B then
    // matches, and C has simply dropped off the end.
    if (old < before.size() && after[i] == before[old]) {
      ++old;
    } else {
      entries.push_back(EntryOf(after[i], static_cast<int>(i + 1)));
    }
  }
  return entries;
}

std::string RecordedText(const CalendarDate& date, int64_t startTimeOfDayMicros,
                         int64_t nowMicros) {
  // The time of day wraps at midnight while the date is printed as given: a start at 86390 s plus
  // 15 s gives 5, printed as 00:00:05.
  const int64_t seconds = (startTimeOfDayMicros + nowMicros) / 1000000 % 86400;
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", date.Year, date.Month, date.Day,
                static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
  return text;
}

ReplayHeader SummarizeGame(const GameOpening& opening, int game, const std::string& recorded) {
  ReplayHeader header;
  header.Recorded = recorded;
  header.Arrangement = opening.Arrangement;
  header.StartLevel = opening.StartLevel;
  header.Players = opening.Arrangement > 0 ? 2 : 1;
  for (int p = 0; p < 2; ++p) {
    // In a one-player game the second place is written as 0, whatever the records hold there.
    header.Points[p] = p < header.Players ? Game.Score[p] : 0;
    header.Levels[p] = p < header.Players ? Game.Level[p] : 0;
  }
  header.Entries = NewEntries(opening.Table, Stored.Entries);
  header.StateHash = GameStateHash();
  header.Game = game;
  return header;
}

}  // namespace korvanex
