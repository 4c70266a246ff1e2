// Playing replays headless at full speed, checking their outcome against their headers.
#include "headless/replay_runner.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>

#include "gameplay/game_state.h"
#include "headless/output_files.h"
#include "headless/pending_outputs.h"
#include "headless/runner.h"
#include "headless/state_trace.h"
#include "inspection/state_dump.h"
#include "pc/cp437.h"
#include "program/program.h"
#include "replay/game_summary.h"
#include "replay/playback_host.h"
#include "replay/playback_store.h"
#include "replay/replay_file.h"
#include "replay/replay_library.h"
#include "store/store_file.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

constexpr std::string_view RunnerName = "korvanex-headless: ";

// What a played replay came to, and how it differs from its header.
struct PlaybackOutcome {
  ReplayHeader Played;
  std::optional<PlaybackHost::Divergence> Divergence;
  std::optional<PlaybackHost::CheckpointMismatch> Mismatch;
  std::optional<std::string> ReferenceDifference;
  std::vector<ReplayEntry> Made;  // the entries the game played again made

  // The first difference, or nullopt when the replay is verified.
  std::optional<std::string> FirstDifference(const ReplayHeader& header) const {
    std::vector<std::string> differences;
    if (Mismatch) {
      std::string sections;
      for (const std::string& section : Mismatch->Sections) {
        sections += (sections.empty() ? "" : ", ") + section;
      }
      differences.push_back("tick " + std::to_string(Mismatch->Tick) + ": the state differs in " +
                            sections);
    }
    if (ReferenceDifference) differences.push_back(*ReferenceDifference);
    if (Divergence) {
      differences.push_back("tick " + std::to_string(Divergence->Tick) + ": " + Divergence->What);
    }
    if (Played.Points != header.Points) {
      differences.push_back("points " + PlayerValuesText(Played.Points, header.Players) +
                            ", the header says " + PlayerValuesText(header.Points, header.Players));
    }
    if (Played.Levels != header.Levels) {
      differences.push_back("level " + PlayerValuesText(Played.Levels, header.Players) +
                            ", the header says " + PlayerValuesText(header.Levels, header.Players));
    }
    if (Played.StateHash != header.StateHash) {
      differences.push_back("state hash " + StateHashText(Played.StateHash) + ", the header says " +
                            StateHashText(header.StateHash));
    }
    if (differences.empty()) return std::nullopt;
    return differences.front();
  }
};

// Plays the replay to its end on no screen at all, as fast as the program runs.
PlaybackOutcome Play(const Replay& replay, PendingOutputs* outputs, StateTraceWriter* trace,
                     StateTraceReference* reference, std::optional<int64_t> untilTick = {}) {
  PlaybackOutcome outcome;
  const PlaybackStore store(replay.Body.Store);
  PlaybackHost host(replay.Body, {});
  if (untilTick) {
    host.OnWait([untilTick](int64_t tick) {
      if (tick >= *untilTick) throw PlaybackOver{};
    });
  }
  if (outputs) host.OnWait([outputs](int64_t tick) { outputs->TakeDue(tick); });
  if (trace) host.OnWait([trace](int64_t tick) { trace->At(tick); });
  if (reference) host.OnWait([reference](int64_t tick) { reference->At(tick); });
  // Points and levels as the header's game ended (or as the record ends, while it goes on).
  std::optional<std::pair<PerPlayer<uint16_t>, PerPlayer<int16_t>>> outcomeAtEnd;
  host.OnGameEnded([&](int game) {
    if (game == replay.Header.Game) outcomeAtEnd.emplace(Game.Score, Game.Level);
  });
  std::array<HighScoreEntry, HighScoreEntryCount> tableAtBegin = Stored.Entries;
  host.OnGameBegins([&](int game) {
    if (game == replay.Header.Game) tableAtBegin = Stored.Entries;
  });
  try {
    RunProgram(host);
  } catch (const PlaybackOver&) {
  }
  if (outputs) outputs->TakeRest(host.CurrentTick());
  // The header's points and levels are those of the recorded game's players.
  outcome.Played.Players = replay.Header.Players;
  for (int p = 0; p < replay.Header.Players; ++p) {
    outcome.Played.Points[p] = outcomeAtEnd ? outcomeAtEnd->first[p] : Game.Score[p];
    outcome.Played.Levels[p] = outcomeAtEnd ? outcomeAtEnd->second[p] : Game.Level[p];
  }
  outcome.Played.StateHash = GameStateHash();
  outcome.Made = NewEntries(tableAtBegin, Stored.Entries);
  outcome.Divergence = host.FirstDivergence();
  outcome.Mismatch = host.FirstMismatch();
  if (reference) outcome.ReferenceDifference = reference->FirstDifference();
  ResetAllState();
  return outcome;
}

