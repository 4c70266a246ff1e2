// A signal made of jumps, each drawn as a band-limited step so that sharp edges do not alias.
#pragma once

#include <array>
#include <cmath>
#include <numbers>

namespace korvanex {

// The rising edge every jump is drawn with: an integrated, Blackman-windowed sinc that goes from 0
// to 1 over 2 x HalfWidth samples, cut off below the sampling rate's half.
class BandLimitedStep {
 public:
  static constexpr int HalfWidth = 16;
  static constexpr int PointsPerSample = 64;
  // Cut-off in cycles per sample; the window's transition band ends near 0.5.
  static constexpr double CutOff = 0.42;

  static const BandLimitedStep& Shared() {
    static const BandLimitedStep step;
    return step;
  }

  // The step's value x samples after its edge (0 before -HalfWidth, 1 after +HalfWidth).
  float At(double x) const {
    const double position = (x + HalfWidth) * PointsPerSample;
    if (position <= 0) return 0.0F;
    if (position >= TableSize - 1) return 1.0F;
    const int index = static_cast<int>(position);
    const double fraction = position - index;
    return static_cast<float>(table_[index] + (table_[index + 1] - table_[index]) * fraction);
  }

 private:
  static constexpr int TableSize = 2 * HalfWidth * PointsPerSample + 1;

  BandLimitedStep() {
    std::array<double, TableSize> impulse{};
    for (int i = 0; i < TableSize; ++i) {
      const double x = static_cast<double>(i) / PointsPerSample - HalfWidth;
      const double sinc =
          x == 0 ? 2 * CutOff
                 : std::sin(2 * std::numbers::pi * CutOff * x) / (std::numbers::pi * x);
      const double w = static_cast<double>(i) / (TableSize - 1);
      const double window = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * w) +
                            0.08 * std::cos(4 * std::numbers::pi * w);
      impulse[i] = sinc * window;
    }
    double sum = 0;
    for (int i = 0; i < TableSize; ++i) {
      sum += i == 0 ? impulse[0] / 2 : (impulse[i - 1] + impulse[i]) / 2;
      table_[i] = sum;
    }
    for (double& value : table_) value /= sum;
    table_[0] = 0;
  }

  std::array<double, TableSize> table_{};
};

// A level that changes only by jumps. The output runs HalfWidth samples behind the jumps so that
// each one can be drawn as a whole band-limited step.
class BandLimitedEdges {
 public:
  explicit BandLimitedEdges(float level = 0) : settled_(level) {}

  // A jump of `delta` at `fraction` (0 to 1) of the way into the sample Next() produces next.
  void AddEdge(double fraction, float delta) {
    const BandLimitedStep& step = BandLimitedStep::Shared();
    for (int j = 0; j < RingSize; ++j) {
      const double x = j - BandLimitedStep::HalfWidth - fraction;
      ring_[(position_ + j) % RingSize] += delta * (step.At(x) - 1.0F);
    }
    settled_ += delta;
    samplesInFlight_ = RingSize;
  }

  // The next output sample.
  float Next() {
    const float value = settled_ + ring_[position_];
    ring_[position_] = 0;
    position_ = (position_ + 1) % RingSize;
    if (samplesInFlight_ > 0) --samplesInFlight_;
    return value;
  }

  // No jump is still being drawn: the output is the level after every jump so far.
  bool Settled() const { return samplesInFlight_ == 0; }
  // Moves the level without an edge; only while Settled() (the caller makes up the difference).
  void ShiftLevel(float delta) { settled_ += delta; }

 private:
  static constexpr int RingSize = 2 * BandLimitedStep::HalfWidth + 2;

  std::array<float, RingSize> ring_{};
  int position_ = 0;
  float settled_ = 0;
  int samplesInFlight_ = 0;
};

}  // namespace korvanex
