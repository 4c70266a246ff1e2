// Playing replays headless at full speed, checking their outcome against their headers.
#include "headless/replay_runner.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <new>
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
#include "store/checksum.h"
#include "store/store_file.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

constexpr std::string_view RunnerName = "korvanex-headless: ";
constexpr std::string_view StartingStoreFailsText =
    "the store file the run started with fails its check (its table is no game's work)";

// What a played replay came to, and how it differs from its header.
struct PlaybackOutcome {
  // The header the game played again makes: every line a reader sees is taken from the game.
  ReplayHeader Played;
  std::optional<PlaybackHost::Divergence> Divergence;
  std::optional<PlaybackHost::CheckpointMismatch> Mismatch;
  std::optional<std::string> ReferenceDifference;
  // The store file the run started with holds a table that fails its check.
  bool StartingStoreFails = false;

  // The first difference, or nullopt when the replay is verified.
  std::optional<std::string> FirstDifference(const Replay& replay) const {
    const ReplayHeader& header = replay.Header;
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
    if (Played.Game != header.Game) {
      differences.push_back("the record holds " + std::to_string(Played.Game) +
                            " games, the header says game " + std::to_string(header.Game));
    }
    if (Played.Points != header.Points) {
      differences.push_back("points " + PlayerValuesText(Played.Points, Played.Players) +
                            ", the header says " + PlayerValuesText(header.Points, header.Players));
    }
    if (Played.Levels != header.Levels) {
      differences.push_back("level " + PlayerValuesText(Played.Levels, Played.Players) +
                            ", the header says " + PlayerValuesText(header.Levels, header.Players));
    }
    if (Played.StateHash != header.StateHash) {
      differences.push_back("state hash " + StateHashText(Played.StateHash) + ", the header says " +
                            StateHashText(header.StateHash));
    }
    if (const auto line = FirstLineDifference(replay)) differences.push_back(*line);
    if (differences.empty()) return std::nullopt;
    return differences.front();
  }

 private:
  // Every line of the header that speaks of the game, against the line the game played again
  // makes: a changed, added or missing line is a difference, named.
  std::optional<std::string> FirstLineDifference(const Replay& replay) const {
    const auto ofTheGame = [](const std::vector<std::string>& lines) {
      std::vector<std::string> kept;
      for (const std::string& line : lines) {
        if (HeaderLineOfTheGame(line)) kept.push_back(line);
      }
      return kept;
    };
    const std::vector<std::string> expected = ofTheGame(HeaderLinesOf(Played, {}));
    const std::vector<std::string> actual = ofTheGame(replay.HeaderLines);
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
      if (i < expected.size() && i < actual.size() && expected[i] == actual[i]) continue;
      if (i >= actual.size()) return "the header lacks the line '" + expected[i] + "'";
      if (i >= expected.size()) {
        return "the header's line '" + actual[i] + "' says what the game does not make";
      }
      return "the header's line '" + actual[i] + "', the game makes '" + expected[i] + "'";
    }
    return std::nullopt;
  }
};

// Whether the store file a playback starts with holds a table whose check sum fails.
bool StoreFailsItsCheck(const std::filesystem::path& store) {
  if (store.empty()) return false;
  const StoreFileView view = ReadStoreFile(store);
  return view.Readable && view.Block &&
         !StoredBlockChecksumMatches(view.Length, view.Head, StoredBlock::FromBytes(*view.Block));
}

