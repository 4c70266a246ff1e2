// Ship shots: firing with its click, flight with wrap-around, expiry, hits on objects and ships.
#include "ships/shots.h"

#include <algorithm>
#include <cmath>

#include "gameplay/game_state.h"
#include "objects/space_object.h"
#include "shell/graphics.h"
#include "shell/real_trig.h"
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

bool HitsFirstObject(int p, const ShotRecord& shot) {
  for (SpaceObject* object = TargetListHead(p); object != nullptr; object = object->Next) {
    if (InsideObjectSquare(shot.X, shot.Y, *object)) {
      ObjectHit(p, *object);  // may free the object: the walk ends here
      return true;
    }
  }
  return false;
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
  int i = 0;
  while (i < ship.ShotsInFlight) {
    ShotRecord& shot = ship.Shots[i];
    PlotMark(shot, 0);
    shot.Life = static_cast<int16_t>(shot.Life - 1);
    shot.X = WrapShotX(ToShotCoordinate(Round(shot.X + shot.VX)));
    shot.Y = WrapShotY(ToShotCoordinate(Round(shot.Y + shot.VY)));
    bool gone = shot.Life <= 0;
    if (!gone) gone = HitsFirstObject(p, shot) || DuelHit(p, 8, shot.X, shot.Y, 1);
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