void WarnOtherProgram(const std::filesystem::path& file, const ReplayHeader& header) {
  if (header.Program != ProgramVersion) {
    std::cerr << RunnerName << file.string() << ": recorded by Korvanex " << header.Program
              << ", this is " << ProgramVersion << "\n";
  }
}

}  // namespace

int RunReplay(const RunnerOptions& options) {
  Replay replay;
  try {
    replay = ReadReplayFile(*options.Replay);
  } catch (const ReplayError& error) {
    std::cerr << RunnerName << error.what() << '\n';
    return BadInputStatus;
  }
  for (const std::filesystem::path& file : options.OutputFiles()) {
    if (const auto problem = CheckOutputWritable(file)) {
      std::cerr << RunnerName << *problem << '\n';
      return BadInputStatus;
    }
  }
  std::optional<StateTraceReference> reference;
  if (options.Reference) {
    try {
      reference.emplace(*options.Reference);
    } catch (const std::exception& error) {
      std::cerr << RunnerName << error.what() << '\n';
      return BadInputStatus;
    }
  }
  WarnOtherProgram(*options.Replay, replay.Header);
  PendingOutputs outputs(options);
  StateTraceWriter trace;
  PlaybackOutcome outcome;
  try {
    outcome = Play(replay, &outputs, options.StateTrace ? &trace : nullptr,
                   reference ? &*reference : nullptr, options.UntilTick);
  } catch (const ReplayError& error) {
    std::cerr << RunnerName << options.Replay->string() << ": " << error.what() << '\n';
    return BadInputStatus;
  }
  std::vector<std::string> problems = outputs.Problems();
  if (options.StateTrace) {
    if (const auto problem = WriteOutputFile(*options.StateTrace, trace.Text())) {
      problems.push_back(*problem);
    }
  }
  for (const std::string& problem : problems) std::cerr << RunnerName << problem << '\n';
  if (!problems.empty()) return BadInputStatus;
  if (!options.Verify) return 0;
  if (const auto difference = outcome.FirstDifference(replay.Header)) {
    std::cout << options.Replay->string() << ": MISMATCH: " << *difference << '\n';
    return 1;
  }
  std::cout << options.Replay->string() << ": verified (points "
            << PlayerValuesText(replay.Header.Points, replay.Header.Players) << ", level "
            << PlayerValuesText(replay.Header.Levels, replay.Header.Players) << ", state hash "
            << StateHashText(replay.Header.StateHash) << ")\n";
  return 0;
}

int VerifyTable(const RunnerOptions& options) {
  const std::filesystem::path storePath = options.Store.value_or(DefaultStoreFilePath());
  const std::filesystem::path folder = options.Replays.value_or(DefaultReplayFolder());
  const StoreFileView view = ReadStoreFile(storePath);
  if (!view.Readable || !view.Block) {
    std::cerr << RunnerName << storePath.string() << ": "
              << (view.Exists ? "holds no high-score table" : "does not exist") << '\n';
    return BadInputStatus;
  }
  const StoredBlock block = StoredBlock::FromBytes(*view.Block);
  bool failed = false;
  for (int place = 1; place <= HighScoreEntryCount; ++place) {
    const HighScoreEntry& entry = block.Entries[place - 1];
    const std::string name(entry.Name.begin(), entry.Name.begin() + entry.UsableNameLength());
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%2d. ", place);
    std::cout << prefix << Cp437ToUtf8(name) << " " << entry.Points << ": ";
    const auto file = FindEntryReplay(folder, entry);
    if (!file) {
      std::cout << "no replay\n";
      continue;
    }
    std::string verdict = "verified";
    try {
      const Replay replay = ReadReplayFile(*file);
      const PlaybackOutcome outcome = Play(replay, nullptr, nullptr, nullptr);
      // The game played again must itself have made this entry.
      const bool made =
          std::any_of(outcome.Made.begin(), outcome.Made.end(),
                      [&entry](const ReplayEntry& mark) { return SameEntry(mark, entry); });
      if (const auto difference = outcome.FirstDifference(replay.Header)) {
        verdict = "MISMATCH (" + file->filename().string() + ": " + *difference + ")";
      } else if (!made) {
        verdict = "MISMATCH (" + file->filename().string() + ": the game played again makes no " +
                  "such entry)";
      }
    } catch (const ReplayError& error) {
      verdict = std::string("MISMATCH (") + error.what() + ")";
    }
    if (verdict != "verified") failed = true;
    std::cout << verdict << '\n';
  }
  return failed ? 1 : 0;
}

}  // namespace korvanex
