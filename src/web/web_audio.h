// The PC speaker through Web Audio: the shared synthesis, queued a little ahead of the audio clock.
#pragma once

#include <cstdint>
#include <vector>

#include "sound_output/speaker_stream.h"

namespace korvanex {

class WebAudio {
 public:
  // While sound plays, Pump must run at least this often so the queue never runs dry.
  static constexpr int64_t PumpIntervalMicros = 16000;
  // How far ahead of the audio clock the queue is kept: a few pumps, so a late one is not heard.
  static constexpr int LeadSamples = SpeakerStream::SampleRate * 48 / 1000;

  // Browsers let a page make sound only after a key or a click: the audio context is made (or
  // resumed) then. Until it runs the game is silent.
  void Unlock();

  void Tone(int64_t nowMicros, int hz);
  void Clicks(int64_t nowMicros, int count);
  // Queues what is due by now; rests the context after a while of silence.
  void Pump(int64_t nowMicros);
  // Sound is playing or about to: keep pumping.
  bool Busy() { return running_ && !stream_.Quiet(); }

 private:
  // After this long without sound the context rests.
  static constexpr int64_t RestAfterMicros = 2000000;

  // Whether the audio context runs; the moment it first does, the stream starts.
  bool Running(int64_t nowMicros);
  // The context was resting: it runs again, for a sound to come.
  void Wake();

  bool running_ = false;
  bool resting_ = false;
  int toneHz_ = 0;
  SpeakerStream stream_;
  std::vector<float> samples_;
  int64_t lastPumpMicros_ = -PumpIntervalMicros;
};

}  // namespace korvanex
