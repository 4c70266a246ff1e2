// Tests of the window's speaker sound: pitch, band-limiting, fades, clicks, timing and hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <thread>
#include <vector>

#include "sound_output/single_producer_queue.h"
#include "sound_output/speaker_stream.h"
#include "sound_output/speaker_synth.h"

namespace korvanex {
namespace {

constexpr int Rate = SpeakerSynth::SampleRate;

std::vector<float> Render(SpeakerSynth& synth, int samples) {
  std::vector<float> out(static_cast<size_t>(samples));
  synth.Render(out);
  return out;
}

// Amplitude of the component at hz (Goertzel over a Hann-windowed block).
double AmplitudeAt(const std::vector<float>& signal, size_t begin, size_t length, double hz) {
  const double w = 2 * std::numbers::pi * hz / Rate;
  double re = 0;
  double im = 0;
  double windowSum = 0;
  for (size_t i = 0; i < length; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (length - 1));
    re += signal[begin + i] * window * std::cos(w * i);
    im += signal[begin + i] * window * std::sin(w * i);
    windowSum += window;
  }
  return 2 * std::hypot(re, im) / windowSum;
}

double Decibels(double ratio) {
  return 20 * std::log10(ratio);
}

int SignChanges(const std::vector<float>& signal, size_t begin, size_t end) {
  int changes = 0;
  for (size_t i = begin + 1; i < end; ++i) {
    if ((signal[i - 1] < 0) != (signal[i] < 0)) ++changes;
  }
  return changes;
}

float MaxStep(const std::vector<float>& signal, size_t begin, size_t end) {
  float largest = 0;
  for (size_t i = begin + 1; i < end; ++i) {
    largest = std::max(largest, std::fabs(signal[i] - signal[i - 1]));
  }
  return largest;
}

TEST(WindowSpeakerSynth, SoundsAtTheFrequencySetAtEveryPitchTheGameUses) {
  for (int hz : {100, 440, 1000, 2400, 4600, 5100}) {
    SpeakerSynth synth;
    synth.SetTone(hz);
    const std::vector<float> out = Render(synth, Rate);
    // Skip the fade-in; a square crosses zero twice a period.
    const int changes = SignChanges(out, Rate / 10, Rate);
    EXPECT_NEAR(changes, 2 * hz * 0.9, 3) << hz << " Hz";
  }
}

TEST(WindowSpeakerSynth, HighPitchesDoNotAlias) {
  // A raw 5100 Hz square at 48 kHz folds its 9th, 11th and 7th harmonics back to 2100, 8100 and
  // 12300 Hz at -19, -21 and -17 dB; the band-limited square keeps them inaudible.
  SpeakerSynth synth;
  synth.SetTone(5100);
  const std::vector<float> out = Render(synth, Rate / 2);
  const size_t begin = Rate / 10;
  const size_t length = 16384;
  const double fundamental = AmplitudeAt(out, begin, length, 5100);
  ASSERT_GT(fundamental, 0.05);
  for (double alias : {2100.0, 8100.0, 12300.0, 3900.0, 900.0}) {
    EXPECT_LT(Decibels(AmplitudeAt(out, begin, length, alias) / fundamental), -60) << alias;
  }
  // The real third harmonic is there, softened by the speaker's gentle low-pass.
  const double third = Decibels(AmplitudeAt(out, begin, length, 15300) / fundamental);
  EXPECT_LT(third, -12);
  EXPECT_GT(third, -30);
}

TEST(WindowSpeakerSynth, VolumeIsModerateAtEveryPitch) {
  for (int hz : {20, 100, 1000, 5100}) {
    SpeakerSynth synth;
    synth.SetTone(hz);
    const std::vector<float> out = Render(synth, Rate / 2);
    const float peak = *std::max_element(
        out.begin(), out.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_LT(std::fabs(peak), 0.4F) << hz << " Hz";
    EXPECT_GT(std::fabs(peak), 0.05F) << hz << " Hz";
  }
}

TEST(WindowSpeakerSynth, LowFrequenciesAreThinnedLikeARealSpeaker) {
  // A 20 Hz square through a high-pass near 120 Hz: the flat tops sag back towards zero.
  SpeakerSynth synth;
  synth.SetTone(20);
  const std::vector<float> out = Render(synth, Rate / 2);
  const size_t halfPeriod = Rate / 40;
  const size_t top = Rate / 5;  // somewhere in the steady part
  float lateInHalfPeriod = 0;
  for (size_t i = top; i < top + 2 * halfPeriod; ++i) {
    lateInHalfPeriod = std::max(lateInHalfPeriod, std::fabs(out[i]));
  }
  // Between edges the output decays to a small fraction of the square's height.
  int quietSamples = 0;
  for (size_t i = top; i < top + 2 * halfPeriod; ++i) {
    if (std::fabs(out[i]) < 0.02F) ++quietSamples;
  }
  EXPECT_GT(quietSamples, static_cast<int>(halfPeriod));
  EXPECT_GT(lateInHalfPeriod, 0.1F);
}

TEST(WindowSpeakerSynth, StartsStopsAndChangesWithoutClicks) {
  // A 50 Hz tone has long flat stretches between its edges: there, any jump is a click. The tone
  // starts, and then changes pitch or stops, in the middle of such stretches.
  constexpr size_t HalfPeriod = Rate / 100;
  for (const int next : {70, 0}) {
    SpeakerSynth synth;
    std::vector<float> out = Render(synth, 1000);
    const size_t start = out.size();
    synth.SetTone(50);
    std::vector<float> part = Render(synth, 10 * HalfPeriod + HalfPeriod / 2);
    out.insert(out.end(), part.begin(), part.end());
    const float edge = MaxStep(out, start + 2 * HalfPeriod, out.size());  // the square's own edges
    const size_t change = out.size();
    synth.SetTone(next);  // at 70 Hz the next edge comes a quarter period of 70 Hz later
    part = Render(synth, Rate / 10);
    out.insert(out.end(), part.begin(), part.end());

    const float quiet = edge * 0.05F;
    EXPECT_LE(MaxStep(out, start - 10, start + HalfPeriod - 40), quiet) << "start";
    EXPECT_LE(MaxStep(out, change - 100, change + 100), quiet) << "change to " << next;
    if (next == 0) {
      EXPECT_LE(MaxStep(out, change, out.size()), quiet) << "stop";
      EXPECT_TRUE(synth.Silent());
      EXPECT_EQ(out.back(), 0.0F);
    }
  }
}

TEST(WindowSpeakerSynth, FallsSilentAndStaysExactlyZero) {
  SpeakerSynth synth;
  EXPECT_TRUE(synth.Silent());
  synth.SetTone(1000);
  Render(synth, 480);
  EXPECT_FALSE(synth.Silent());
  synth.SetTone(0);
  Render(synth, Rate / 20);
  EXPECT_TRUE(synth.Silent());
  const std::vector<float> after = Render(synth, 1000);
  EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float v) { return v == 0.0F; }));
}

