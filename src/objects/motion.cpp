// Motion arithmetic: the sign of a Real, wrapping at the screen edges, the gravity pull and aiming.
#include "objects/motion.h"

#include <cmath>

#include "gameplay/game_state.h"
#include "objects/space_object.h"
#include "ships/ship.h"

namespace korvanex {

namespace {

constexpr Real CentreX = 320;
constexpr Real CentreY = 240;
// Inside this band around a centre line the pull along that axis gives way to the damping.
constexpr Real GravityBand = 15;
constexpr Real GravityStrength = 500;

}  // namespace

int16_t Sign(Real r) {
  if (r > 0) return 1;
  if (r < 0) return -1;
  return 0;
}

Real WrapX(Real x) {
  if (x < -5) return 645;
  if (x > 645) return -5;
  return x;
}

Real WrapY(Real y) {
  if (y < -5) return 485;
  if (y > 485) return -5;
  return y;
}

void ApplyGravity(Real& speedX, Real& speedY, Real x, Real y, Real damping) {
  const Real brake = Game.BrakeFactor;
  const Real ex = x - CentreX;
  const Real ey = y - CentreY;
  if (std::fabs(ey) > GravityBand) {
    const Real reach = 2 * std::fabs(ex) + std::fabs(ey);
    speedY -= ((Sign(ey) * GravityStrength) / brake) / (reach * reach);
  } else {
    speedY *= damping;
  }
  if (std::fabs(ex) > GravityBand) {
    const Real reach = std::fabs(ex) + 2 * std::fabs(ey);
    speedX -= ((Sign(ex) * GravityStrength) / brake) / (reach * reach);
  } else {
    speedX *= damping;
  }
}

void AimAtShip(SpaceObject& object, Real speed) {
  const ShipRecord* target = &Ships[Game.CurrentPlayer & 1];
  if (TwoShipsAtOnce()) {
    const Real d0 = std::fabs(Ships[0].X - object.X) + std::fabs(Ships[0].Y - object.Y);
    const Real d1 = std::fabs(Ships[1].X - object.X) + std::fabs(Ships[1].Y - object.Y);
    if (d0 > d1) target = &Ships[1];
  }
  const Real dx = target->X - object.X;
  const Real dy = target->Y - object.Y;
  if (std::fabs(dx) > std::fabs(dy)) {
    object.VY = dy / std::fabs(dx);
    object.VX = dx > 0 ? speed : -speed;
  } else {
    if (dy != 0) object.VX = dx / std::fabs(dy);
    object.VY = dy > 0 ? speed : -speed;
  }
}

}  // namespace korvanex
