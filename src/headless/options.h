// The headless runner's command line: what to run, for how long, and what to write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/host.h"

namespace korvanex {

// A command line that cannot be used; the message says which option and why.
class OptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An output taken when the program first waits at or after Tick.
struct TimedOutput {
  int64_t Tick = 0;
  std::filesystem::path File;
};

// The vector picture at a size, taken like a timed output.
struct VectorShot {
  int64_t Tick = 0;
  int Width = 0;
  int Height = 0;
  std::filesystem::path File;
};

struct RunnerOptions {
  bool Help = false;
  std::string HelpText;
  bool Version = false;  // print "korvanex-headless VERSION" and end
  uint32_t Seed = 1;
  std::optional<std::filesystem::path> Script;
  std::optional<int64_t> UntilTick;
  std::vector<TimedOutput> Shots;
  std::vector<TimedOutput> ScreenDumps;
  std::vector<TimedOutput> TextDumps;
  std::vector<TimedOutput> StateDumps;
  std::vector<VectorShot> VectorShots;
  std::optional<std::filesystem::path> SpeakerLog;
  int64_t StartTimeOfDayMicros = int64_t{12} * 3600 * 1000000;
  CalendarDate Date{2026, 12, 21};
  std::optional<std::filesystem::path> Store;

  // Recording and playing back.
  std::optional<std::filesystem::path> Record;      // the replay of this run
  bool Checkpoints = false;                         // ... with the state's hashes every tick
  std::optional<std::filesystem::path> Replay;      // runs a replay instead of a script
  bool Verify = false;                              // ... and checks its outcome
  std::optional<std::filesystem::path> Reference;   // a state trace to check every tick against
  std::optional<std::filesystem::path> StateTrace;  // the state at every tick, a JSON line each
  bool VerifyTable = false;  // checks each table entry of the store file against its replay
  std::optional<std::filesystem::path> Replays;  // the replay folder (default: the player's)

  // Net play: player 1 listening, player 2 joining, or the relay; see net_runner.h.
  std::optional<uint16_t> HostPort;
  std::optional<std::string> Join;  // ADDRESS:PORT
  std::optional<uint16_t> ServePort;
  std::optional<int> InputDelay;            // fixed, in ticks; without it the delay adapts
  std::optional<int> Games;                 // the relay stops after this many games
  std::optional<int64_t> SpoilAtTick;       // tests: this side's records are spoilt at that tick
  std::optional<std::string> ClaimVersion;  // tests: the program version the handshake names
  bool NetPlay() const { return HostPort || Join || ServePort; }

  // Every file the run writes.
  std::vector<std::filesystem::path> OutputFiles() const;
};

// Throws OptionError for an unknown option, a missing or malformed value, or a stray argument.
RunnerOptions ParseRunnerOptions(int argc, const char* const* argv);

}  // namespace korvanex