TEST(WindowSpeakerSynth, ClickBurstIsAShortCrackle) {
  SpeakerSynth synth;
  synth.Clicks(5);
  const std::vector<float> out = Render(synth, Rate / 10);
  // Energy in the first few milliseconds, then quiet.
  const size_t burstEnd = Rate * 6 / 1000;
  float burstPeak = 0;
  for (size_t i = 0; i < burstEnd; ++i) burstPeak = std::max(burstPeak, std::fabs(out[i]));
  EXPECT_GT(burstPeak, 0.05F);
  float tail = 0;
  for (size_t i = Rate * 15 / 1000; i < out.size(); ++i) tail = std::max(tail, std::fabs(out[i]));
  EXPECT_LT(tail, 0.01F);
  EXPECT_TRUE(synth.Silent());
  // Five separate snaps at irregular spacing: the steepest moments of the burst.
  std::vector<float> steps(burstEnd);
  for (size_t i = 1; i < burstEnd; ++i) steps[i] = std::fabs(out[i] - out[i - 1]);
  const float steepest = *std::max_element(steps.begin(), steps.end());
  std::vector<size_t> snaps;
  for (size_t i = 2; i + 1 < burstEnd; ++i) {
    if (steps[i] > steepest * 0.5F && steps[i] >= steps[i - 1] && steps[i] > steps[i + 1]) {
      snaps.push_back(i);
    }
  }
  ASSERT_EQ(snaps.size(), 5U);
  std::vector<size_t> gaps;
  for (size_t i = 1; i < snaps.size(); ++i) gaps.push_back(snaps[i] - snaps[i - 1]);
  EXPECT_NE(*std::min_element(gaps.begin(), gaps.end()),
            *std::max_element(gaps.begin(), gaps.end()));
}

