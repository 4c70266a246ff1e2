// The PC speaker through the sound card: synthesised in SDL's audio callback, the device open only
// while something sounds.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "sound_output/speaker_stream.h"
#include "window/sdl_handles.h"

namespace korvanex {

class AudioOutput {
 public:
  // After this long without a sound the device is closed (a running device costs the sound server
  // and the audio thread wake-ups even while it plays silence); the next change opens it again.
  static constexpr int64_t CloseAfterSilenceMicros = 1000000;

  // Prepares SDL's audio at the player's loudness (0 to 100; 0 is muted); the device itself opens
  // with the first sound. Without a sound device the game is silent and nothing fails.
  explicit AudioOutput(int volumePercent);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // The speaker changes now: a tone of hz (0 for silence), or a burst of clicks.
  void Tone(int hz);
  void Clicks(int count);
  // Closes the device once the speaker has been silent long enough; call it now and then.
  void Pump();

  // Loudness from 0 (silent) to 1 (the speaker as synthesised); muted, the device stays closed.
  void SetGain(float gain);
  void SetMuted(bool muted);

  bool DeviceOpen() const { return device_ != 0; }

 private:
  static void Callback(void* self, Uint8* stream, int length);
  static int64_t ClockMicros();
  // Opens the device if it is closed and may be opened; answers whether it is open.
  bool EnsureOpen();
  void Close();

  SdlSubsystem audio_{SDL_INIT_AUDIO};
  bool usable_ = false;
  // SDL's disk writer starts its file anew on every opening: it stays open, so the file keeps
  // everything played.
  bool keepOpen_ = false;
  SDL_AudioDeviceID device_ = 0;
  SpeakerStream stream_;
  std::atomic<float> gain_{1.0F};
  bool muted_ = false;
  int64_t lastChangeMicros_ = 0;
  int64_t nextOpenAttemptMicros_ = 0;
};

}  // namespace korvanex
