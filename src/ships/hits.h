// Hits and scoring: ship collisions, object hits, duel hits, the smart bomb, the floating number.
#pragma once

#include <cmath>
#include <cstdint>

#include "objects/space_object.h"
#include "shell/real.h"

namespace korvanex {

struct SpaceObject;

struct FloatingNumberRecord {
  int16_t X = 0;
  int16_t Y = 0;
  int16_t Value = 0;  // 0 none, -1 ship icon, +1 bomb icon, else a number
  int16_t Life = 0;
  int16_t Colour = 0;
};

extern FloatingNumberRecord FloatingNumber;

void ResetHits();  // FloatingNumber back to empty

// The square of half-width Size around an object's centre, edges included, holds (x, y).
// Inline: shots test it against every object in every frame.
inline bool InsideObjectSquare(Real x, Real y, const SpaceObject& object) {
  return std::abs(x - object.X) <= object.Size && std::abs(y - object.Y) <= object.Size;
}

void ShipCollision(int p);
void ObjectHit(int p, SpaceObject& object);
bool DuelHit(int a, int r, int x, int y, int damage);
void SmartBomb(int p);
void BombSweep(int p);
void DrawFloatingNumber(int colour);

}  // namespace korvanex
