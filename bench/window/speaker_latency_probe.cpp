// Measures the window's speaker path against a PulseAudio null sink: the time from a speaker
// change to its sound at the sink's monitor, also after a silence long enough to close the stream,
// and the gaps (underruns) in a long sounding siren. With "listen SECONDS [ONSETS]" it only listens
// to the monitor while another program (the game itself) sounds, counts the gaps there and, given
// the file of the game's speaker onsets, finds how late each was heard; with "hold"
// it keeps the null sink's pace short for the benchmark's whole run (see Hold).
// Built by bench/window_benchmark.sh against a source tree's audio output, old or new.
#include <pthread.h>
#include <pulse/error.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "window/audio/audio_output.h"
#include "window/audio/speaker_onsets.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rate = 48000;

int64_t Micros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
      .count();
}

// The monitor's samples, and for every chunk of them the time its first was played at the sink as
// guessed from when it could be read.
struct Recording {
  std::mutex Lock;
  std::vector<float> Samples;
  std::vector<int64_t> Times;
};

void Record(pa_simple* source, size_t chunkSamples, Recording& recording, std::atomic<bool>& stop) {
  std::vector<float> chunk(chunkSamples);
  while (!stop) {
    int error = 0;
    if (pa_simple_read(source, chunk.data(), chunk.size() * sizeof(float), &error) < 0) return;
    const int64_t latency = static_cast<int64_t>(pa_simple_get_latency(source, &error));
    // The chunk's last sample was played `latency` before it could be read.
    const int64_t first = Micros() - latency - static_cast<int64_t>(chunk.size()) * 1000000 / Rate;
    std::lock_guard guard(recording.Lock);
    recording.Times.push_back(first);
    recording.Samples.insert(recording.Samples.end(), chunk.begin(), chunk.end());
  }
}

// Stalls of the machine itself: a thread on every core, at real-time priority where it may have
// it, wakes every millisecond and notes each wake-up 2 ms or more late. No load of ordinary
// programs delays such a thread; its host holding the machine does. A gap in the siren that comes
// right after such a stall is the machine's, not the sound path's.
class StallWatch {
 public:
  struct Stall {
    int64_t From = 0;  // when the wake-up was due
    int64_t Late = 0;
  };
  StallWatch() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned core = 0; core < cores; ++core)
      threads_.emplace_back([this, core] { Watch(core); });
  }
  ~StallWatch() { Stop(); }
  void Stop() {
    stop_ = true;
    for (auto& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }
  std::vector<Stall> Stalls() {
    std::lock_guard guard(lock_);
    return stalls_;
  }
  bool RealTime() const { return realTime_; }

 private:
  void Watch(unsigned core) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    sched_param param{};
    param.sched_priority = 1;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) realTime_ = false;
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    while (!stop_) {
      due.tv_nsec += 1000000;
      if (due.tv_nsec >= 1000000000) {
        due.tv_nsec -= 1000000000;
        ++due.tv_sec;
      }
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      const int64_t late = (now.tv_sec - due.tv_sec) * 1000000 + (now.tv_nsec - due.tv_nsec) / 1000;
      if (late >= 2000) {
        // On the steady clock's scale, as the recording's times are.
        const int64_t dueMicros = Micros() - late;
        std::lock_guard guard(lock_);
        stalls_.push_back({dueMicros, late});
        due = now;
      }
    }
  }
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> realTime_{true};
  std::mutex lock_;
  std::vector<Stall> stalls_;
};

// Whether the thread SDL feeds the card on runs at real-time priority (-1: no such thread found),
// from the kernel's record of this process's threads.
int SoundThreadRealTime() {
  std::error_code failure;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", failure)) {
    std::ifstream file(task.path() / "stat");
    std::string stat;
    std::getline(file, stat);
    const size_t open = stat.find('(');
    const size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    const std::string name = stat.substr(open + 1, close - open - 1);
    if (name.rfind("SDLAudio", 0) != 0 && name != "KorvanexSound") continue;
    // The fields after the name begin with the third; the policy is the 41st.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int number = 3; number <= 41 && fields >> field; ++number) {
      if (number == 41) return field == "1" || field == "2" ? 1 : 0;
    }
  }
  return -1;
}

