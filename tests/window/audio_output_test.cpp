// Tests of the window's sound output through SDL's device (its dummy driver, as the window tests
// run): the device opens off the caller's thread, stays open through short silences, and muting
// closes it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "window/audio/audio_output.h"

namespace korvanex {
namespace {

using namespace std::chrono_literals;

// Pumps as the window's wait loop does, until the condition holds or two seconds have passed.
template <typename Condition>
bool PumpUntil(AudioOutput& output, Condition condition) {
  for (int i = 0; i < 400 && !condition(); ++i) {
    output.Pump();
    std::this_thread::sleep_for(5ms);
  }
  return condition();
}

// SDL's dummy driver plays in real time into nothing; naming it keeps the output from the
// session's sound server.
class AudioOutputThroughSdl : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(AudioOutputThroughSdl, OpensWithTheFirstSoundAndKeepsTheDeviceThroughShortSilences) {
  AudioOutput output(100);
  EXPECT_FALSE(output.DeviceOpen());
  EXPECT_EQ(output.StreamsOpened(), 0);
  // Opening starts at once, on a thread of its own; the change waits for it.
  output.Tone(440);
  EXPECT_TRUE(output.DeviceOpen());
  ASSERT_TRUE(PumpUntil(output, [&] { return output.StreamsOpened() == 1; }));
  for (int round = 0; round < 5; ++round) {
    output.Tone(0);
    for (int i = 0; i < 20; ++i) {
      output.Pump();
      std::this_thread::sleep_for(5ms);
    }
    output.Tone(600 + 100 * round);
  }
  output.Pump();
  EXPECT_TRUE(output.DeviceOpen());
  EXPECT_EQ(output.StreamsOpened(), 1);
  // Muted, nothing plays and the device closes; unmuted, the next sound opens it again.
  output.SetMuted(true);
  EXPECT_FALSE(output.DeviceOpen());
  output.Tone(440);
  EXPECT_FALSE(output.DeviceOpen());
  output.SetMuted(false);
  output.Clicks(3);
  ASSERT_TRUE(PumpUntil(output, [&] { return output.StreamsOpened() == 2; }));
  EXPECT_TRUE(output.DeviceOpen());
}

TEST_F(AudioOutputThroughSdl, ClosesWhileOpeningWithoutLosingTheDevice) {
  // Gone again before the device has opened: the opening thread is waited for, and the device it
  // opened closed.
  for (int i = 0; i < 5; ++i) {
    AudioOutput output(100);
    output.Tone(440);
  }
  AudioOutput output(100);
  output.Tone(440);
  output.SetMuted(true);
  EXPECT_FALSE(output.DeviceOpen());
}

}  // namespace
}  // namespace korvanex
