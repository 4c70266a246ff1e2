// Placeholder until the sound effects land.
#include "sound/sound.h"

namespace korvanex {

SoundEffect SoundEffect::Of(std::initializer_list<uint8_t> steps) {
  SoundEffect effect;
  effect.Bytes[0] = static_cast<uint8_t>(steps.size());
  int k = 1;
  for (uint8_t step : steps) effect.Bytes[k++] = step;
  return effect;
}

SoundState Sounds;
void ResetSound() { Sounds = SoundState{}; }
const SoundEffect ThrustSound;
const SoundEffect BombSound;
const SoundEffect BumpSound;
const SoundEffect FreeShipSound;
const SoundEffect CrashSound;
const SoundEffect SaucerSound;
const SoundEffect SirenSound;
const SoundEffect PulseSound;
const SoundEffect HomingSound;
const SoundEffect JitterSound;
const SoundEffect BonusHitSound;
const SoundEffect SilenceSound;
SoundEffect HitSound(int) { return {}; }
void StartSound(const SoundEffect&, uint8_t, uint8_t) {}
void StepSound() {}
void SpeakerNoise(uint16_t, uint16_t, uint16_t, uint16_t) {}

}  // namespace korvanex