// The sound card's thread as SDL runs it: a pull of one buffer every buffer's time, on a card whose
// clock may run a little fast or slow against the program's.
class CardPulls {
 public:
  static constexpr int Buffer = 256;
  explicit CardPulls(SpeakerStream& stream, int64_t startMicros, double clockRatio = 1.0)
      : stream_(stream), start_(startMicros), ratio_(clockRatio) {}
  // Every pull due by nowMicros, appended to Samples.
  void RunUntil(int64_t nowMicros) {
    for (;;) {
      const auto at = start_ + static_cast<int64_t>(pulls_ * Buffer * 1e6 / Rate / ratio_);
      if (at > nowMicros) return;
      const size_t begin = Samples.size();
      Samples.resize(begin + Buffer);
      stream_.Pull(at, std::span<float>(Samples).subspan(begin));
      PullMicros.push_back(at);
      ++pulls_;
    }
  }
  std::vector<float> Samples;
  std::vector<int64_t> PullMicros;

 private:
  SpeakerStream& stream_;
  int64_t start_;
  double ratio_;
  int64_t pulls_ = 0;
};

// The first sample at or after `from` that is not exactly 0.
size_t FirstSound(const std::vector<float>& samples, size_t from = 0) {
  for (size_t i = from; i < samples.size(); ++i) {
    if (samples[i] != 0.0F) return i;
  }
  return samples.size();
}

TEST(WindowSpeakerStream, EachPitchStepLastsExactlyOneTick) {
  // A siren-like sequence of steps, one per BIOS tick, as the game loop plays them; the card's
  // pulls fall anywhere between them.
  const int64_t tickMicros = 65536LL * 1000000 / 1193182;
  const int steps[] = {4600, 4400, 4200, 4200, 4400, 5100};
  SpeakerStream stream;
  CardPulls card(stream, 1000000 - 1234);
  int64_t now = 1000000;
  card.RunUntil(now);
  const size_t startSample = card.Samples.size();
  for (int hz : steps) {
    stream.Tone(now, hz);
    now += tickMicros;
    card.RunUntil(now);
  }
  stream.Tone(now, 0);
  card.RunUntil(now + 100000);
  const std::vector<float>& out = card.Samples;
  // The first step sounds within the pull after it was set; each lasts one tick.
  const size_t first = FirstSound(out, startSample);
  ASSERT_LT(first, startSample + CardPulls::Buffer);
  const auto tick = static_cast<size_t>(tickMicros * Rate / 1000000);
  for (size_t i = 0; i < std::size(steps); ++i) {
    if (i > 0 && steps[i] == steps[i - 1]) continue;
    // Compare this step's pitch with its neighbours' inside each step, away from the boundaries.
    const size_t begin = first + i * tick + 300;
    EXPECT_GT(AmplitudeAt(out, begin, 2000, steps[i]), 0.05) << "step " << i;
  }
  // Between the 4600 Hz step and the 4400 Hz step the change happens within a few samples of
  // one tick: the zero-crossing rate switches there.
  const size_t boundary = first + tick;
  const int before = SignChanges(out, boundary - 1000, boundary - 20);
  const int after = SignChanges(out, boundary + 20, boundary + 1000);
  EXPECT_NEAR(before, 2 * 4600 * 980.0 / Rate, 2);
  EXPECT_NEAR(after, 2 * 4400 * 980.0 / Rate, 2);
}

// When the card plays sample `index`: its pull's time, plus its place in the pull.
int64_t PlayedAt(const CardPulls& card, size_t index) {
  return card.PullMicros[index / CardPulls::Buffer] +
         static_cast<int64_t>(index % CardPulls::Buffer) * 1000000 / Rate;
}

TEST(WindowSpeakerStream, AChangeSoundsWithinOnePullOfHappening) {
  // Changes anywhere between two pulls, from rest and while sounding.
  constexpr int64_t PullMicros = CardPulls::Buffer * 1000000LL / Rate;
  for (const bool sounding : {false, true}) {
    for (const int64_t offset : {0, 1700, 3000, 5200}) {
      SpeakerStream stream;
      CardPulls card(stream, 0);
      if (sounding) {
        stream.Tone(0, 50);
        stream.Tone(200000, 0);
      }
      const int64_t changeAt = 200000 + offset;
      card.RunUntil(changeAt);
      const size_t from = card.Samples.size();
      stream.Tone(changeAt, 2000);
      card.RunUntil(300000);
      // The 50 Hz tone has faded by now; the first sound after it is the new tone.
      const size_t heard = FirstSound(card.Samples, from);
      ASSERT_LT(heard, card.Samples.size());
      EXPECT_GE(PlayedAt(card, heard) - changeAt, 0) << sounding << " " << offset;
      EXPECT_LE(PlayedAt(card, heard) - changeAt, PullMicros) << sounding << " " << offset;
    }
  }
}

