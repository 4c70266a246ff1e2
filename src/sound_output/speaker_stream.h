// Turns timed speaker changes from the program's thread into samples on the sound card's thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "sound_output/single_producer_queue.h"
#include "sound_output/speaker_synth.h"

namespace korvanex {

// The program's speaker changes carry the time they happened (one clock, any origin). The sound
// card asks for samples when it needs them, saying when it asks; a pull covers the time since
// about the previous pull, so every change lands in the samples exactly that long after the one
// before it (a one-tick pitch step lasts one tick of samples) and is heard one pull later than it
// happened, plus what the card itself holds. When the two clocks drift apart the stream follows
// the card.
//
// Tone, Clicks and Quiet are for one thread (the producer), Pull for one other (the consumer).
// Nothing locks.
class SpeakerStream {
 public:
  static constexpr int SampleRate = SpeakerSynth::SampleRate;
  // How far the card's pulls may stray from the stream's clock before the stream follows at once;
  // within it, the stream creeps towards the card two samples per pull.
  static constexpr int64_t ToleranceMicros = 10000;

  // Producer side: the speaker changes at atMicros. A change the queue cannot take now waits on
  // the producer's side for the next one (the consumer drains the queue every few milliseconds).
  void Tone(int64_t atMicros, int hz) { Add({atMicros, false, hz}); }
  void Clicks(int64_t atMicros, int count) {
    if (count > 0) Add({atMicros, true, count});
  }

  // Consumer side: fills `out` with the samples the card plays next; nowMicros is when it asks.
  void Pull(int64_t nowMicros, std::span<float> out) {
    const auto size = static_cast<int64_t>(out.size());
    // The samples of this pull stand for the time of one pull before now.
    const int64_t from = nowMicros - SamplesToMicros(size);
    if (!running_) {
      const auto first = events_.Front();
      if (!first && synth_.Silent()) {
        std::fill(out.begin(), out.end(), 0.0F);
        quiet_.store(true, std::memory_order_release);
        return;
      }
      // Starting from rest: a change found late is placed at the first sample, never lost.
      Rebase(first ? std::max(first->Micros, from) : from, written_);
      running_ = true;
      quiet_.store(false, std::memory_order_release);
    } else {
      const int64_t drift = SampleAt(from) - written_;
      if (std::llabs(drift) > MicrosToSamples(ToleranceMicros)) {
        Rebase(from, written_);
      } else if (std::llabs(drift) > size / 2) {
        baseSample_ -= drift > 0 ? 2 : -2;
      }
    }
    const int64_t end = written_ + size;
    size_t filled = 0;
    while (written_ < end) {
      ApplyDue();
      const auto next = events_.Front();
      const int64_t until = next ? std::clamp(SampleAt(next->Micros), written_ + 1, end) : end;
      const auto count = static_cast<size_t>(until - written_);
      synth_.Render(out.subspan(filled, count));
      filled += count;
      written_ = until;
    }
    // Changes due at the write head take effect before the next sample.
    ApplyDue();
    if (events_.Empty() && synth_.Silent()) {
      running_ = false;
      quiet_.store(true, std::memory_order_release);
    }
  }

  // Producer side: hands on what waits; then answers whether nothing sounds and no change waits,
  // so that the card may stop until the next change.
  bool Quiet() {
    HandOver();
    return quiet_.load(std::memory_order_acquire) && events_.Empty() && waiting_.empty();
  }

  // Consumer side: nothing sounds and no change waits, so that the card may pause.
  bool Idle() const { return !running_ && events_.Empty(); }
  // Consumer side: drops the changes that wait and silences the synthesis, when no card can play
  // them.
  void Discard() {
    while (events_.Front()) events_.Pop();
    synth_ = SpeakerSynth();
    running_ = false;
    quiet_.store(true, std::memory_order_release);
  }

  // Drops every change not yet played and silences the synthesis; only while no consumer runs.
  void Reset() {
    waiting_.clear();
    Discard();
  }

 private:
  struct Event {
    int64_t Micros = 0;
    bool IsClicks = false;
    int Value = 0;  // the tone's hz, or the number of clicks
  };
  // Ample: the consumer drains it every few milliseconds, the program changes the speaker at most
  // a few times a tick.
  static constexpr size_t QueueCapacity = 1024;

  static int64_t MicrosToSamples(int64_t micros) { return micros * SampleRate / 1000000; }
  static int64_t SamplesToMicros(int64_t samples) { return samples * 1000000 / SampleRate; }
  int64_t SampleAt(int64_t micros) const {
    return baseSample_ + MicrosToSamples(micros - baseMicros_);
  }
  void Rebase(int64_t micros, int64_t sample) {
    baseMicros_ = micros;
    baseSample_ = sample;
  }

  void Add(const Event& event) {
    waiting_.push_back(event);
    HandOver();
  }
  void HandOver() {
    size_t sent = 0;
    while (sent < waiting_.size() && events_.Push(waiting_[sent])) ++sent;
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<ptrdiff_t>(sent));
  }

  void ApplyDue() {
    for (auto event = events_.Front(); event && SampleAt(event->Micros) <= written_;
         event = events_.Front()) {
      if (event->IsClicks) {
        synth_.Clicks(event->Value);
      } else {
        synth_.SetTone(event->Value);
      }
      events_.Pop();
    }
  }

  // Shared between the two threads.
  SingleProducerQueue<Event, QueueCapacity> events_;
  std::atomic<bool> quiet_{true};
  // The producer's own.
  std::vector<Event> waiting_;
  // The consumer's own.
  SpeakerSynth synth_;
  bool running_ = false;
  int64_t written_ = 0;
  int64_t baseMicros_ = 0;
  int64_t baseSample_ = 0;
};

}  // namespace korvanex
