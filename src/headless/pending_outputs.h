// The runner's timed outputs (pictures, screen and state dumps) still to take during a run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "headless/options.h"
#include "vector/beam_picture.h"
#include "vector/beam_scene.h"

namespace korvanex {

enum class OutputKind { Shot, ScreenDump, Text, State, VectorShot };

struct PendingOutput {
  int64_t Tick = 0;
  OutputKind Kind = OutputKind::Shot;
  std::filesystem::path File;
  int Width = 0;  // of a vector shot
  int Height = 0;
};

// The outputs still to take, earliest first; each is taken at the first wait at or after its tick,
// or at its tick when a wait spans it.
class PendingOutputs {
 public:
  explicit PendingOutputs(const RunnerOptions& options);

  void TakeDue(int64_t tick) {
    while (next_ < outputs_.size() && outputs_[next_].Tick <= tick) Take(outputs_[next_++], tick);
  }
  void TakeRest(int64_t tick) {
    while (next_ < outputs_.size()) Take(outputs_[next_++], tick);
  }
  const std::vector<std::string>& Problems() const { return problems_; }
  std::vector<int64_t> Ticks() const;

 private:
  void Add(const std::vector<TimedOutput>& list, OutputKind kind);
  void Take(const PendingOutput& output, int64_t tick);

  // With vector shots, the vector pictures of their sizes are drawn from the start.
  BeamPicture& VectorPictureFor(int width, int height);
  std::unique_ptr<BeamScene> scene_;
  std::vector<std::unique_ptr<BeamPicture>> vectorPictures_;

  std::vector<PendingOutput> outputs_;
  size_t next_ = 0;
  std::vector<std::string> problems_;
};

}  // namespace korvanex
