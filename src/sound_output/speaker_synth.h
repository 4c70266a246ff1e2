// The PC speaker as the sound card plays it: band-limited square wave and clicks, speaker-shaped.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <numbers>
#include <span>

#include "sound_output/band_limited_edges.h"

namespace korvanex {

class SpeakerSynth {
 public:
  static constexpr int SampleRate = 48000;
  // Peak of the square before the speaker's filters: moderate, never harsh.
  static constexpr float ToneAmplitude = 0.15F;
  static constexpr float ClickAmplitude = 0.12F;
  // Fade in and out over 3 ms, so that a tone starting or stopping does not click.
  static constexpr int RampSamples = SampleRate * 3 / 1000;
  // A real speaker passes little below about 120 Hz and rolls off gently at the top.
  static constexpr double HighPassHz = 120;
  static constexpr double LowPassHz = 7000;
  static constexpr int HighestHz = 12000;
  // The shot's crackle: the data line is toggled, then the speaker rests for (x + 190) turns, with
  // x := (x * 50 + 1) AND 1023 from x = 50; a turn lasts 2 us here, so five clicks take about 4 ms.
  static constexpr double MicrosPerTurn = 2.0;
  // After a burst the cone drifts back to rest over 4 ms.
  static constexpr int ClickReturnSamples = SampleRate * 4 / 1000;

  SpeakerSynth() = default;

  // From the next sample on: a tone of hz (phase-continuous when one was sounding), or silence for
  // 0.
  void SetTone(int hz) {
    if (hz <= 0) {
      toneOn_ = false;
      return;
    }
    toneOn_ = true;
    silent_ = false;
    increment_ = static_cast<double>(std::min(hz, HighestHz)) / SampleRate;
  }

  // A burst of `count` clicks starting with the next sample.
  void Clicks(int count) {
    if (count > 0) silent_ = false;
    double at = 0;
    uint16_t x = 50;
    for (int i = 0; i < count; ++i) {
      clickTimes_.push_back(rendered_ + at);
      x = static_cast<uint16_t>((x * 50 + 1) & 1023);
      at += (x + 190) * MicrosPerTurn * SampleRate / 1e6;
    }
  }

  void Render(std::span<float> out) {
    for (float& sample : out) sample = NextSample();
  }

  // Nothing sounds and nothing is left to fade: every further sample is exactly 0.
  bool Silent() const { return silent_; }

 private:
  float NextSample() {
    silent_ = false;
    AdvanceOscillator();
    AdvanceClicks();
    if (toneOn_) {
      envelope_ = std::min(1.0F, envelope_ + 1.0F / RampSamples);
    } else {
      envelope_ = std::max(0.0F, envelope_ - 1.0F / RampSamples);
    }
    const float input = square_.Next() * envelope_ * ToneAmplitude + clicks_.Next() + clickOffset_;
    highPassOut_ = HighPassCoefficient() * (highPassOut_ + input - highPassIn_);
    highPassIn_ = input;
    lowPassOut_ += LowPassCoefficient() * (highPassOut_ - lowPassOut_);
    ++rendered_;
    SettleWhenQuiet(input);
    return lowPassOut_;
  }

  void AdvanceOscillator() {
    if (!toneOn_ && envelope_ == 0) return;  // the phase rests until the next tone
    double next = phase_ + increment_;
    if (phase_ < 0.5 && next >= 0.5) square_.AddEdge((0.5 - phase_) / increment_, -2.0F);
    if (next >= 1.0) {
      square_.AddEdge((1.0 - phase_) / increment_, 2.0F);
      next -= 1.0;
    }
    phase_ = next;
  }

  void AdvanceClicks() {
    const double now = static_cast<double>(rendered_);
    while (!clickTimes_.empty() && clickTimes_.front() < now + 1) {
      const double fraction = std::clamp(clickTimes_.front() - now, 0.0, 0.999);
      clickTimes_.pop_front();
      clickHigh_ = !clickHigh_;
      clicks_.AddEdge(fraction, clickHigh_ ? ClickAmplitude : -ClickAmplitude);
      clickReturn_ = 0;
    }
    if (clickTimes_.empty() && clickHigh_) {
      // The cone drifts back: ramp an offset against the raised level, then fold it into the level.
      ++clickReturn_;
      clickOffset_ =
          -ClickAmplitude * std::min(1.0F, static_cast<float>(clickReturn_) / ClickReturnSamples);
      if (clickReturn_ >= ClickReturnSamples && clicks_.Settled()) {
        clicks_.ShiftLevel(-ClickAmplitude);
        clickOffset_ = 0;
        clickHigh_ = false;
      }
    }
  }

  void SettleWhenQuiet(float input) {
    constexpr float Quiet = 1e-6F;
    if (toneOn_ || envelope_ > 0 || !clickTimes_.empty() || clickHigh_ || !clicks_.Settled())
      return;
    if (std::fabs(input) > Quiet || std::fabs(highPassOut_) > Quiet ||
        std::fabs(lowPassOut_) > Quiet) {
      return;
    }
    highPassIn_ = highPassOut_ = lowPassOut_ = 0;
    silent_ = true;
  }

  static float HighPassCoefficient() {
    static const float a =
        static_cast<float>(1.0 / (1.0 + 2 * std::numbers::pi * HighPassHz / SampleRate));
    return a;
  }
  static float LowPassCoefficient() {
    static const float b =
        static_cast<float>(1.0 - std::exp(-2 * std::numbers::pi * LowPassHz / SampleRate));
    return b;
  }

  BandLimitedEdges square_{1.0F};
  BandLimitedEdges clicks_;
  double phase_ = 0;
  double increment_ = 440.0 / SampleRate;
  bool toneOn_ = false;
  float envelope_ = 0;
  std::deque<double> clickTimes_;
  bool clickHigh_ = false;
  int clickReturn_ = 0;
  float clickOffset_ = 0;
  float highPassIn_ = 0;
  float highPassOut_ = 0;
  float lowPassOut_ = 0;
  int64_t rendered_ = 0;
  bool silent_ = true;
};

}  // namespace korvanex
