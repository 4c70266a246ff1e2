// Speaker effects: the effect table, starts by priority, one step a frame, and the shot's click.
#include "sound/sound.h"

#include "pc/machine.h"
#include "store/stored_block.h"

namespace korvanex {

namespace {
constexpr uint8_t LoopMarker = 255;
constexpr uint32_t HertzPerUnit = 20;
}  // namespace

SoundEffect SoundEffect::Of(std::initializer_list<uint8_t> steps) {
  SoundEffect effect;
  effect.Bytes[0] = static_cast<uint8_t>(steps.size());
  int k = 1;
  for (uint8_t step : steps) effect.Bytes[k++] = step;
  return effect;
}

SoundState Sounds;

void ResetSound() {
  Sounds = SoundState{};
}

const SoundEffect ThrustSound = SoundEffect::Of({5, 5, 5});
const SoundEffect BombSound =
    SoundEffect::Of({150, 140, 120, 100, 80, 60, 70, 90, 110, 130, 140, 150, 160});
const SoundEffect BumpSound = SoundEffect::Of({35, 51, 48});
const SoundEffect FreeShipSound = SoundEffect::Of({80, 90, 100, 150, 200, 220, 240});
const SoundEffect CrashSound = SoundEffect::Of({1, 255});
const SoundEffect SaucerSound = SoundEffect::Of({230, 220, 210, 200, 200, 210, 220, 230, 240});
const SoundEffect SirenSound = SoundEffect::Of({230, 220, 210, 210, 220, 255});
const SoundEffect PulseSound = SoundEffect::Of({5, 8, 9});
const SoundEffect HomingSound = SoundEffect::Of({130, 120, 110, 100, 100, 110, 120, 130, 140, 150});
const SoundEffect JitterSound = SoundEffect::Of({17, 20, 15});
const SoundEffect BonusHitSound = SoundEffect::Of({100, 120, 150, 190});
const SoundEffect SilenceSound = SoundEffect::Of({});

SoundEffect HitSound(int size) {
  // Smaller objects sound higher; the byte wraps like the 8-bit value it is.
  return SoundEffect::Of({static_cast<uint8_t>((260 - size) & 0xFF)});
}

void StartSound(const SoundEffect& effect, uint8_t startStep, uint8_t priority) {
  // No queue: an accepted start replaces whatever plays, whatever its priority was.
  if (priority < Stored.SoundLevel) return;
  Sounds.CurrentSound = effect;
  Sounds.SoundStep = startStep;
}

void StepSound() {
  if (Sounds.SoundStep > Sounds.CurrentSound.Length()) {
    NoSound();
    return;
  }
  const uint8_t value = Sounds.CurrentSound.Bytes[Sounds.SoundStep];
  // A pitch of 0 (only the empty effect's length) leaves the sounding tone alone.
  if (value != 0) Sound(HertzPerUnit * value);
  if (value == LoopMarker) {
    Sounds.SoundStep = 1;
  } else {
    Sounds.SoundStep = static_cast<uint8_t>(Sounds.SoundStep + 1);
  }
}

void SpeakerNoise(uint16_t /*baseDelay*/, uint16_t /*seed*/, uint16_t /*mask*/, uint16_t count) {
  // The irregular spacing of the clicks is the platform's business; it stops a sounding tone first.
  SpeakerClicks(count);
}

}  // namespace korvanex
