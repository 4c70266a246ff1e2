// Turns timed speaker changes into a steady stream of samples a little ahead of the sound card.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <span>
#include <vector>

#include "frontend/speaker_synth.h"

namespace korvanex {

// The program's speaker changes carry the time they happened; each lands in the stream exactly
// that long after the previous one (a one-tick pitch step lasts one tick of samples), a fixed lead
// later than it happened. The sound card's queue is kept at about that lead: the stream follows the
// card when the two clocks drift apart.
class SpeakerStream {
 public:
  static constexpr int SampleRate = SpeakerSynth::SampleRate;
  static constexpr int64_t LeadMicros = 20000;
  // How far the queue may stray from the lead before the stream follows the card again.
  static constexpr int64_t ToleranceMicros = 10000;
  // A change found late (the stream was idle) is placed at most this long before now.
  static constexpr int64_t LateStartMicros = 10000;

  void Tone(int64_t atMicros, int hz) { events_.push_back({atMicros, hz, 0}); }
  void Clicks(int64_t atMicros, int count) { events_.push_back({atMicros, 0, count}); }

  // Appends to `out` the samples due by nowMicros; `queuedSamples` is what the card still holds.
  void Fill(int64_t nowMicros, int64_t queuedSamples, std::vector<float>& out) {
    if (!running_) {
      if (events_.empty() && synth_.Silent()) return;
      const int64_t start = events_.empty()
                                ? nowMicros
                                : std::max(events_.front().Micros, nowMicros - LateStartMicros);
      Rebase(start, written_ + MicrosToSamples(LeadMicros));
      running_ = true;
    } else {
      const int64_t ideal = written_ - queuedSamples + MicrosToSamples(LeadMicros);
      if (std::llabs(SampleAt(nowMicros) - ideal) > MicrosToSamples(ToleranceMicros)) {
        Rebase(nowMicros, ideal);
      }
    }
    const int64_t target = SampleAt(nowMicros);
    while (written_ < target) {
      if (!events_.empty() && SampleAt(events_.front().Micros) <= written_) {
        Apply(events_.front());
        events_.pop_front();
        continue;
      }
      const int64_t end =
          events_.empty() ? target : std::min(target, SampleAt(events_.front().Micros));
      const size_t begin = out.size();
      out.resize(begin + static_cast<size_t>(end - written_));
      synth_.Render(std::span<float>(out).subspan(begin));
      written_ = end;
    }
    // Changes due at the write head take effect before the next sample.
    while (!events_.empty() && SampleAt(events_.front().Micros) <= written_) {
      Apply(events_.front());
      events_.pop_front();
    }
    if (events_.empty() && synth_.Silent()) running_ = false;
  }

  // The stream has something to play: the card's queue must be topped up regularly.
  bool Running() const { return running_ || !events_.empty(); }

 private:
  struct Event {
    int64_t Micros;
    int Hz;
    int ClickCount;
  };

  static int64_t MicrosToSamples(int64_t micros) { return micros * SampleRate / 1000000; }
  int64_t SampleAt(int64_t micros) const {
    return baseSample_ + MicrosToSamples(micros - baseMicros_);
  }
  void Rebase(int64_t micros, int64_t sample) {
    baseMicros_ = micros;
    baseSample_ = sample;
  }
  void Apply(const Event& event) {
    if (event.ClickCount > 0) {
      synth_.Clicks(event.ClickCount);
    } else {
      synth_.SetTone(event.Hz);
    }
  }

  SpeakerSynth synth_;
  std::deque<Event> events_;
  bool running_ = false;
  int64_t written_ = 0;
  int64_t baseMicros_ = 0;
  int64_t baseSample_ = 0;
};

}  // namespace korvanex
