// Sound effects: the table, starts by priority and level, steps with loops and silence, clicks.
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <vector>

#include "gameplay_test_support.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

// Skips the first byte of Bytes and copies the Length() bytes after it, so a length of 0 gives an
// empty vector and bytes beyond the length stay out of the comparison.
std::vector<uint8_t> StepsOf(const SoundEffect& effect) {
  return {effect.Bytes.begin() + 1, effect.Bytes.begin() + 1 + effect.Length()};
}

TEST(SoundEffectTable, EffectsHoldTheirPitchBytes) {
  struct Case {
    const SoundEffect& Effect;
    std::vector<uint8_t> Steps;
  };
  // The 255 that closes CrashSound and SirenSound counts in their length. It is heard as a tone
  // like the other steps before the effect starts over, as the looping test shows.
  const Case cases[] = {
      {ThrustSound, {5, 5, 5}},
      {BombSound, {150, 140, 120, 100, 80, 60, 70, 90, 110, 130, 140, 150, 160}},
      {BumpSound, {35, 51, 48}},
      {FreeShipSound, {80, 90, 100, 150, 200, 220, 240}},
      {CrashSound, {1, 255}},
      {SaucerSound, {230, 220, 210, 200, 200, 210, 220, 230, 240}},
      {SirenSound, {230, 220, 210, 210, 220, 255}},
      {PulseSound, {5, 8, 9}},
      {HomingSound, {130, 120, 110, 100, 100, 110, 120, 130, 140, 150}},
      {JitterSound, {17, 20, 15}},
      {BonusHitSound, {100, 120, 150, 190}},
      {SilenceSound, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(StepsOf(c.Effect), c.Steps);
}

TEST(SoundEffectTable, HitSoundIsOneStepOf260MinusSizeWrapped) {
  // The step is one byte: 260 - 18 = 242 fits, but size 4 gives 256, which wraps to 0, and size 3
  // gives 257, which wraps to 1.
  const std::pair<int, uint8_t> cases[] = {{18, 242}, {13, 247}, {8, 252},
                                           {6, 254},  {4, 0},    {3, 1}};
  for (const auto& [size, step] : cases) {
    EXPECT_EQ(StepsOf(HitSound(size)), std::vector<uint8_t>{step}) << "size " << size;
  }
}

class SoundTest : public HostedTest {
 protected:
  // Plays n frames' steps and gives the tone sounding after each (0 for silence).
  std::vector<int> Play(int frames) {
    std::vector<int> tones;
    for (int i = 0; i < frames; ++i) {
      StepSound();
      tones.push_back(SpeakerFrequency());
    }
    return tones;
  }
};

TEST_F(SoundTest, StartsOnlyAtPriorityOfAtLeastTheSoundLevel) {
  for (uint8_t level = 0; level <= 3; ++level) {
    for (uint8_t priority = 0; priority <= 3; ++priority) {
      // Resetting for each pair makes a refused start visible as step 0. Without it the effect
      // accepted for the previous pair would still be in place.
      ResetSound();
      Stored.SoundLevel = level;
      StartSound(BombSound, 1, priority);
      const bool started = Sounds.CurrentSound.Bytes == BombSound.Bytes;
      EXPECT_EQ(started, priority >= level)
          << "level " << int{level} << " priority " << int{priority};
      EXPECT_EQ(Sounds.SoundStep, started ? 1 : 0);
    }
  }
}

TEST_F(SoundTest, RejectedStartLeavesThePlayingEffectAlone) {
  Stored.SoundLevel = 1;
  StartSound(BombSound, 1, 1);
  Play(2);
  StartSound(ThrustSound, 1, 0);
  EXPECT_EQ(Sounds.CurrentSound.Bytes, BombSound.Bytes);
  // An accepted start sets the step to 1 and each of the two frames moves it on by one. The
  // refused start must not set it back.
  EXPECT_EQ(Sounds.SoundStep, 3);
}

TEST_F(SoundTest, AcceptedStartCutsOffEvenAHigherPriorityEffect) {
  Stored.SoundLevel = 0;
  StartSound(FreeShipSound, 1, 2);
  Play(1);
  StartSound(ThrustSound, 1, 0);
  // A tone is twenty times its step, so ThrustSound's three steps of 5 give 100 each. The priority
  // is weighed against the sound level only, not against the priority 2 of the effect being cut
  // off.
  EXPECT_EQ(Play(4), (std::vector<int>{100, 100, 100, 0}));
}

TEST_F(SoundTest, LoopingEffectCyclesUntilReplaced) {
  Stored.SoundLevel = 0;
  StartSound(SirenSound, 1, 1);
  // Twelve frames are two passes over the six steps. The last step, 255, sounds as 5100, and the
  // next frame is back at 230 * 20 = 4600.
  EXPECT_EQ(Play(12), (std::vector<int>{4600, 4400, 4200, 4200, 4400, 5100, 4600, 4400, 4200, 4200,
                                        4400, 5100}));
  StartSound(CrashSound, 1, 2);
  EXPECT_EQ(Play(4), (std::vector<int>{20, 5100, 20, 5100}));
}

TEST_F(SoundTest, HitSoundSoundsOneFrameThenSilence) {
  Stored.SoundLevel = 0;
  StartSound(HitSound(18), 1, 1);
  EXPECT_EQ(Play(3), (std::vector<int>{4840, 0, 0}));
}

TEST_F(SoundTest, SilenceLetsTheToneSoundOneMoreFrame) {
  Stored.SoundLevel = 0;
  StartSound(BombSound, 1, 1);
  Play(1);
  StartSound(SilenceSound, 0, 3);
  // The 3000 is BombSound's first step, 150 * 20, still sounding in the first frame after the
  // empty effect has replaced it.
  EXPECT_EQ(Play(3), (std::vector<int>{3000, 0, 0}));
}

TEST_F(SoundTest, SoundLevelThreeOnlyLetsTheLevelSilenceThrough) {
  Stored.SoundLevel = 0;
  StartSound(SirenSound, 1, 1);
  Play(2);
  Stored.SoundLevel = 3;  // a playing effect is not stopped by the change
  StartSound(BombSound, 1, 2);
  EXPECT_EQ(Play(2), (std::vector<int>{4200, 4200}));
  StartSound(SilenceSound, 0, 3);
  // The first 4200 is the siren's fourth step held over for one frame. Had the siren gone on, its
  // fifth step would have given 4400.
  EXPECT_EQ(Play(2), (std::vector<int>{4200, 0}));
}

TEST_F(SoundTest, NothingPlayingKeepsTheSpeakerOff) {
  // At program start the empty effect's length is sounded once (nothing), then the index stays past
  // the end.
  EXPECT_EQ(Play(3), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(Sounds.SoundStep, 1);
}

TEST_F(SoundTest, ShotClickIsABurstOfClicksThatStopsTheTone) {
  // A tone has to be sounding first, or the frequency of 0 below would prove nothing about the
  // clicks stopping it.
  Sound(1000);
  SpeakerNoise(190, 50, 1023, 5);
  EXPECT_EQ(SpeakerFrequency(), 0);
  // Calling back() on an empty log is undefined, so the test has to stop here if nothing was
  // logged.
  ASSERT_FALSE(host_.SpeakerLog().empty());
  EXPECT_EQ(host_.SpeakerLog().back().What, SpeakerEvent::Kind::Click);
}

}  // namespace
}  // namespace korvanex
