// A replay file: a short readable header, then the run's record compressed with zlib.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "replay/replay_record.h"

namespace korvanex {

// The version of the replay format this program writes and reads.
inline constexpr int ReplayFormatVersion = 1;
// The program's version, as replay headers name it.
extern const char* const ProgramVersion;

// A high-score entry the game made, as the table holds it.
struct ReplayEntry {
  int Place = 0;
  std::string Name;  // code page 437
  uint16_t Points = 0;
  uint8_t LevelMark = 0;
  uint8_t Day = 0;
  uint8_t Month = 0;
  uint8_t Year = 0;

  bool operator==(const ReplayEntry&) const = default;
};

struct ReplayHeader {
  int Format = ReplayFormatVersion;
  std::string Program = ProgramVersion;
  std::string Recorded;  // local date and time the game ended, "YYYY-MM-DD HH:MM:SS"
  int Arrangement = 0;   // the stored game mode: 0 one player, 1 two in turn, 2 both, 3 duel
  int StartLevel = 0;
  int Players = 1;  // 2 in every arrangement but the first
  std::array<int, 2> Points{};
  std::array<int, 2> Levels{};
  std::vector<ReplayEntry> Entries;  // the table entries the game made (none, one or two)
  uint64_t StateHash = 0;
  int Game = 0;  // which game of the run the record ends with (0: none began)

  bool operator==(const ReplayHeader&) const = default;
};

struct Replay {
  ReplayHeader Header;
  ReplayBody Body;
  // The header's lines as the file has them, "key: value" each: what a reader sees with `head`.
  std::vector<std::string> HeaderLines;
};

// The header lines a file written for the header has, as ReplayFileBytes writes them.
std::vector<std::string> HeaderLinesOf(const ReplayHeader& header,
                                       std::span<const uint8_t> rawBody);
// Whether a header line says something of the game itself (what a replay's playing proves), rather
// than of the file (its format, the program that wrote it, the body's length and check sum).
bool HeaderLineOfTheGame(std::string_view line);

// The arrangement's name as the title screen shows it: "1", "2", "1 +1", "1 -1".
std::string ArrangementName(int arrangement);
// Points or levels as the header writes them: one number, or two for two players.
std::string PlayerValuesText(const std::array<int, 2>& values, int players);
// The state hash as 16 hex digits.
std::string StateHashText(uint64_t hash);

// The whole file for a header and the body's bytes.
std::vector<uint8_t> ReplayFileBytes(const ReplayHeader& header, std::span<const uint8_t> rawBody);
// Reads a whole file; ReplayError says what is wrong (without the file's name).
Replay ParseReplay(std::span<const uint8_t> bytes);
// Only the header (the body is not unpacked).
ReplayHeader ParseReplayHeader(std::span<const uint8_t> bytes);

// Reads the file; ReplayError names the file and what is wrong with it.
Replay ReadReplayFile(const std::filesystem::path& file);
ReplayHeader ReadReplayHeaderFile(const std::filesystem::path& file);

// What a front end says of a replay it had no memory to read or play.
inline constexpr char ReplayOutOfMemory[] = "refused: not enough memory to read and play it";

// Replay files larger than this are refused unread.
inline constexpr size_t ReplayFileLimit = size_t{16} << 20;

}  // namespace korvanex
