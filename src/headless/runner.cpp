// The headless runner: checks all inputs and outputs first, then runs the program and dumps.
#include "headless/runner.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "headless/net_runner.h"
#include "headless/options.h"
#include "headless/output_files.h"
#include "headless/pending_outputs.h"
#include "headless/replay_runner.h"
#include "headless/script.h"
#include "headless/state_trace.h"
#include "inspection/captures.h"
#include "inspection/state_dump.h"
#include "program/program.h"
#include "replay/recording_host.h"
#include "replay/replay_file.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

// Turns the command line into one mode of work and, for a plain run, drives the program on a
// virtual host and writes the outputs that were asked for. RunHeadless parses and dispatches; a
// plain run or a net player first goes through PrepareRun, so a bad script or output path is
// reported before anything starts. Run sets its hooks and stop tick before the program starts,
// because they take effect inside the program's own waits. The recording, trace and speaker log
// are written once the program has ended, and a problem with them overrides its exit status.
constexpr std::string_view RunnerName = "korvanex-headless: ";

void Complain(std::string_view problem) {
  std::cerr << RunnerName << problem << '\n';
}

// Everything the run needs, checked before it starts; nullopt after a complaint.
std::optional<std::vector<ScriptEvent>> PrepareRun(const RunnerOptions& options) {
  // Stays empty when no script is given, which is a valid run; callers tell failure apart by
  // nullopt, not by an empty list.
  std::vector<ScriptEvent> events;
  if (options.Script) {
    try {
      events = ParseScript(ReadScriptFile(*options.Script), options.Script->string());
    } catch (const ScriptError& error) {
      Complain(error.what());
      return std::nullopt;
    }
  }
  for (const std::filesystem::path& file : options.OutputFiles()) {
    if (const auto problem = CheckOutputWritable(file)) {
      Complain(*problem);
      return std::nullopt;
    }
  }
  return events;
}

int Run(const RunnerOptions& options, const std::vector<ScriptEvent>& events) {
  VirtualHost::Options hostOptions;
  hostOptions.Seed = options.Seed;
  hostOptions.StartTimeOfDayMicros = options.StartTimeOfDayMicros;
  hostOptions.Date = options.Date;
  hostOptions.KeepSpeakerLog = options.SpeakerLog.has_value();
  VirtualHost host(hostOptions);
  host.ScheduleAll(events);
  host.StopAtTick(options.UntilTick.value_or(DefaultTickLimit));
  SetStoreFilePath(options.Store.value_or(std::filesystem::path{}));

  PendingOutputs outputs(options);
  // Hooks run in the order they are added and before the stop tick is tested, so outputs and trace
  // still see the stop tick itself.
  host.OnWait([&outputs](int64_t tick) { outputs.TakeDue(tick); });
  // Without the watch, a wait from tick 10 to tick 50 would jump over an output wanted at 20, and
  // it would show the screen of the next wait instead.
  for (const int64_t tick : outputs.Ticks()) host.WatchTick(tick);
  StateTraceWriter trace;
  if (options.StateTrace) host.OnWait([&trace](int64_t tick) { trace.At(tick); });
  std::optional<RecordingHost> recorder;
  if (options.Record) {
    // The store is captured before the program runs, so the recording starts from its contents
    // before this game changes them.
    recorder.emplace(host, RecordingHost::Options{SnapshotStoreFile(options.Store.value_or("")),
                                                  options.Checkpoints});
  }
  int status = 0;
  try {
    status = RunProgram(recorder ? static_cast<Host&>(*recorder) : host);
  } catch (const HeadlessStop&) {
    // The throw skips the program's own status, but everything below still runs, so a stopped run
    // keeps its outputs. Only the default limit is worth a complaint; a stop at --until-tick was
    // asked for.
    status = StillRunningStatus;
    if (!options.UntilTick) {
      Complain("stopped after one virtual hour (tick " + std::to_string(host.CurrentTick()) +
               "); give --until-tick for a longer run");
    }
  }
  outputs.TakeRest(host.CurrentTick());
  for (const std::string& line : host.Diagnostics()) std::cerr << "korvanex: " << line << '\n';
  for (const std::string& line : host.ExitMessages()) std::cerr << line << '\n';

  // Problems are collected, not returned at once, so one file that fails does not keep the others
  // from being written.
  std::vector<std::string> problems = outputs.Problems();
  if (recorder) {
    const std::vector<uint8_t> file = recorder->ReplaySoFar();
    if (const auto problem = WriteOutputFile(*options.Record, file)) {
      problems.push_back(*problem);
    }
  }
  if (options.StateTrace) {
    if (const auto problem = WriteOutputFile(*options.StateTrace, trace.Text())) {
      problems.push_back(*problem);
    }
  }
  if (options.SpeakerLog) {
    if (const auto problem =
            WriteOutputFile(*options.SpeakerLog, SpeakerLogText(host.SpeakerLog()))) {
      problems.push_back(*problem);
    }
  }
  for (const std::string& problem : problems) Complain(problem);
  // A program that returned 0, or was stopped with 3, ends with 2 as soon as one output failed.
  return problems.empty() ? status : BadInputStatus;
}

}  // namespace

std::string SpeakerLogText(const std::vector<SpeakerEvent>& log) {
  std::string text;
  for (const SpeakerEvent& event : log) {
    text += std::to_string(event.Millis);
    switch (event.What) {
      case SpeakerEvent::Kind::Tone:
        text += " hz " + std::to_string(event.Hz);
        break;
      case SpeakerEvent::Kind::Off:
        text += " off";
        break;
      case SpeakerEvent::Kind::Click:
        text += " click";
        break;
    }
    text += '\n';
  }
  return text;
}

int RunHeadless(int argc, char** argv) {
  RunnerOptions options;
  try {
    options = ParseRunnerOptions(argc, argv);
  } catch (const OptionError& error) {
    Complain(error.what());
    return BadInputStatus;
  }
  if (options.Help) {
    std::cout << options.HelpText;
    return 0;
  }
  if (options.Version) {
    std::cout << "korvanex-headless " << ProgramVersion << '\n';
    return 0;
  }
  // The first mode that matches wins. These three return before PrepareRun, so it neither reads a
  // script nor checks output files for them.
  if (options.VerifyTable) return VerifyTable(options);
  if (options.Replay) return RunReplay(options);
  if (options.ServePort) return RunRelay(options);
  const std::optional<std::vector<ScriptEvent>> events = PrepareRun(options);
  if (!events) return BadInputStatus;
  if (options.NetPlay()) return RunNetPlayer(options, *events);
  return Run(options, *events);
}

}  // namespace korvanex
