// Placeholder until hits and scoring land.
#include "ships/hits.h"

namespace korvanex {

FloatingNumberRecord FloatingNumber;
void ResetHits() { FloatingNumber = {}; }
void ShipCollision(int) {}
void ObjectHit(int, SpaceObject&) {}
bool DuelHit(int, int, int, int, int) { return false; }
void SmartBomb(int) {}
void BombSweep(int) {}
void DrawFloatingNumber(int) {}

}  // namespace korvanex
