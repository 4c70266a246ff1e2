// Tests of the speaker's onsets for the latency benchmark: which changes the window notes, and how
// they are found in a recording of what the card played.
#include "window/audio/speaker_onsets.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "window/audio/audio_output.h"

namespace korvanex {
namespace {

std::filesystem::path ScratchFile(const std::string& name) {
  return std::filesystem::path(::testing::TempDir()) / name;
}

std::vector<SpeakerOnset> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return ReadSpeakerOnsets(in);
}

TEST(SpeakerOnsetLog, NotesEachToneAfterSilenceWithTheSilenceBeforeIt) {
  const auto path = ScratchFile("onsets_log.txt");
  {
    auto log = std::make_unique<SpeakerOnsetLog>(std::fopen(path.c_str(), "w"), 1000);
    log->Tone(5000, 440);   // silent since the start
    log->Tone(8000, 660);   // a new pitch while sounding: no onset
    log->Tone(9000, 0);     // silent from here
    log->Tone(9500, 0);     // still silent: the silence goes on
    log->Tone(40000, 880);  // after 31 ms of silence
    log->Tone(50000, 0);
    log->Clicks(60000);     // clicks in the silence sound too
    log->Tone(70000, 330);  // 10 ms after the clicks
    log->Clicks(75000);     // clicks beside a tone change nothing
    log->Tone(80000, 0);
    log->Tone(90000, 220);
  }
  const std::vector<SpeakerOnset> onsets = ReadFile(path);
  ASSERT_EQ(onsets.size(), 4U);
  const SpeakerOnset expected[] = {
      {5000, 440, 4000}, {40000, 880, 31000}, {70000, 330, 10000}, {90000, 220, 10000}};
  for (size_t i = 0; i < onsets.size(); ++i) {
    EXPECT_EQ(onsets[i].Micros, expected[i].Micros) << i;
    EXPECT_EQ(onsets[i].Hz, expected[i].Hz) << i;
    EXPECT_EQ(onsets[i].SilenceMicros, expected[i].SilenceMicros) << i;
  }
}

// A benchmark reads the log while the game still plays: it is written out about once a second,
// and a line not yet ended is left out.
TEST(SpeakerOnsetLog, CanBeReadWhileItIsWritten) {
  const auto path = ScratchFile("onsets_live.txt");
  SpeakerOnsetLog log(std::fopen(path.c_str(), "w"), 0);
  log.Tone(500000, 440);
  log.Tone(600000, 0);
  EXPECT_TRUE(ReadFile(path).empty());
  log.Tone(1200000, 880);
  EXPECT_EQ(ReadFile(path).size(), 2U);

  std::istringstream cut("1000 440 40000\n2000 880 4");
  const std::vector<SpeakerOnset> onsets = ReadSpeakerOnsets(cut);
  ASSERT_EQ(onsets.size(), 1U);
  EXPECT_EQ(onsets[0].SilenceMicros, 40000);
}

// The window's output writes the file only where the variable names one, and notes what the
// game's thread changes, in the output's clock.
TEST(SpeakerOnsetLog, TheWindowsOutputWritesItWhereAsked) {
  const auto path = ScratchFile("onsets_output.txt");
  std::filesystem::remove(path);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    AudioOutput output(100);
    output.Tone(440);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  ::setenv("KORVANEX_SPEAKER_TIMES", path.c_str(), 1);
  const int64_t before = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
  {
    AudioOutput output(100);
    output.Tone(440);
    output.Tone(0);
    output.Tone(880);
  }
  ::unsetenv("KORVANEX_SPEAKER_TIMES");
  const std::vector<SpeakerOnset> onsets = ReadFile(path);
  ASSERT_EQ(onsets.size(), 2U);
  EXPECT_EQ(onsets[0].Hz, 440);
  EXPECT_EQ(onsets[1].Hz, 880);
  EXPECT_GE(onsets[0].Micros, before);
  EXPECT_LE(onsets[1].Micros - onsets[0].Micros, 1000000);
}

// A recording at 1 kHz from time 0: sound (0.5) where the table says, silence elsewhere.
std::vector<float> RecordingOf(size_t length, std::initializer_list<std::pair<size_t, size_t>> on) {
  std::vector<float> samples(length, 0.0F);
  for (const auto& [from, to] : on) std::fill(samples.begin() + from, samples.begin() + to, 0.5F);
  return samples;
}

TEST(MatchSpeakerOnsets, FindsEachOnsetsSoundAndLeavesOutWhatIsNotClear) {
  constexpr int Rate = 1000;
  constexpr int64_t Origin = 2000000;  // the recording's first sample, in the onsets' clock
  // Onsets at 100, 300, 500, 700 and 900 ms into the recording.
  const std::vector<float> samples = RecordingOf(1000, {{111, 150},    // 11 ms after the first
                                                        {290, 320},    // already sounding at 300
                                                        {460, 480},    // before 500, none after
                                                        {719, 760}});  // 19 ms after 700
  const std::vector<SpeakerOnset> onsets = {
      {Origin - 1000, 440, 100000},   // before the recording began: left out
      {Origin + 100000, 440, 50000},  // heard 11 ms later
      {Origin + 200000, 440, 20000},  // too short a silence before it: left out
      {Origin + 300000, 440, 50000},  // unclear
      {Origin + 500000, 440, 50000},  // missed
      {Origin + 700000, 440, 50000},  // heard 19 ms later
      {Origin + 950000, 440, 50000},  // its time to be heard not wholly recorded: left out
  };
  const OnsetMatch match = MatchSpeakerOnsets(onsets, samples, Rate, Origin);
  EXPECT_EQ(match.LatenciesMs, (std::vector<double>{11.0, 19.0}));
  EXPECT_EQ(match.Unclear, 1);
  EXPECT_EQ(match.Missed, 1);
}

TEST(MatchSpeakerOnsets, QuietSamplesBelowTheThresholdAreSilence) {
  constexpr int Rate = 48000;
  std::vector<float> samples(Rate, 0.0F);
  // A fading tail up to 6 ms before the onset, then the tone 12 ms after it at 0.5 s.
  for (size_t i = Rate / 2 - 6 * Rate / 1000; i < Rate / 2; ++i) samples[i] = 0.004F;
  for (size_t i = Rate / 2 + 12 * Rate / 1000; i < Rate; ++i) samples[i] = -0.3F;
  const SpeakerOnset onset{500000, 1000, 40000};
  const OnsetMatch match = MatchSpeakerOnsets(std::span(&onset, 1), samples, Rate, 0);
  ASSERT_EQ(match.LatenciesMs.size(), 1U);
  EXPECT_DOUBLE_EQ(match.LatenciesMs[0], 12.0);
}

}  // namespace
}  // namespace korvanex