TEST(WindowSpeakerStream, FollowsACardWhoseClockDrifts) {
  // Cards whose clocks run 0.5 % fast and slow: a change still sounds about one pull after it
  // happened, half a minute later as at the start (unfollowed, the drift would be 150 ms).
  constexpr int64_t PullMicros = CardPulls::Buffer * 1000000LL / Rate;
  for (double ratio : {1.005, 0.995}) {
    SpeakerStream stream;
    CardPulls card(stream, 0, ratio);
    for (int64_t t = 500000; t <= 30000000; t += 500000) {
      card.RunUntil(t);
      const size_t from = card.Samples.size();
      stream.Clicks(t, 5);  // a marker between silences
      card.RunUntil(t + 200000);
      const size_t heard = FirstSound(card.Samples, from);
      ASSERT_LT(heard, card.Samples.size()) << t;
      const int64_t playedAt = PlayedAt(card, heard);
      EXPECT_GE(playedAt - t, 0) << "ratio " << ratio << " at " << t;
      EXPECT_LE(playedAt - t, PullMicros + SpeakerStream::ToleranceMicros)
          << "ratio " << ratio << " at " << t;
    }
  }
}

TEST(WindowSpeakerStream, GoesQuietWhenSilentAndRestartsWithoutLosingTheStart) {
  SpeakerStream stream;
  CardPulls card(stream, 0);
  card.RunUntil(100000);
  EXPECT_TRUE(stream.Quiet());
  stream.Tone(101000, 500);
  EXPECT_FALSE(stream.Quiet());
  stream.Tone(150000, 0);
  card.RunUntil(300000);
  EXPECT_TRUE(stream.Quiet());
  EXPECT_TRUE(std::all_of(card.Samples.end() - 1000, card.Samples.end(),
                          [](float v) { return v == 0.0F; }));
  // The card was stopped and starts again only after the next change: the change came earlier
  // than the time the first pull stands for, and still begins the first samples.
  stream.Clicks(500000, 5);
  CardPulls restarted(stream, 520000);
  restarted.RunUntil(520000);
  EXPECT_LT(FirstSound(restarted.Samples), 4U);
  restarted.RunUntil(600000);
  EXPECT_TRUE(stream.Quiet());
}

TEST(WindowSpeakerStream, ResetDropsWaitingChanges) {
  SpeakerStream stream;
  stream.Tone(0, 1000);
  stream.Reset();
  EXPECT_TRUE(stream.Quiet());
  CardPulls card(stream, 10000);
  card.RunUntil(50000);
  EXPECT_EQ(FirstSound(card.Samples), card.Samples.size());
}

TEST(WindowSpeakerStream, MoreChangesThanTheQueueHoldsWaitForTheCard) {
  // A stalled card: the changes pile up beyond the queue and arrive in order once it pulls.
  SpeakerStream stream;
  for (int i = 0; i < 3000; ++i) stream.Tone(i * 10, 100 + i % 7);
  stream.Tone(30000, 0);
  EXPECT_FALSE(stream.Quiet());
  CardPulls card(stream, 30000);
  for (int64_t t = 30000; t < 2000000 && !stream.Quiet(); t += 100000) card.RunUntil(t);
  EXPECT_TRUE(stream.Quiet());
}

TEST(WindowSingleProducerQueue, HandsOverEveryItemInOrderBetweenTwoThreads) {
  SingleProducerQueue<int, 64> queue;
  constexpr int Count = 200000;
  std::thread producer([&] {
    for (int i = 0; i < Count;) {
      if (queue.Push(i)) ++i;
    }
  });
  int expected = 0;
  bool inOrder = true;
  while (expected < Count) {
    if (const auto item = queue.Front()) {
      inOrder = inOrder && *item == expected;
      queue.Pop();
      ++expected;
    }
  }
  producer.join();
  EXPECT_TRUE(inOrder);
  EXPECT_TRUE(queue.Empty());
}

TEST(WindowSingleProducerQueue, AFullQueueRefusesAndKeepsItsItems) {
  SingleProducerQueue<int, 4> queue;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.Push(i));
  EXPECT_FALSE(queue.Push(99));
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(queue.Front(), i);
    queue.Pop();
  }
  EXPECT_FALSE(queue.Front());
}

}  // namespace
}  // namespace korvanex
