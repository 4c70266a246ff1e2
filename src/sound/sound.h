// Speaker sound effects: pitch-step strings started by priority, played one step a frame.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace korvanex {

// A length-prefixed string of pitch steps: Bytes[0] is the length, Bytes[k] the pitch of step k
// (20 Hz a unit); 255 loops back to step 1 after it has sounded.
struct SoundEffect {
  std::array<uint8_t, 256> Bytes{};
  uint8_t Length() const { return Bytes[0]; }
  static SoundEffect Of(std::initializer_list<uint8_t> steps);
};

struct SoundState {
  SoundEffect CurrentSound;
  uint8_t SoundStep = 0;
};

extern SoundState Sounds;

void ResetSound();  // CurrentSound empty, SoundStep 0

extern const SoundEffect ThrustSound;
extern const SoundEffect BombSound;
extern const SoundEffect BumpSound;
extern const SoundEffect FreeShipSound;
extern const SoundEffect CrashSound;
extern const SoundEffect SaucerSound;
extern const SoundEffect SirenSound;
extern const SoundEffect PulseSound;
extern const SoundEffect HomingSound;
extern const SoundEffect JitterSound;
extern const SoundEffect BonusHitSound;
extern const SoundEffect SilenceSound;
// The one-step hit sound for an object of the given size: 260 - size, modulo 256.
SoundEffect HitSound(int size);

void StartSound(const SoundEffect& effect, uint8_t startStep, uint8_t priority);
void StepSound();
void SpeakerNoise(uint16_t baseDelay, uint16_t seed, uint16_t mask, uint16_t count);

}  // namespace korvanex