// Runs of exact silence of at least 2 ms in samples [from, to): the card ran dry there. Answers
// where each began. With `cutOnly`, only a run that cuts a sound off counts: the speaker itself
// fades out over 3 ms before it falls silent (its last sample then at most a few thousandths),
// while a card running dry stops the sound where it stands.
std::vector<size_t> Gaps(const std::vector<float>& samples, size_t from, size_t to, bool cutOnly) {
  constexpr float Faded = 0.004F;
  std::vector<size_t> starts;
  size_t run = 0;
  for (size_t i = from; i < to; ++i) {
    if (samples[i] != 0.0F) {
      run = 0;
      continue;
    }
    if (++run != Rate / 500) continue;
    const size_t start = i + 1 - run;
    if (!cutOnly || (start > 0 && std::fabs(samples[start - 1]) > Faded)) starts.push_back(start);
  }
  return starts;
}

// A stall explains a gap that begins while it lasts or up to 50 ms after it (the sound then still
// queued, about 10 ms, runs out at the sink a little later).
int GapsAfterStalls(const std::vector<int64_t>& gapStarts,
                    const std::vector<StallWatch::Stall>& stalls) {
  int explained = 0;
  for (const int64_t start : gapStarts) {
    explained +=
        std::any_of(stalls.begin(), stalls.end(),
                    [&](const auto& stall) {
                      return start >= stall.From && start <= stall.From + stall.Late + 50000;
                    })
            ? 1
            : 0;
  }
  return explained;
}

int64_t LongestStall(const std::vector<StallWatch::Stall>& stalls) {
  int64_t longest = 0;
  for (const auto& stall : stalls) longest = std::max(longest, stall.Late);
  return longest;
}

// The time of every recorded sample: the sink plays in step with the clock, so one origin gives
// them all. The guesses scatter by the recorder's own delays, and in the first seconds they run
// early (the monitor's timing settles): their median is the origin.
int64_t Origin(const Recording& recording, size_t chunkSamples) {
  std::vector<int64_t> origins;
  for (size_t chunk = 0; chunk < recording.Times.size(); ++chunk) {
    origins.push_back(recording.Times[chunk] -
                      static_cast<int64_t>(chunk * chunkSamples) * 1000000 / Rate);
  }
  if (origins.empty()) return 0;
  std::nth_element(origins.begin(), origins.begin() + origins.size() / 2, origins.end());
  return origins[origins.size() / 2];
}

