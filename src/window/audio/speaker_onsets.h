// The moments the speaker starts to sound after a silence, written where KORVANEX_SPEAKER_TIMES
// names a file, and matched with a recording of what the card played: how late the game is heard.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace korvanex {

// A change from silence to a tone: when it happened (the monotonic clock, in microseconds), its
// pitch, and how long the speaker had been silent before it.
struct SpeakerOnset {
  int64_t Micros = 0;
  int Hz = 0;
  int64_t SilenceMicros = 0;
};

// Notes every onset as a line "MICROS HZ SILENCE_MICROS" in a buffered file, on the thread that
// changes the speaker; the file is written out at an onset a second after the last time, and when
// the log goes.
class SpeakerOnsetLog {
 public:
  // The log KORVANEX_SPEAKER_TIMES names; nullptr when it names none or the file cannot be made.
  static std::unique_ptr<SpeakerOnsetLog> FromEnvironment(int64_t nowMicros) {
    const char* path = std::getenv("KORVANEX_SPEAKER_TIMES");
    if (path == nullptr || *path == '\0') return nullptr;
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) return nullptr;
    return std::make_unique<SpeakerOnsetLog>(file, nowMicros);
  }
  // Takes the file; the speaker counts as silent since startMicros.
  SpeakerOnsetLog(std::FILE* file, int64_t startMicros)
      : file_(file), quietSince_(startMicros), writtenMicros_(startMicros) {
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
  }
  ~SpeakerOnsetLog() { std::fclose(file_); }
  SpeakerOnsetLog(const SpeakerOnsetLog&) = delete;
  SpeakerOnsetLog& operator=(const SpeakerOnsetLog&) = delete;

  void Tone(int64_t micros, int hz) {
    if (hz != 0 && !sounding_) {
      std::fprintf(file_, "%lld %d %lld\n", static_cast<long long>(micros), hz,
                   static_cast<long long>(micros - quietSince_));
      // Written out about once a second, so that a benchmark reads it while the game plays.
      if (micros - writtenMicros_ >= 1000000) {
        std::fflush(file_);
        writtenMicros_ = micros;
      }
    }
    if (hz == 0 && sounding_) quietSince_ = micros;
    sounding_ = hz != 0;
  }
  // A burst of clicks sounds too: the silence before the next tone counts from it.
  void Clicks(int64_t micros) {
    if (!sounding_) quietSince_ = micros;
  }

 private:
  std::FILE* file_;
  bool sounding_ = false;
  int64_t quietSince_;
  int64_t writtenMicros_;
};

// The onsets of a log, in its order; reading stops at the first line that is not one, and a last
// line without its end (still being written) is left out.
inline std::vector<SpeakerOnset> ReadSpeakerOnsets(std::istream& in) {
  std::vector<SpeakerOnset> onsets;
  std::string line;
  while (std::getline(in, line) && !in.eof()) {
    std::istringstream fields(line);
    SpeakerOnset onset;
    if (!(fields >> onset.Micros >> onset.Hz >> onset.SilenceMicros)) break;
    onsets.push_back(onset);
  }
  return onsets;
}

// How the onsets of a log were found in a recording.
struct OnsetMatch {
  std::vector<double> LatenciesMs;  // each heard onset's delay, in order
  int Missed = 0;                   // in the recording, but nothing sounded in time
  int Unclear = 0;                  // something still sounded when the onset happened
};

// Settings of the matching; the defaults suit a delay of up to some 20 ms.
struct OnsetMatching {
  // Only an onset after this much silence counts: the sound before it has been heard out by then.
  int64_t MinSilenceMicros = 30000;
  // The recording is searched from this long before the onset (it must be silent there) ...
  int64_t LeadMicros = 5000;
  // ... to this long after it.
  int64_t WithinMicros = 100000;
  // A sample louder than this is sound (the speaker fades out below it before a silence).
  float Threshold = 0.01F;
};

// Finds each onset in a recording of `rate` samples a second whose first sample was played at
// originMicros (the onsets' clock): the first sound at or after it is its sound.
inline OnsetMatch MatchSpeakerOnsets(std::span<const SpeakerOnset> onsets,
                                     std::span<const float> samples, int rate, int64_t originMicros,
                                     OnsetMatching settings = {}) {
  OnsetMatch match;
  const auto sampleAt = [&](int64_t micros) { return (micros - originMicros) * rate / 1000000; };
  const auto size = static_cast<int64_t>(samples.size());
  for (const SpeakerOnset& onset : onsets) {
    if (onset.SilenceMicros < settings.MinSilenceMicros) continue;
    const int64_t from = sampleAt(onset.Micros - settings.LeadMicros);
    const int64_t to = sampleAt(onset.Micros + settings.WithinMicros);
    if (from < 0 || to > size) continue;  // not wholly recorded
    int64_t heard = from;
    while (heard < to && std::fabs(samples[static_cast<size_t>(heard)]) <= settings.Threshold)
      ++heard;
    if (heard == to) {
      ++match.Missed;
    } else if (heard == from) {
      ++match.Unclear;
    } else {
      const int64_t heardMicros = originMicros + heard * 1000000 / rate;
      match.LatenciesMs.push_back(static_cast<double>(heardMicros - onset.Micros) / 1000.0);
    }
  }
  return match;
}

}  // namespace korvanex
