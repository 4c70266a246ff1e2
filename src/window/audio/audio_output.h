// The PC speaker through the sound card: synthesised on the card's own thread, the stream kept
// open while a game sounds and closed after a long silence.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <thread>

#include "sound_output/speaker_stream.h"
#include "window/audio/pulse_playback.h"
#include "window/audio/speaker_onsets.h"
#include "window/sdl_handles.h"

namespace korvanex {

class AudioOutput {
 public:
  // After this long without a sound the stream is closed (waiting on the title or in a paused
  // game); the next change opens it again. Shorter pauses keep it: through PulseAudio paused,
  // costing nothing, elsewhere playing silence.
  static constexpr int64_t CloseAfterSilenceMicros = 30000000;

  // Prepares the sound at the player's loudness (0 to 100; 0 is muted); the stream itself opens
  // with the first sound. Without a sound device the game is silent and nothing fails.
  explicit AudioOutput(int volumePercent, PulsePlayback::Timing timing = {});
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // The speaker changes now: a tone of hz (0 for silence), or a burst of clicks.
  void Tone(int hz);
  void Clicks(int count);
  // Closes SDL's device once the speaker has been silent long enough; call it now and then (the
  // PulseAudio stream keeps its own time).
  void Pump();

  // Loudness from 0 (silent) to 1 (the speaker as synthesised); muted, nothing sounds.
  void SetGain(float gain);
  void SetMuted(bool muted);

  // Whether a stream or device is open (or opening) now, and how many have been opened so far.
  bool DeviceOpen() const;
  int StreamsOpened() const;

 private:
  static void Callback(void* self, Uint8* stream, int length);
  static int64_t ClockMicros();
  // On the card's thread: the next samples, at the player's loudness.
  void Fill(std::span<float> samples);
  // Whether a change can be played: starts opening SDL's device if it is closed and may be
  // opened.
  bool Ready();
  SDL_AudioDeviceID OpenDevice();
  // Takes the device the opening thread opened; answers whether it did.
  bool AdoptOpenedDevice();
  void CloseDevice();

  SpeakerStream stream_;
  std::atomic<float> gain_{1.0F};
  bool muted_ = false;
  // Through the session's sound server where there is one; otherwise through SDL's device.
  std::unique_ptr<PulsePlayback> pulse_;
  std::optional<SdlSubsystem> audio_;
  bool usable_ = false;
  // SDL's disk writer starts its file anew on every opening: it stays open, so the file keeps
  // everything played.
  bool keepOpen_ = false;
  SDL_AudioDeviceID device_ = 0;
  // The thread that opens the device, while it does and until the device is taken.
  std::thread opener_;
  std::atomic<bool> opening_{false};
  std::atomic<SDL_AudioDeviceID> opened_{0};
  int devicesOpened_ = 0;
  int64_t lastChangeMicros_ = 0;
  int64_t nextOpenAttemptMicros_ = 0;
  // The speaker's onsets for a benchmark, where one asked for them; none otherwise.
  std::unique_ptr<SpeakerOnsetLog> onsets_;
};

}  // namespace korvanex
