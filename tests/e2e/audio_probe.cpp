// Reads what SDL's disk audio driver wrote (48 kHz mono float) and lists the tones in it.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: audio_probe FILE  (prints: start_ms duration_ms hz peak)\n", stderr);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) return 1;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::copy(bytes.begin(), bytes.begin() + samples.size() * sizeof(float),
            reinterpret_cast<char*>(samples.data()));
  constexpr int Rate = 48000;
  constexpr size_t Window = Rate / 100;  // 10 ms pieces, each with its zero-crossing pitch
  // Neighbouring pieces of about the same pitch make one tone.
  long start = -1;
  long pieces = 0;
  double pitchSum = 0;
  float peak = 0;
  auto finish = [&] {
    if (start >= 0 && pieces >= 2) {
      std::printf("%ld %ld %.0f %.3f\n", start * 10, pieces * 10, pitchSum / pieces, peak);
    }
    start = -1;
    pieces = 0;
    pitchSum = 0;
    peak = 0;
  };
  for (size_t begin = 0; begin + Window <= samples.size(); begin += Window) {
    float loudest = 0;
    int crossings = 0;
    for (size_t i = begin; i < begin + Window; ++i) {
      loudest = std::max(loudest, std::fabs(samples[i]));
      // Each crossing counts in the piece where it ends, also across the pieces' borders.
      if (i > 0 && (samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    }
    const double hz = crossings * 50.0;  // two crossings a period, 100 pieces a second
    const bool sounding = loudest > 0.01F && crossings > 0;
    if (sounding && start >= 0 && std::fabs(hz - pitchSum / pieces) <= 0.15 * hz + 60) {
      ++pieces;
      pitchSum += hz;
      peak = std::max(peak, loudest);
      continue;
    }
    finish();
    if (sounding) {
      start = static_cast<long>(begin / Window);
      pieces = 1;
      pitchSum = hz;
      peak = loudest;
    }
  }
  finish();
  return 0;
}
