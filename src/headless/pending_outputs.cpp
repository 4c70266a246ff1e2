// Taking the runner's timed outputs when the run first waits at or after their ticks.
#include "headless/pending_outputs.h"

#include <algorithm>
#include <optional>

#include "headless/output_files.h"
#include "inspection/captures.h"
#include "inspection/state_dump.h"
#include "vector/vector_output.h"

namespace korvanex {

// Merges the timed outputs of the options into one queue in tick order, which TakeDue and TakeRest
// walk with next_, handing each entry to Take. Take renders the entry from the program's present
// state and writes its file; a failure is kept in problems_ and the queue goes on. Vector pictures
// are set up here, so this must be constructed before the program runs.
PendingOutputs::PendingOutputs(const RunnerOptions& options) {
  Add(options.Shots, OutputKind::Shot);
  Add(options.ScreenDumps, OutputKind::ScreenDump);
  Add(options.TextDumps, OutputKind::Text);
  Add(options.StateDumps, OutputKind::State);
  for (const VectorShot& shot : options.VectorShots) {
    outputs_.push_back({shot.Tick, OutputKind::VectorShot, shot.File, shot.Width, shot.Height});
    // The scene must exist before the next call, which feeds a picture from it; without vector
    // shots it stays null.
    if (!scene_) scene_ = std::make_unique<BeamScene>();
    VectorPictureFor(shot.Width, shot.Height);
  }
  // TakeDue stops at the first later tick, so order matters; entries of equal tick keep the order
  // added above, vector shots last.
  std::stable_sort(outputs_.begin(), outputs_.end(),
                   [](const PendingOutput& a, const PendingOutput& b) { return a.Tick < b.Tick; });
}

// Ascending, with duplicates kept and outputs already taken included.
std::vector<int64_t> PendingOutputs::Ticks() const {
  std::vector<int64_t> ticks;
  for (const PendingOutput& output : outputs_) ticks.push_back(output.Tick);
  return ticks;
}

BeamPicture& PendingOutputs::VectorPictureFor(int width, int height) {
  const PictureRect place = VectorPlace(width, height);
  for (const auto& picture : vectorPictures_) {
    // Compares the placed size, not the requested one, so shots whose places are equally large
    // share a picture.
    if (picture->Width() == place.Width && picture->Height() == place.Height) return *picture;
  }
  vectorPictures_.push_back(std::make_unique<BeamPicture>(place.Width, place.Height));
  // The picture is held by pointer, so its address stays the same when the vector grows.
  scene_->Feed(vectorPictures_.back().get());
  return *vectorPictures_.back();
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
    case OutputKind::VectorShot: {
      std::vector<uint8_t> png;
      const RgbImage picture =
          VectorOutput(VectorPictureFor(output.Width, output.Height), output.Width, output.Height);
      problem = EncodePng(picture, png)
                    ? WriteOutputFile(output.File, png)
                    : "cannot encode the picture for '" + output.File.string() + "'";
      break;
    }
    case OutputKind::State:
      // The tick of the taking, not output.Tick: an output for 100 taken by TakeDue(120) dumps
      // with 120.
      problem = WriteOutputFile(output.File, StateDump(tick).dump(2) + "\n");
      break;
  }
  if (problem) problems_.push_back(*problem);
}

}  // namespace korvanex
