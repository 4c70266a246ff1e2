// Web Audio for the speaker: one context at the synthesis's rate, buffers scheduled back to back.
#include "web/web_audio.h"

#include <algorithm>

#include <emscripten.h>

// clang-format off
EM_JS(void, korvanex_audio_unlock, (int sampleRate), {
  let audio = Module.korvanexAudio;
  if (!audio) {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    // A few hundredths of a second at the device: the browser's audio threads then wake far less
    // often than for the shortest latency, and the queue ahead of it is longer still.
    const context = new Context({sampleRate: sampleRate, latencyHint: 0.02});
    // Everything the game plays passes an analyser, which the page's tests listen to.
    const analyser = context.createAnalyser();
    analyser.fftSize = 2048;
    analyser.connect(context.destination);
    audio = Module.korvanexAudio = {context: context, analyser: analyser, next: 0, played: 0};
  }
  if (audio.context.state !== "running") audio.context.resume().catch(() => {});
});

// While the game is silent for a while the context rests (its threads then stop rendering
// silence), and wakes again for the next sound.
EM_JS(void, korvanex_audio_rest, (int rest), {
  const audio = Module.korvanexAudio;
  if (!audio) return;
  if (rest && audio.context.state === "running") audio.context.suspend().catch(() => {});
  if (!rest && audio.context.state !== "running") audio.context.resume().catch(() => {});
});

// Samples still queued ahead of the audio clock; -1 while the context does not run.
EM_JS(int, korvanex_audio_queued, (int sampleRate), {
  const audio = Module.korvanexAudio;
  if (!audio || audio.context.state !== "running") return -1;
  return Math.max(0, Math.round((audio.next - audio.context.currentTime) * sampleRate));
});

EM_JS(void, korvanex_audio_play, (const float* samples, int count, int sampleRate), {
  const audio = Module.korvanexAudio;
  const buffer = audio.context.createBuffer(1, count, sampleRate);
  buffer.copyToChannel(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), 0);
  const source = audio.context.createBufferSource();
  source.buffer = buffer;
  source.connect(audio.analyser);
  const now = audio.context.currentTime;
  const start = Math.max(audio.next, now);
  source.start(start);
  audio.next = start + count / sampleRate;
  audio.played += count;
});
// clang-format on

namespace korvanex {

void WebAudio::Unlock() {
  korvanex_audio_unlock(SpeakerStream::SampleRate);
}

bool WebAudio::Running(int64_t nowMicros) {
  if (running_) return true;
  if (korvanex_audio_queued(SpeakerStream::SampleRate) < 0) return false;
  running_ = true;
  // A tone already sounding when the browser allowed sound is heard from now on.
  if (toneHz_ > 0) stream_.Tone(nowMicros, toneHz_);
  return true;
}

void WebAudio::Tone(int64_t nowMicros, int hz) {
  toneHz_ = hz;
  if (!Running(nowMicros)) return;
  Wake();
  stream_.Tone(nowMicros, hz);
  Pump(nowMicros);
}

void WebAudio::Clicks(int64_t nowMicros, int count) {
  toneHz_ = 0;
  if (!Running(nowMicros)) return;
  Wake();
  stream_.Clicks(nowMicros, count);
  Pump(nowMicros);
}

void WebAudio::Wake() {
  if (!resting_) return;
  resting_ = false;
  korvanex_audio_rest(0);
}

void WebAudio::Pump(int64_t nowMicros) {
  if (nowMicros - lastPumpMicros_ < PumpIntervalMicros / 2) return;
  if (!Running(nowMicros)) return;
  if (stream_.Quiet()) {
    if (!resting_ && nowMicros - lastPumpMicros_ >= RestAfterMicros) {
      resting_ = true;
      korvanex_audio_rest(1);
    }
    return;
  }
  lastPumpMicros_ = nowMicros;
  // The queue is topped up to the lead; the samples pulled stand for the time since the last pull.
  // While the context wakes from a rest nothing is queued: the stream places what came meanwhile
  // at its first samples.
  const int queued = korvanex_audio_queued(SpeakerStream::SampleRate);
  if (queued < 0) return;
  const int wanted = LeadSamples - queued;
  if (wanted <= 0) return;
  samples_.resize(static_cast<size_t>(wanted));
  stream_.Pull(nowMicros, samples_);
  korvanex_audio_play(samples_.data(), wanted, SpeakerStream::SampleRate);
}

}  // namespace korvanex