// Plays the replay to its end on no screen at all, as fast as the program runs, taking the
// header's every value from the game as a recording takes it.
PlaybackOutcome Play(const Replay& replay, PendingOutputs* outputs, StateTraceWriter* trace,
                     StateTraceReference* reference, std::optional<int64_t> untilTick = {}) {
  PlaybackOutcome outcome;
  const PlaybackStore store(replay.Body.Store);
  outcome.StartingStoreFails = StoreFailsItsCheck(StoreFilePath());
  PlaybackHost host(replay.Body, {});
  if (untilTick) {
    host.OnWait([untilTick](int64_t tick) {
      if (tick >= *untilTick) throw PlaybackOver{};
    });
  }
  if (outputs) host.OnWait([outputs](int64_t tick) { outputs->TakeDue(tick); });
  if (trace) host.OnWait([trace](int64_t tick) { trace->At(tick); });
  if (reference) host.OnWait([reference](int64_t tick) { reference->At(tick); });
  // The moment a recording names: the date as last answered (a run that never asked took the
  // day it was recorded, which no record holds: the header's own is taken) and the clock.
  const auto recordedNow = [&] {
    CalendarDate date{};
    if (host.AnsweredDate()) {
      date = *host.AnsweredDate();
    } else {
      std::sscanf(replay.Header.Recorded.c_str(), "%d-%d-%d", &date.Year, &date.Month, &date.Day);
    }
    return RecordedText(date, replay.Body.StartTimeOfDayMicros, host.ClockReading());
  };
  int games = 0;
  std::optional<GameOpening> opening;
  std::optional<ReplayHeader> ended;
  host.OnGameBegins([&](int game) {
    games = game;
    opening = OpenGame();
    ended.reset();
  });
  host.OnGameEnded(
      [&](int game) { ended = SummarizeGame(opening.value_or(OpenGame()), game, recordedNow()); });
  try {
    RunProgram(host);
  } catch (const PlaybackOver&) {
  }
  if (outputs) outputs->TakeRest(host.CurrentTick());
  // A record that goes on after its game: the game's outcome, the state as the record ends.
  outcome.Played = SummarizeGame(opening.value_or(OpenGame()), games, recordedNow());
  if (ended) {
    const uint64_t hash = outcome.Played.StateHash;
    outcome.Played = *ended;
    outcome.Played.StateHash = hash;
  }
  if (replay.Header.Recorded.empty()) outcome.Played.Recorded.clear();
  outcome.Divergence = host.FirstDivergence();
  outcome.Mismatch = host.FirstMismatch();
  if (reference) outcome.ReferenceDifference = reference->FirstDifference();
  ResetAllState();
  return outcome;
}

// Only a warning: the replay is still played, and the exit status doesn't change.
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
  } catch (const std::bad_alloc&) {
    std::cerr << RunnerName << options.Replay->string() << ": " << ReplayOutOfMemory << '\n';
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
  } catch (const std::bad_alloc&) {
    std::cerr << RunnerName << options.Replay->string() << ": " << ReplayOutOfMemory << '\n';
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
  if (outcome.StartingStoreFails) {
    std::cout << options.Replay->string() << ": " << StartingStoreFailsText << '\n';
  }
  if (const auto difference = outcome.FirstDifference(replay)) {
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
  // Each replay is played once; the entries its game made are used up one place at a time, so a
  // replay stands for no more entries than its game made.
  struct Judged {
    std::optional<std::string> Problem;  // why it proves nothing
    std::vector<ReplayEntry> Unused;     // the entries its game made, not yet claimed by a place
  };
  std::map<std::filesystem::path, Judged> judged;
  const auto judge = [&](const std::filesystem::path& file) -> Judged& {
    const auto found = judged.find(file);
    if (found != judged.end()) return found->second;
    Judged& verdict = judged[file];
    try {
      const Replay replay = ReadReplayFile(file);
      const PlaybackOutcome outcome = Play(replay, nullptr, nullptr, nullptr);
      if (const auto difference = outcome.FirstDifference(replay)) {
        verdict.Problem = file.filename().string() + ": " + *difference;
      } else {
        verdict.Unused = outcome.Played.Entries;
      }
    } catch (const ReplayError& error) {
      verdict.Problem = error.what();
    } catch (const std::bad_alloc&) {
      verdict.Problem = file.string() + ": " + ReplayOutOfMemory;
    }
    return verdict;
  };
  bool failed = false;
  for (int place = 1; place <= HighScoreEntryCount; ++place) {
    const HighScoreEntry& entry = block.Entries[place - 1];
    const std::string name(entry.Name.begin(), entry.Name.begin() + entry.UsableNameLength());
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%2d. ", place);
    std::cout << prefix << Cp437ToUtf8(name) << " " << entry.Points << ": ";
    const std::vector<std::filesystem::path> files = FindEntryReplays(folder, entry);
    if (files.empty()) {
      std::cout << "no replay\n";
      continue;
    }
    std::optional<std::string> verdict;
    for (const std::filesystem::path& file : files) {
      Judged& replay = judge(file);
      // The game played again must itself have made this entry, and not for another place.
      const auto made =
          std::find_if(replay.Unused.begin(), replay.Unused.end(),
                       [&entry](const ReplayEntry& mark) { return SameEntry(mark, entry); });
      if (!replay.Problem && made != replay.Unused.end()) {
        replay.Unused.erase(made);
        verdict.reset();
        break;
      }
      if (!verdict) {
        verdict = replay.Problem
                      ? *replay.Problem
                      : file.filename().string() +
                            ": the game played again makes no such entry (or not so " + "many)";
      }
    }
    if (verdict) failed = true;
    std::cout << (verdict ? "MISMATCH (" + *verdict + ")" : std::string("verified")) << '\n';
  }
  return failed ? 1 : 0;
}

}  // namespace korvanex