// The old output is fed from the caller's thread and pumped; the new one plays by itself.
template <typename Output>
void Tone(Output& output, int hz) {
  if constexpr (requires { output.Tone(int64_t{}, 0); }) {
    output.Tone(Micros(), hz);
  } else {
    output.Tone(hz);
  }
}
template <typename Output>
void Pump(Output& output) {
  if constexpr (requires { output.Pump(int64_t{}); }) {
    output.Pump(Micros());
  } else {
    output.Pump();
  }
}
// Streams the output has opened so far; -1 where it does not count them.
template <typename Output>
int StreamsOpened(const Output& output) {
  if constexpr (requires { output.StreamsOpened(); }) {
    return output.StreamsOpened();
  } else {
    return -1;
  }
}
template <typename Output>
void Wait(Output& output, int64_t micros) {
  const int64_t until = Micros() + micros;
  while (Micros() < until) {
    Pump(output);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

pa_simple* RecordMonitor(size_t chunkSamples) {
  const char* monitor = std::getenv("KORVANEX_MONITOR");
  pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, Rate, 1};
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<uint32_t>(-1);
  attributes.fragsize = static_cast<uint32_t>(chunkSamples * sizeof(float));
  int error = 0;
  pa_simple* source =
      pa_simple_new(nullptr, "latency probe", PA_STREAM_RECORD, monitor ? monitor : "probe.monitor",
                    "monitor", &spec, nullptr, &attributes, &error);
  if (source == nullptr)
    std::fprintf(stderr, "cannot record the monitor: %s\n", pa_strerror(error));
  return source;
}

// Listens while another program sounds: the gaps in what it plays (a sound cut off by silence;
// the game's own silences fade out first), the seconds it sounded, and the machine's stalls
// meanwhile; with the file of its speaker's onsets (KORVANEX_SPEAKER_TIMES), how late they were
// heard.
int Listen(int seconds, const char* onsetsPath) {
  // The silence after which the game's stream to the server pauses (PulsePlayback's default).
  constexpr int64_t StreamPausesAfterMicros = 200000;
  // Timing does not matter here: chunks of 10 ms disturb the server's own pace less.
  constexpr size_t Chunk = 480;
  pa_simple* source = RecordMonitor(Chunk);
  if (source == nullptr) return 1;
  Recording recording;
  std::atomic<bool> stop{false};
  StallWatch stallWatch;
  std::thread recorder(Record, source, Chunk, std::ref(recording), std::ref(stop));
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  stallWatch.Stop();
  stop = true;
  recorder.join();
  pa_simple_free(source);
  std::lock_guard guard(recording.Lock);
  const int64_t origin = Origin(recording, Chunk);
  const std::vector<size_t> gaps =
      Gaps(recording.Samples, Rate / 2, recording.Samples.size(), true);
  std::vector<int64_t> gapStarts;
  for (const size_t start : gaps)
    gapStarts.push_back(origin + static_cast<int64_t>(start) * 1000000 / Rate);
  size_t sounding = 0;
  for (const float sample : recording.Samples) sounding += sample != 0.0F ? 1 : 0;
  const std::vector<StallWatch::Stall> stalls = stallWatch.Stalls();
  // All onsets; those after a silence short enough that the stream played on (silence); those after
  // a longer one, which had paused it.
  korvanex::OnsetMatch heard;
  korvanex::OnsetMatch playing;
  korvanex::OnsetMatch paused;
  if (onsetsPath != nullptr) {
    // The game writes its onsets out about once a second: the last second's are there by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    std::ifstream file(onsetsPath);
    const std::vector<korvanex::SpeakerOnset> onsets = korvanex::ReadSpeakerOnsets(file);
    std::vector<korvanex::SpeakerOnset> afterShort;
    std::vector<korvanex::SpeakerOnset> afterLong;
    for (const auto& onset : onsets) {
      (onset.SilenceMicros < StreamPausesAfterMicros ? afterShort : afterLong).push_back(onset);
    }
    // The first half second left out, as for the gaps: the monitor's timing settles.
    const size_t skipped = std::min<size_t>(Rate / 2, recording.Samples.size());
    const auto samples = std::span<const float>(recording.Samples).subspan(skipped);
    const int64_t from = origin + static_cast<int64_t>(skipped) * 1000000 / Rate;
    heard = korvanex::MatchSpeakerOnsets(onsets, samples, Rate, from);
    playing = korvanex::MatchSpeakerOnsets(afterShort, samples, Rate, from);
    paused = korvanex::MatchSpeakerOnsets(afterLong, samples, Rate, from);
  }
  const auto median = [](std::vector<double> latencies) {
    if (latencies.empty()) return -1.0;
    std::sort(latencies.begin(), latencies.end());
    return latencies[latencies.size() / 2];
  };
  const auto slowest = [](const std::vector<double>& latencies) {
    return latencies.empty() ? -1.0 : *std::max_element(latencies.begin(), latencies.end());
  };
  // The gaps, the seconds sounded, the machine's stalls, the longest in ms, the gaps right after
  // one, whether the stalls were watched at real-time priority; then the onsets heard, their
  // median and slowest latency in ms (-1: none), the onsets not heard within 100 ms and those
  // heard while another sound still played (left out); then the median and the count of those
  // after a silence the stream played through, and the same after one that paused it.
  std::printf("%zu %.1f %zu %.1f %d %d %zu %.1f %.1f %d %d %.1f %zu %.1f %zu\n", gaps.size(),
              static_cast<double>(sounding) / Rate, stalls.size(), LongestStall(stalls) / 1000.0,
              GapsAfterStalls(gapStarts, stalls), stallWatch.RealTime() ? 1 : 0,
              heard.LatenciesMs.size(), median(heard.LatenciesMs), slowest(heard.LatenciesMs),
              heard.Missed, heard.Unclear, median(playing.LatenciesMs), playing.LatenciesMs.size(),
              median(paused.LatenciesMs), paused.LatenciesMs.size());
  return 0;
}

// Holds a paused recording of the monitor until killed. A card plays on at its pace whatever it
// is given; the null sink, idle, renders as far ahead as its largest latency (2 s) and cannot take
// that back, so a stream started then waits as long before its samples are taken. A paused
// recording asking for 20 ms keeps the sink's pace that short without anything flowing to it.
int Hold() {
  pa_mainloop* loop = pa_mainloop_new();
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "latency probe hold");
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return 1;
  while (pa_context_get_state(context) != PA_CONTEXT_READY) {
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) ||
        pa_mainloop_iterate(loop, 1, nullptr) < 0) {
      return 1;
    }
  }
  const char* monitor = std::getenv("KORVANEX_MONITOR");
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, Rate, 1};
  pa_stream* stream = pa_stream_new(context, "hold", &spec, nullptr);
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<uint32_t>(-1);
  attributes.fragsize = static_cast<uint32_t>(Rate / 50 * sizeof(float));
  const auto flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
  if (pa_stream_connect_record(stream, monitor ? monitor : "probe.monitor", &attributes, flags) <
      0) {
    return 1;
  }
  return pa_mainloop_run(loop, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "hold") return Hold();
  if (argc > 2 && std::string(argv[1]) == "listen")
    return Listen(std::atoi(argv[2]), argc > 3 ? argv[3] : nullptr);
  const int trials = argc > 1 ? std::atoi(argv[1]) : 30;
  const int sirenSeconds = argc > 2 ? std::atoi(argv[2]) : 10;
  // Sounds after a silence long enough to close the stream (the cold path), each after one.
  const int coldTrials = argc > 3 ? std::atoi(argv[3]) : 1;
  constexpr size_t Chunk = 48;
  pa_simple* source = RecordMonitor(Chunk);
  if (source == nullptr) return 1;
  Recording recording;
  const int64_t recordingStart = Micros();
  std::atomic<bool> stop{false};
  std::thread recorder(Record, source, Chunk, std::ref(recording), std::ref(stop));

  std::unique_ptr<korvanex::AudioOutput> output;
  if constexpr (std::is_constructible_v<korvanex::AudioOutput, int>) {
    output = std::make_unique<korvanex::AudioOutput>(100);
  } else {
    output = std::make_unique<korvanex::AudioOutput>();
  }
  Wait(*output, 500000);
  // The monitor's timing settles over the first seconds: trials not counted.
  constexpr int64_t SettleMicros = 3000000;
  for (int i = 0; i < 12 || Micros() - recordingStart < SettleMicros; ++i) {
    Wait(*output, 150000);
    Tone(*output, 1000);
    Wait(*output, 60000);
    Tone(*output, 0);
  }
  // Latency: a tone from silence, at moments unrelated to the card's pulls.
  std::vector<int64_t> changes;
  for (int i = 0; i < trials; ++i) {
    Wait(*output, 150000 + (i * 7919) % 97 * 1000);
    changes.push_back(Micros());
    Tone(*output, 1000);
    Wait(*output, 60000);
    Tone(*output, 0);
  }
  Wait(*output, 300000);
  // Underruns: a siren of one-tick steps, sounding throughout.
  StallWatch stallWatch;
  const int64_t sirenStart = Micros();
  const int64_t tick = 54925;
  for (int64_t step = 0; Micros() - sirenStart < sirenSeconds * 1000000LL; ++step) {
    Tone(*output, 600 + static_cast<int>(step % 8) * 100);
    Wait(*output, sirenStart + (step + 1) * tick - Micros());
  }
  const int64_t sirenEnd = Micros();
  const int soundThreadRealTime = SoundThreadRealTime();
  stallWatch.Stop();
  Tone(*output, 0);
  // The cold path: the stream closed by a long silence, then a tone.
  std::vector<int64_t> coldChanges;
  int closed = 0;
  for (int i = 0; i < coldTrials; ++i) {
    Wait(*output, korvanex::AudioOutput::CloseAfterSilenceMicros + 500000 + i * 7919 % 97 * 100);
    closed += output->DeviceOpen() ? 0 : 1;
    coldChanges.push_back(Micros());
    Tone(*output, 1000);
    Wait(*output, 60000);
    Tone(*output, 0);
  }
  const int streams = StreamsOpened(*output);
  Wait(*output, 300000);
  stop = true;
  recorder.join();
  pa_simple_free(source);

  std::lock_guard guard(recording.Lock);
  if (recording.Times.empty()) {
    std::puts("nothing recorded");
    return 1;
  }
  const int64_t origin = Origin(recording, Chunk);
  auto timeOf = [&](size_t sample) {
    return origin + static_cast<int64_t>(sample) * 1000000 / Rate;
  };
  auto sampleAt = [&](int64_t micros) {
    return static_cast<size_t>(std::max<int64_t>(0, (micros - origin) * Rate / 1000000));
  };
  auto latenciesOf = [&](const std::vector<int64_t>& of) {
    std::vector<double> latencies;
    for (const int64_t change : of) {
      for (size_t i = sampleAt(change - 20000); i < recording.Samples.size(); ++i) {
        if (std::fabs(recording.Samples[i]) > 0.01F) {
          latencies.push_back((timeOf(i) - change) / 1000.0);
          break;
        }
      }
    }
    std::sort(latencies.begin(), latencies.end());
    return latencies;
  };
  const std::vector<double> latencies = latenciesOf(changes);
  const std::vector<double> cold = latenciesOf(coldChanges);
  // A gap: 2 ms or more of exact silence while the siren sounds.
  const size_t sirenFrom = sampleAt(sirenStart + 50000);
  const size_t sirenTo = std::min(sampleAt(sirenEnd), recording.Samples.size());
  std::vector<int64_t> gapStarts;
  for (const size_t start : Gaps(recording.Samples, sirenFrom, sirenTo, false))
    gapStarts.push_back(timeOf(start));
  const std::vector<StallWatch::Stall> stalls = stallWatch.Stalls();
  if (latencies.empty()) {
    std::puts("no tone heard");
    return 1;
  }
  // The latencies, the gaps, the tones heard; then the machine's stalls, the longest in ms, the
  // gaps that came right after one, whether the stalls were watched at real-time priority, and
  // whether the card was fed at real-time priority; then the slowest latency after a long silence
  // (-1: none heard), how many of those silences had closed the stream, and the streams opened in
  // all (-1: not counted).
  std::printf("%.1f %.1f %.1f %zu %zu %zu %.1f %d %d %d %.1f %d %d\n", latencies.front(),
              latencies[latencies.size() / 2], latencies.back(), gapStarts.size(), latencies.size(),
              stalls.size(), LongestStall(stalls) / 1000.0, GapsAfterStalls(gapStarts, stalls),
              stallWatch.RealTime() ? 1 : 0, soundThreadRealTime, cold.empty() ? -1.0 : cold.back(),
              closed, streams);
  return 0;
}
