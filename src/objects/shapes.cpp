// Object looks and starts: random outlines and speeds, far-off places, scattering and splitting.
#include "objects/shapes.h"

#include <cmath>
#include <cstdlib>

#include "gameplay/game_state.h"
#include "objects/motion.h"
#include "objects/object_random.h"
#include "objects/space_object.h"
#include "pc/random.h"
#include "pc/real_trig.h"

namespace korvanex {

namespace {

// One sixth of a turn with the game's pi of 3.1415.
constexpr Real CornerAngleStep = 1.0471666666667;
// A new speed must reach this sum of its two components before the brake divides it.
constexpr Real LeastSpeedSum = 0.99;
constexpr Real SpeedSpread = 1.6;
// The farthest a screen point gets from the centre, counted as |dx| + |dy|.
constexpr int FarthestScreenPoint = 560;

// The sines and cosines of the six corner angles, worked out once: every outline asks for the
// same six, and remembering them changes no bit of the values.
struct CornerDirections {
  std::array<Real, 6> Sines{};
  std::array<Real, 6> Cosines{};
};

const CornerDirections& Corners() {
  static const CornerDirections corners = [] {
    CornerDirections made;
    for (int i = 0; i < 6; ++i) {
      const Real angle = i * CornerAngleStep;
      made.Sines[i] = Sine(angle);
      made.Cosines[i] = Cosine(angle);
    }
    return made;
  }();
  return corners;
}

}  // namespace

void MakeShape(std::array<Point, 7>& shape, int size, int spread) {
  const int shift = (size >= 7 && size <= 18) ? 1 : (size == 25 ? 3 : 2);
  const int pushLimit = spread * (size >> shift);
  const CornerDirections& corners = Corners();
  for (int i = 0; i < 6; ++i) {
    const Real s = corners.Sines[i];
    const Real c = corners.Cosines[i];
    const int x = RandomBelow(pushLimit) * Sign(s) + Round((size - 3) * s);
    const int y = RandomBelow(pushLimit) * Sign(c) + Round((size - 3) * c);
    shape[i] = Point{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  }
  shape[6] = shape[0];
}

void RandomSpeed(SpaceObject& object) {
  const Real base = Game.LevelSpeed[Game.CurrentPlayer & 1] + 2.5;
  // With a base this small no draw could reach the least speed; one draw is then taken as it is.
  const bool reachable = SpeedSpread * std::fabs(base) > LeastSpeedSum;
  do {
    object.VX = ((0.5 - RandomReal()) * SpeedSpread) * base;
    object.VY = ((0.5 - RandomReal()) * SpeedSpread) * base;
  } while (reachable && std::fabs(object.VX) + std::fabs(object.VY) <= LeastSpeedSum);
  object.VX /= Game.BrakeFactor;
  object.VY /= Game.BrakeFactor;
}

void RandomFarPoint(int& x, int& y, int distance) {
  // No screen point lies farther than the corners, so a larger distance is never asked for.
  if (distance >= FarthestScreenPoint) distance = FarthestScreenPoint - 1;
  do {
    x = RandomBelow(640);
    y = RandomBelow(480);
  } while (std::abs(x - 320) + std::abs(y - 240) <= distance);
}

void ScatterObjects() {
  for (SpaceObject* object = ObjectHead[Game.CurrentPlayer & 1]; object != nullptr;
       object = object->Next) {
    if (object->State == EggState) {
      if (std::fabs(object->X - 320) < 40) object->X -= 100;
      continue;
    }
    int x = 0;
    int y = 0;
    RandomFarPoint(x, y, SpawnDistance);
    object->X = x;
    object->Y = y;
    RandomSpeed(*object);
    object->Timer = 0;
    if (object->Size % 5 == 0) {  // a pulsating object: its burst will divide the speed by 0.2
      object->VX *= 0.2;
      object->VY *= 0.2;
      object->VX *= 1.4;
      object->VY *= 1.4;
    }
  }
}

void SplitRock(const SpaceObject& object) {
  if (object.Size <= 8) return;  // only large and medium rocks split
  // Copies, since the pieces are made while the rock is still in the list.
  const Real x = object.X;
  const Real y = object.Y;
  const int size = object.Size;
  const int player = Game.CurrentPlayer & 1;
  CreateObject(Round(x + size), Round(y - size), size - 5, player, 0);
  CreateObject(Round(x - size), Round(y + size), size - 5, player, 0);
}

}  // namespace korvanex
