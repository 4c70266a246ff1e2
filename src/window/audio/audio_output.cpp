// The PC speaker through the sound card: choosing the way to the card, opening and closing SDL's
// device, the samples at the player's loudness.
#include "window/audio/audio_output.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "window/audio/audio_thread_priority.h"

namespace korvanex {
namespace {

// 384 samples at 48 kHz: 8 ms a buffer, about the time from a change to its sound at the card;
// smaller buffers run dry on a loaded machine (measured by bench/window_benchmark.sh).
constexpr Uint16 DeviceBufferSamples = 384;
// A device that would not open is not tried again for this long.
constexpr int64_t RetryOpenMicros = 5000000;

// The sound server directly, unless the player chose another of SDL's drivers.
bool SoundServerWanted() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver == nullptr || *driver == '\0' || std::strcmp(driver, "pulseaudio") == 0 ||
         std::strcmp(driver, "pulse") == 0;
}

}  // namespace

AudioOutput::AudioOutput(int volumePercent, PulsePlayback::Timing timing) {
  SetGain(static_cast<float>(volumePercent) / 100.0F);
  muted_ = volumePercent <= 0;
  onsets_ = SpeakerOnsetLog::FromEnvironment(ClockMicros());
  if (SoundServerWanted()) {
    pulse_ = PulsePlayback::Connect(
        SpeakerStream::SampleRate, timing, [this](std::span<float> samples) { Fill(samples); },
        [this] { return stream_.Idle(); }, [this] { stream_.Discard(); });
    if (pulse_) return;
  }
  audio_.emplace(SDL_INIT_AUDIO);
  if (!audio_->Ready()) return;
  // ALSA without a sound card lists nothing, and opening its default device would only fill the
  // terminal with the library's complaints: no device, no sound.
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver != nullptr && std::strcmp(driver, "alsa") == 0 && SDL_GetNumAudioDevices(0) == 0) {
    return;
  }
  usable_ = true;
  keepOpen_ = driver != nullptr && std::strcmp(driver, "disk") == 0;
  if (keepOpen_ && !muted_) {
    device_ = OpenDevice();
    if (device_ != 0) ++devicesOpened_;
  }
}

AudioOutput::~AudioOutput() {
  pulse_.reset();  // its thread stops before the stream it fills from goes
  CloseDevice();
}

int64_t AudioOutput::ClockMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void AudioOutput::Fill(std::span<float> samples) {
  stream_.Pull(ClockMicros(), samples);
  const float gain = gain_.load(std::memory_order_relaxed);
  if (gain != 1.0F) {
    for (float& sample : samples) sample *= gain;
  }
}

void AudioOutput::Callback(void* self, Uint8* stream, int length) {
  // Once on each thread SDL calls back on (a device opened again may have a new one); a request
  // to RealtimeKit is one round trip to it, before the first buffer. Beside a load on every core,
  // an ordinary thread here let the card run dry every minute or two.
  thread_local const bool raised = RaiseToRealTimePriority();
  static_cast<void>(raised);
  static_cast<AudioOutput*>(self)->Fill(std::span<float>(
      reinterpret_cast<float*>(stream), static_cast<size_t>(length) / sizeof(float)));
}

SDL_AudioDeviceID AudioOutput::OpenDevice() {
  SDL_AudioSpec wanted{};
  wanted.freq = SpeakerStream::SampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = DeviceBufferSamples;
  wanted.callback = &AudioOutput::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // The stream's format exactly: SDL converts for the card if it must.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device != 0) SDL_PauseAudioDevice(device, 0);
  return device;
}

bool AudioOutput::Ready() {
  if (muted_) return false;
  if (pulse_) return pulse_->Usable();
  if (device_ != 0) return true;
  if (opener_.joinable()) {
    // Changes wait in the stream until the device plays them.
    if (opening_.load()) return true;
    return AdoptOpenedDevice();
  }
  if (!usable_) return false;
  const int64_t now = ClockMicros();
  if (now < nextOpenAttemptMicros_) return false;
  // Opening a device takes the sound server a round trip or two: off the game's thread.
  opening_.store(true);
  opener_ = std::thread([this] {
    opened_.store(OpenDevice());
    opening_.store(false);
  });
  return true;
}

bool AudioOutput::AdoptOpenedDevice() {
  opener_.join();
  device_ = opened_.exchange(0);
  if (device_ == 0) {
    // Nothing plays what waits: dropped, and no device is tried for a while.
    stream_.Reset();
    nextOpenAttemptMicros_ = ClockMicros() + RetryOpenMicros;
    return false;
  }
  ++devicesOpened_;
  lastChangeMicros_ = ClockMicros();
  return true;
}

void AudioOutput::CloseDevice() {
  if (opener_.joinable()) {
    opener_.join();
    device_ = opened_.exchange(0);
  }
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // waits for the callback to return: none runs afterwards
  device_ = 0;
}

void AudioOutput::Tone(int hz) {
  if (!Ready()) return;
  lastChangeMicros_ = ClockMicros();
  stream_.Tone(lastChangeMicros_, hz);
  if (pulse_) pulse_->Wake();
  if (onsets_) onsets_->Tone(lastChangeMicros_, hz);
}

void AudioOutput::Clicks(int count) {
  if (!Ready()) return;
  lastChangeMicros_ = ClockMicros();
  stream_.Clicks(lastChangeMicros_, count);
  if (pulse_) pulse_->Wake();
  if (onsets_ && count > 0) onsets_->Clicks(lastChangeMicros_);
}

void AudioOutput::Pump() {
  if (opener_.joinable() && !opening_.load()) AdoptOpenedDevice();
  if (device_ == 0 || keepOpen_) return;
  if (ClockMicros() - lastChangeMicros_ < CloseAfterSilenceMicros || !stream_.Quiet()) return;
  CloseDevice();
}

void AudioOutput::SetGain(float gain) {
  gain_.store(std::clamp(gain, 0.0F, 1.0F), std::memory_order_relaxed);
}

void AudioOutput::SetMuted(bool muted) {
  if (muted && !muted_ && pulse_) {
    // The card's thread may be playing: a last change silences the speaker there.
    const int64_t now = ClockMicros();
    stream_.Tone(now, 0);
    pulse_->Wake();
    if (onsets_) onsets_->Tone(now, 0);
  }
  muted_ = muted;
  if (!muted_ || pulse_) return;
  CloseDevice();
  stream_.Reset();
}

bool AudioOutput::DeviceOpen() const {
  return pulse_ ? pulse_->StreamOpen() : device_ != 0 || opener_.joinable();
}

int AudioOutput::StreamsOpened() const {
  return pulse_ ? pulse_->StreamsOpened() : devicesOpened_;
}

}  // namespace korvanex
