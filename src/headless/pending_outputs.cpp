// Taking the runner's timed outputs when the run first waits at or after their ticks.
#include "headless/pending_outputs.h"

#include <algorithm>
#include <optional>

#include "headless/output_files.h"
#include "inspection/captures.h"
#include "inspection/state_dump.h"

namespace korvanex {

PendingOutputs::PendingOutputs(const RunnerOptions& options) {
  Add(options.Shots, OutputKind::Shot);
  Add(options.ScreenDumps, OutputKind::ScreenDump);
  Add(options.TextDumps, OutputKind::Text);
  Add(options.StateDumps, OutputKind::State);
  std::stable_sort(outputs_.begin(), outputs_.end(),
                   [](const PendingOutput& a, const PendingOutput& b) { return a.Tick < b.Tick; });
}

std::vector<int64_t> PendingOutputs::Ticks() const {
  std::vector<int64_t> ticks;
  for (const PendingOutput& output : outputs_) ticks.push_back(output.Tick);
  return ticks;
}

void PendingOutputs::Add(const std::vector<TimedOutput>& list, OutputKind kind) {
  for (const TimedOutput& output : list) outputs_.push_back({output.Tick, kind, output.File});
}

void PendingOutputs::Take(const PendingOutput& output, int64_t tick) {
  std::optional<std::string> problem;
  switch (output.Kind) {
    case OutputKind::Shot: {
      std::vector<uint8_t> png;
      problem = EncodePng(ScreenPicture(), png)
                    ? WriteOutputFile(output.File, png)
                    : "cannot encode the picture for '" + output.File.string() + "'";
      break;
    }
    case OutputKind::ScreenDump: {
      const std::vector<uint8_t> bytes = ScreenDumpBytes();
      problem = WriteOutputFile(output.File, bytes);
      break;
    }
    case OutputKind::Text:
      problem = WriteOutputFile(output.File, TextScreenUtf8());
      break;
    case OutputKind::State:
      problem = WriteOutputFile(output.File, StateDump(tick).dump(2) + "\n");
      break;
  }
  if (problem) problems_.push_back(*problem);
}

}  // namespace korvanex
