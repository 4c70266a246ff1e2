// Ship shots: firing with its click, flight with wrap-around, expiry, hits on objects and ships.
#include "ships/shots.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "gameplay/game_state.h"
#include "objects/space_object.h"
#include "pc/graphics.h"
#include "pc/real_trig.h"
#include "ships/hits.h"
#include "ships/ship.h"
#include "sound/sound.h"
#include "store/stored_block.h"

namespace korvanex {
namespace {

constexpr int16_t MostShotsInFlight = 7;
constexpr int ShotColour = 15;

// A rounded coordinate brought into 16 bits without changing which side of the screen it lies on.
int16_t ToShotCoordinate(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// The three pixels of a shot's mark, each wrapped like the shot itself.
void PlotMark(const ShotRecord& shot, int colour) {
  const int16_t x = shot.X;
  const int16_t y = shot.Y;
  const auto next = [](int16_t v) { return static_cast<int16_t>(v + 1); };
  PlotPixel(WrapShotX(x), WrapShotY(y), colour);
  PlotPixel(WrapShotX(next(x)), WrapShotY(y), colour);
  PlotPixel(WrapShotX(x), WrapShotY(next(y)), colour);
}

// The object list a player's shots hit: player 1's own only while he plays his turn in mode 1.
SpaceObject* TargetListHead(int p) {
  return ObjectHead[p == 1 && GameMode() == 1 ? 1 : 0];
}

// Where a shot's next move takes it, wrapped like the shot itself.
struct ShotPlace {
  int16_t X = 0;
  int16_t Y = 0;
};

ShotPlace NextPlace(const ShotRecord& shot) {
  return {WrapShotX(ToShotCoordinate(Round(shot.X + shot.VX))),
          WrapShotY(ToShotCoordinate(Round(shot.Y + shot.VY)))};
}

// For each shot in flight, the first object of the target list whose square holds the place the
// shot's next move takes it to, or null. One walk of the list answers for all shots, where a walk
// for each shot would wait on every object's link again and again. The answers hold as long as
// nothing is hit.
struct FirstTargets {
  int Count = 0;
  std::array<ShotPlace, MostShotsInFlight> Place{};
  std::array<SpaceObject*, MostShotsInFlight> Object{};
};

FirstTargets FindFirstTargets(int p, const ShipRecord& ship) {
  FirstTargets targets;
  targets.Count = ship.ShotsInFlight;
  PlacesToTest<(MostShotsInFlight + 1) / 2> places;
  for (int j = 0; j < targets.Count; ++j) {
    targets.Place[j] = NextPlace(ship.Shots[j]);
    places.Add(j, targets.Place[j].X, targets.Place[j].Y);
  }
  unsigned looking = (1u << targets.Count) - 1;  // shots without an object yet
  for (SpaceObject* object = TargetListHead(p); object != nullptr && looking != 0;
       object = object->Next) {
    unsigned inside = places.Inside(*object) & looking;
    looking &= ~inside;
    for (; inside != 0; inside &= inside - 1) targets.Object[std::countr_zero(inside)] = object;
  }
  return targets;
}

SpaceObject* FirstObjectAt(int p, int16_t x, int16_t y) {
  for (SpaceObject* object = TargetListHead(p); object != nullptr; object = object->Next) {
    if (InsideObjectSquare(x, y, *object)) return object;
  }
  return nullptr;
}

void RemoveShot(ShipRecord& ship, int index) {
  for (int k = index; k + 1 < MostShotsInFlight; ++k) ship.Shots[k] = ship.Shots[k + 1];
  ship.ShotsInFlight = static_cast<int16_t>(ship.ShotsInFlight - 1);
}

}  // namespace

void FireShot(int p) {
  ShipRecord& ship = Ships[p];
  if (ship.Energy == 0 || ship.ShotsInFlight >= MostShotsInFlight) return;
  if (Stored.SoundLevel == 0) SpeakerNoise(190, 50, 1023, 5);
  ship.ShotsInFlight = static_cast<int16_t>(ship.ShotsInFlight + 1);
  Game.ShotCount[p] = static_cast<int16_t>(Game.ShotCount[p] + 1);
  const int n = ship.ShotsInFlight;
  ShotRecord& shot = ship.Shots[n - 1];
  shot.X = ToShotCoordinate(Round(ship.X));
  shot.Y = ToShotCoordinate(Round(ship.Y));
  shot.Life = static_cast<int16_t>(45 - 6 * n);
  const Real f = 7 * (1 + Game.LevelSpeed[Game.CurrentPlayer] / 6);
  const SineCosine direction = SinCos(ship.Heading);
  shot.VX = ship.VX + f * direction.Sin;
  shot.VY = ship.VY - f * direction.Cos;
}

void MoveShots(int p) {
  ShipRecord& ship = Ships[p];
  const FirstTargets targets = FindFirstTargets(p, ship);
  bool listAsFound = true;  // no hit yet: the targets found still hold
  int i = 0;
  for (int j = 0; i < ship.ShotsInFlight; ++j) {
    ShotRecord& shot = ship.Shots[i];
    PlotMark(shot, 0);
    shot.Life = static_cast<int16_t>(shot.Life - 1);
    const bool found = listAsFound && j < targets.Count;
    const ShotPlace place = found ? targets.Place[j] : NextPlace(shot);
    shot.X = place.X;
    shot.Y = place.Y;
    bool gone = shot.Life <= 0;
    if (!gone) {
      SpaceObject* target = found ? targets.Object[j] : FirstObjectAt(p, shot.X, shot.Y);
      if (target != nullptr) {
        ObjectHit(p, *target);  // may free the object and change the list
        gone = true;
      } else {
        gone = DuelHit(p, 8, shot.X, shot.Y, 1);
      }
      listAsFound = listAsFound && !gone;
    }
    if (gone) {
      RemoveShot(ship, i);  // slot i now holds the next shot
      continue;
    }
    PlotMark(shot, ShotColour);
    ++i;
  }
}

int16_t WrapShotX(int16_t x) {
  if (x > 640) return 0;
  if (x < 0) return 640;
  return x;
}

int16_t WrapShotY(int16_t y) {
  if (y > 480) return 0;
  if (y < 0) return 480;
  return y;
}

}  // namespace korvanex
