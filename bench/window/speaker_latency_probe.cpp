// Measures the window's speaker path against a PulseAudio null sink: the time from a speaker
// change to its sound at the sink's monitor, and the gaps (underruns) in a long sounding siren.
// Built by bench/window_benchmark.sh against a source tree's audio output, old or new.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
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

// The monitor's samples with the time each was played at the sink.
struct Recording {
  std::mutex Lock;
  std::vector<float> Samples;
  std::vector<int64_t> Times;  // of every 48th sample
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
  pa_simple* source = pa_simple_new(nullptr, "latency probe", PA_STREAM_RECORD,
                                    monitor ? monitor : "probe.monitor", "monitor", &spec, nullptr,
                                    &attributes, &error);
  if (source == nullptr) {
    std::fprintf(stderr, "cannot record the monitor: %s\n", pa_strerror(error));
    return 1;
  }
  Recording recording;
  std::atomic<bool> stop{false};
  std::thread recorder(Record, source, std::ref(recording), std::ref(stop));

  std::unique_ptr<korvanex::AudioOutput> output;
  if constexpr (std::is_constructible_v<korvanex::AudioOutput, int>) {
    output = std::make_unique<korvanex::AudioOutput>(100);
  } else {
    output = std::make_unique<korvanex::AudioOutput>();
  }
  Wait(*output, 500000);
  // The null sink's monitor settles its timing over the first seconds: trials not counted.
  for (int i = 0; i < 12; ++i) {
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
  const int64_t sirenStart = Micros();
  const int64_t tick = 54925;
  for (int64_t step = 0; Micros() - sirenStart < sirenSeconds * 1000000LL; ++step) {
    Tone(*output, 600 + static_cast<int>(step % 8) * 100);
    Wait(*output, sirenStart + (step + 1) * tick - Micros());
  }
  const int64_t sirenEnd = Micros();
  Tone(*output, 0);
  Wait(*output, 300000);
  stop = true;
  recorder.join();
  pa_simple_free(source);

  std::lock_guard guard(recording.Lock);
  auto timeOf = [&](size_t sample) {
    return recording.Times[sample / 48] + static_cast<int64_t>(sample % 48) * 1000000 / Rate;
  };
  auto sampleAt = [&](int64_t micros) {
    const auto it = std::lower_bound(recording.Times.begin(), recording.Times.end(), micros);
    return static_cast<size_t>(it - recording.Times.begin()) * 48;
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
  for (size_t i = sirenFrom; i < sirenTo; ++i) {
    run = recording.Samples[i] == 0.0F ? run + 1 : 0;
    if (run == Rate / 500) ++gaps;
  }
  std::sort(latencies.begin(), latencies.end());
  if (latencies.empty()) {
    std::puts("no tone heard");
    return 1;
  }
  std::printf("%.1f %.1f %.1f %d %zu\n", latencies.front(), latencies[latencies.size() / 2],
              latencies.back(), gaps, latencies.size());
  return 0;
}
