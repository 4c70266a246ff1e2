// The smart bomb: white rings around the ship, three sweeps over the objects near it, a duel hit.
#include <cmath>

#include "gameplay/game_state.h"
#include "objects/space_object.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "screens/status_line.h"
#include "ships/hits.h"
#include "ships/ship.h"

namespace korvanex {
namespace {

constexpr int BombReach = 87;
constexpr int BombDamage = 3;

void DrawRings(int x, int y, int colour) {
  SetColor(colour);
  if (colour != 0) {
    for (int i = 2; i <= 10; ++i) Circle(x, y, 8 * i);
  } else {
    for (int i = 10; i >= 2; --i) Circle(x, y, 8 * i);
  }
}

}  // namespace

void SmartBomb(int p) {
  const ShipRecord& ship = Ships[p];
  const int sx = Round(ship.X);
  const int sy = Round(ship.Y);
  DrawRings(sx, sy, 15);
  // The rings are gone again before the frame ends; shown now, the player sees the flash.
  PresentScreen();
  for (int pass = 0; pass < 3; ++pass) BombSweep(p);
  DuelHit(p, BombReach, sx, sy, BombDamage);
  DrawRings(sx, sy, 0);
  Game.BombReady[p] = false;
  DrawStatus(false, p);
}

void BombSweep(int p) {
  const ShipRecord& ship = Ships[p];
  const int c = Game.CurrentPlayer;
  SpaceObject* object = ObjectHead[c];
  while (object != nullptr) {
    const bool inReach =
        std::abs(ship.X - object->X) <= BombReach && std::abs(object->Y - ship.Y) <= BombReach;
    if (!inReach || object->Size % 5 == 0) {  // sizes 5, 10, 15, ... are immune
      object = object->Next;
      continue;
    }
    Game.ShotCount[p] = static_cast<int16_t>(Game.ShotCount[p] + 1);
    ObjectHit(p, *object);  // may free the object; only the list itself is read afterwards
    // The walk goes on from the second object of the list as it now stands; the first one waits
    // for the next pass.
    object = ObjectHead[c] != nullptr ? ObjectHead[c]->Next : nullptr;
  }
}

}  // namespace korvanex
