// A ship meeting the world: its hull against objects, duel hits between ships, the floating number.
#include "ships/hits.h"

#include <cmath>
#include <cstdlib>

#include "gameplay/game_state.h"
#include "objects/space_object.h"
#include "pc/graphics.h"
#include "screens/status_line.h"
#include "ships/ship.h"
#include "sound/sound.h"

namespace korvanex {

FloatingNumberRecord FloatingNumber;

namespace {

constexpr char BombIcon[] = "\xE9";
constexpr char ShipIcon[] = "\x7F";
constexpr int KillBonus = 100;

}  // namespace

void ResetHits() {
  FloatingNumber = {};
}

void ShipCollision(int p) {
  ShipRecord& ship = Ships[p];
  // A ship that is destroyed or parked has no hull in play: it must not die a second time.
  if (ship.Energy == 0) return;
  // The hull's three corners, all tested against an object at once.
  PlacesToTest<2> corners;
  for (int k = 0; k < 3; ++k) corners.Add(k, ship.Hull[k].X, ship.Hull[k].Y);
  for (SpaceObject* object = ObjectHead[Game.CurrentPlayer]; object != nullptr;
       object = object->Next) {
    if (corners.Inside(*object) == 0) continue;
    if (ship.ShieldTimer == 0) {
      Game.Lives[p] = static_cast<int16_t>(Game.Lives[p] - 1);
      ship.Energy = 0;
      WreckShip(p);  // the debris starts where the ship was
      ship.X = ParkedPosition;
      ship.Y = ParkedPosition;
    }
    Game.ShotCount[p] = static_cast<int16_t>(Game.ShotCount[p] + 1);  // a ramming counts as a shot
    StartSound(CrashSound, 1, 2);
    ObjectHit(p, *object);  // may free the object: nothing more is tested this frame
    return;
  }
}

bool DuelHit(int a, int r, int x, int y, int damage) {
  if (GameMode() != 3) return false;
  const int target = 1 - a;
  ShipRecord& other = Ships[target];
  if (std::abs(x - other.X) > r || std::abs(y - other.Y) > r || other.ShieldTimer != 0)
    return false;
  Game.HitCount[a] = static_cast<int16_t>(Game.HitCount[a] + 1);
  Game.Score[a] = static_cast<uint16_t>(Game.Score[a] + damage);
  other.Energy = other.Energy > damage ? static_cast<uint8_t>(other.Energy - damage) : 0;
  if (other.Energy == 0) {
    Game.Score[a] = static_cast<uint16_t>(Game.Score[a] + KillBonus);
    Game.Lives[target] = static_cast<int16_t>(Game.Lives[target] - 1);
    UpdateShip(target);  // with no energy this only erases hull and flame
    WreckShip(target);
    other.X = ParkedPosition;
    other.Y = ParkedPosition;
    DrawStatus(false, target);
  }
  DrawStatus(false, a);
  StartSound(BumpSound, 1, 1);
  return true;
}

void DrawFloatingNumber(int colour) {
  SetColor(colour);
  const FloatingNumberRecord& number = FloatingNumber;
  if (number.Value == 1) {
    OutTextXY(number.X, number.Y, BombIcon);
  } else if (number.Value == -1) {
    OutTextXY(number.X, number.Y, ShipIcon);
  } else {
    OutTextXY(number.X, number.Y, IntToText(static_cast<uint16_t>(number.Value)));
  }
}

}  // namespace korvanex
