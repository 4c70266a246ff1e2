// Behaviours of the small things: objects' shots, small rocks (chasing, swelling) and saucers.
#include "gameplay/game_state.h"
#include "objects/motion.h"
#include "objects/object_behaviours.h"
#include "objects/object_random.h"
#include "objects/shapes.h"
#include "pc/graphics.h"
#include "sound/sound.h"

namespace korvanex {

namespace {

constexpr int16_t LargeSwellingTimer = 200;
constexpr int16_t LargeSwellingState = -100;
// The State of a large swelling once it has turned; it swells again after its burst. Below it, a
// positive State marks a saucer or a small pulsating object that has burst.
constexpr int16_t LargeSwellingTurnedState = 200;

BehaviourOutcome Remove(SpaceObject& object) {
  return {true, RemoveObject(object)};
}

void FireSaucerShot(const SpaceObject& saucer, int player) {
  const int saucerLevel = Game.SaucerLevel[player];
  if (RandomBelow(60 - saucerLevel) != 0) return;
  CreateObject(Round(saucer.X), Round(saucer.Y), 6, player, 90 - saucerLevel);
  SpaceObject* shot = NewestObject;
  if (shot == nullptr) return;
  AimAtShip(*shot, 1.0);
  // The saucer divisor: 1, 3, 5 and 1 for the brakes 1, 2, 4 and 8.
  const int divisor = (Game.BrakeFactor & 7) | 1;
  const Real speed = (saucerLevel * 0.2 + 5) / divisor;
  shot->VX = shot->VX * speed + (RandomReal() - 0.5) * 9;
  shot->VY = shot->VY * speed + (RandomReal() - 0.5) * 9;
}

void SaucerBehaviour(SpaceObject& saucer, int player) {
  SetColor(saucer.State + 8);
  if (saucer.Timer % 2 == 1 && saucer.State == 7) SetColor(7);  // the white saucer flashes grey
  if (saucer.Timer % 16 == 15) StartSound(SirenSound, 1, 1);
  if (saucer.Timer % 64 == 63) {
    saucer.VY = RandomReal() * 6 - 3;
    saucer.State = static_cast<int16_t>(saucer.State == 7 ? 1 : saucer.State + 1);
  }
  FireSaucerShot(saucer, player);
}

void StartSwelling(SpaceObject& object, int level) {
  StartSound(PulseSound, 1, 2);
  if (level > 13 && (object.State >= LargeSwellingTurnedState || RandomBelow(2) == 0)) {
    object.Timer = LargeSwellingTimer;
    object.State = LargeSwellingState;
    object.Colour = 15;
    object.HitPoints = 10;
  } else {
    object.Timer = static_cast<int16_t>(200 + RandomBelow(56));
    object.State = static_cast<int16_t>(object.Timer / 2);
    object.Colour = 14;
    object.HitPoints = 7;
  }
  SetColor(object.Colour);
  object.Size = 10;
  MakeShape(object.Shape, 10, 1);
  object.VX *= 0.2;
  object.VY *= 0.2;
}

}  // namespace

BehaviourOutcome ShotBehaviour(SpaceObject& object) {
  if (object.Timer == 0) return Remove(object);
  return {};
}

BehaviourOutcome SmallObjectBehaviour(SpaceObject& object) {
  const int player = Game.CurrentPlayer & 1;
  const int level = Game.Level[player];
  if (object.Timer > 0) {
    if (object.State > 0) {
      SaucerBehaviour(object, player);
    } else {
      AimAtShip(object, (level / 12 + 3) / static_cast<Real>(Game.BrakeFactor));
      if (object.Timer % 2 == 1) SetColor(14);
    }
    return {};
  }
  // A saucer whose time is up, or a small pulsating object that has burst.
  if (object.State > 0 && object.State < LargeSwellingTurnedState) return Remove(object);
  if (Game.RisikoLevel[player]) return {};
  if (object.State >= LargeSwellingTurnedState || (level > 11 && RandomBelow(2222) == 0)) {
    StartSwelling(object, level);
  }
  if (level > 8 && level % 2 == 1 && Game.LevelClock / 8 > RandomBelow(65000)) {
    object.Timer = 180;
    StartSound(HomingSound, 1, 2);
  }
  return {};
}

}  // namespace korvanex
