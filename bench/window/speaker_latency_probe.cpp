// Measures the window's speaker path against a PulseAudio null sink: the time from a speaker
// change to its sound at the sink's monitor, and the gaps (underruns) in a long sounding siren.
// Built by bench/window_benchmark.sh against a source tree's audio output, old or new.
#include <pthread.h>
#include <pulse/error.h>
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
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "window/audio_output.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rate = 48000;

int64_t Micros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
      .count();
}

// The monitor's samples, and for every 48th the time it was played at the sink as guessed from
// when it could be read.
struct Recording {
  std::mutex Lock;
  std::vector<float> Samples;
  std::vector<int64_t> Times;
};

void Record(pa_simple* source, Recording& recording, std::atomic<bool>& stop) {
  std::vector<float> chunk(48);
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
    if (stat.compare(open + 1, 8, "SDLAudio") != 0) continue;
    // The fields after the name begin with the third; the policy is the 41st.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int number = 3; number <= 41 && fields >> field; ++number) {
      if (number == 41) return field == "1" || field == "2" ? 1 : 0;
    }
  }
  return -1;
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
template <typename Output>
void Wait(Output& output, int64_t micros) {
  const int64_t until = Micros() + micros;
  while (Micros() < until) {
    Pump(output);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::atoi(argv[1]) : 30;
  const int sirenSeconds = argc > 2 ? std::atoi(argv[2]) : 10;
  const char* monitor = std::getenv("KORVANEX_MONITOR");
  pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, Rate, 1};
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<uint32_t>(-1);
  attributes.fragsize = 48 * sizeof(float);
  int error = 0;
  pa_simple* source =
      pa_simple_new(nullptr, "latency probe", PA_STREAM_RECORD, monitor ? monitor : "probe.monitor",
                    "monitor", &spec, nullptr, &attributes, &error);
  if (source == nullptr) {
    std::fprintf(stderr, "cannot record the monitor: %s\n", pa_strerror(error));
    return 1;
  }
  Recording recording;
  const int64_t recordingStart = Micros();
  std::atomic<bool> stop{false};
  std::thread recorder(Record, source, std::ref(recording), std::ref(stop));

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
  Wait(*output, 300000);
  stop = true;
  recorder.join();
  pa_simple_free(source);

  std::lock_guard guard(recording.Lock);
  // The sink plays in step with the clock, so one origin gives every sample's time. The guesses
  // scatter by the recorder's own delays, and in the first seconds they run early (the monitor's
  // timing settles): their median is the origin.
  std::vector<int64_t> origins;
  for (size_t chunk = 0; chunk < recording.Times.size(); ++chunk)
    origins.push_back(recording.Times[chunk] - static_cast<int64_t>(chunk) * 1000);
  if (origins.empty()) {
    std::puts("nothing recorded");
    return 1;
  }
  std::nth_element(origins.begin(), origins.begin() + origins.size() / 2, origins.end());
  const int64_t origin = origins[origins.size() / 2];
  auto timeOf = [&](size_t sample) {
    return origin + static_cast<int64_t>(sample) * 1000000 / Rate;
  };
  auto sampleAt = [&](int64_t micros) {
    return static_cast<size_t>(std::max<int64_t>(0, (micros - origin) * Rate / 1000000));
  };
  std::vector<double> latencies;
  for (const int64_t change : changes) {
    for (size_t i = sampleAt(change - 20000); i < recording.Samples.size(); ++i) {
      if (std::fabs(recording.Samples[i]) > 0.01F) {
        latencies.push_back((timeOf(i) - change) / 1000.0);
        break;
      }
    }
  }
  // A gap: 2 ms or more of exact silence while the siren sounds.
  int gaps = 0;
  int run = 0;
  const size_t sirenFrom = sampleAt(sirenStart + 50000);
  const size_t sirenTo = std::min(sampleAt(sirenEnd), recording.Samples.size());
  std::vector<int64_t> gapStarts;
  for (size_t i = sirenFrom; i < sirenTo; ++i) {
    run = recording.Samples[i] == 0.0F ? run + 1 : 0;
    if (run == Rate / 500) {
      ++gaps;
      gapStarts.push_back(timeOf(i + 1 - static_cast<size_t>(run)));
    }
  }
  // A stall explains a gap that begins while it lasts or up to 50 ms after it (the sound then
  // still queued, about 10 ms, runs out at the sink a little later).
  const std::vector<StallWatch::Stall> stalls = stallWatch.Stalls();
  int64_t longestStall = 0;
  for (const auto& stall : stalls) longestStall = std::max(longestStall, stall.Late);
  int gapsAfterStalls = 0;
  for (const int64_t start : gapStarts) {
    const bool explained = std::any_of(stalls.begin(), stalls.end(), [&](const auto& stall) {
      return start >= stall.From && start <= stall.From + stall.Late + 50000;
    });
    gapsAfterStalls += explained ? 1 : 0;
  }
  std::sort(latencies.begin(), latencies.end());
  if (latencies.empty()) {
    std::puts("no tone heard");
    return 1;
  }
  // The latencies, the gaps, the tones heard; then the machine's stalls, the longest in ms, the
  // gaps that came right after one, whether the stalls were watched at real-time priority, and
  // whether the card was fed at real-time priority.
  std::printf("%.1f %.1f %.1f %d %zu %zu %.1f %d %d %d\n", latencies.front(),
              latencies[latencies.size() / 2], latencies.back(), gaps, latencies.size(),
              stalls.size(), longestStall / 1000.0, gapsAfterStalls, stallWatch.RealTime() ? 1 : 0,
              soundThreadRealTime);
  return 0;
}
