// The PC speaker through the sound card: opening the device and keeping its queue topped up.
#include "window/audio_output.h"

#include <cstring>

namespace korvanex {
namespace {

// 256 samples at 48 kHz: about 5 ms a buffer, small enough for a latency well under 40 ms.
constexpr Uint16 DeviceBufferSamples = 256;
// Pumping more often than this only adds calls; changes keep their exact times anyway.
constexpr int64_t MinimumPumpSpacingMicros = 2000;

}  // namespace

AudioOutput::AudioOutput(int volumePercent) : gain_(static_cast<float>(volumePercent) / 100.0f) {
  if (!audio_.Ready() || volumePercent <= 0) return;
  // ALSA without a sound card lists nothing, and opening its default device would only fill the
  // terminal with the library's complaints: no device, no sound.
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver != nullptr && std::strcmp(driver, "alsa") == 0 && SDL_GetNumAudioDevices(0) == 0) {
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = SpeakerStream::SampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = DeviceBufferSamples;
  wanted.callback = nullptr;  // fed with SDL_QueueAudio from the main thread
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void AudioOutput::Tone(int64_t nowMicros, int hz) {
  if (device_ == 0) return;
  stream_.Tone(nowMicros, hz);
  Pump(nowMicros);
}

void AudioOutput::Clicks(int64_t nowMicros, int count) {
  if (device_ == 0) return;
  stream_.Clicks(nowMicros, count);
  Pump(nowMicros);
}

void AudioOutput::Pump(int64_t nowMicros) {
  if (device_ == 0 || !stream_.Running()) return;
  if (nowMicros - lastPumpMicros_ < MinimumPumpSpacingMicros) return;
  lastPumpMicros_ = nowMicros;
  const int64_t queued = SDL_GetQueuedAudioSize(device_) / sizeof(float);
  samples_.clear();
  stream_.Fill(nowMicros, queued, samples_);
  if (gain_ != 1.0f) {
    for (float& sample : samples_) sample *= gain_;
  }
  if (!samples_.empty()) {
    SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size() * sizeof(float)));
  }
}

}  // namespace korvanex
