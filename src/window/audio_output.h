// The PC speaker through the sound card: SDL audio fed from the main thread, a little ahead.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "frontend/speaker_stream.h"
#include "window/sdl_handles.h"

namespace korvanex {

class AudioOutput {
 public:
  // While sound plays, Pump must run at least this often so the card never runs dry.
  static constexpr int64_t PumpIntervalMicros = 5000;

  // Opens the default sound device (or SDL's disk writer when asked for) at the player's loudness
  // (0 to 100; 0 opens no device); without one the game is silent and nothing fails.
  explicit AudioOutput(int volumePercent);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  void Tone(int64_t nowMicros, int hz);
  void Clicks(int64_t nowMicros, int count);
  // Tops up the card's queue with what is due by now.
  void Pump(int64_t nowMicros);
  // Sound is playing or about to: keep pumping.
  bool Busy() const { return device_ != 0 && stream_.Running(); }

 private:
  SdlSubsystem audio_{SDL_INIT_AUDIO};
  SDL_AudioDeviceID device_ = 0;
  SpeakerStream stream_;
  std::vector<float> samples_;
  float gain_ = 1.0f;
  int64_t lastPumpMicros_ = -PumpIntervalMicros;
};

}  // namespace korvanex
