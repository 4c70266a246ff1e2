// Motion arithmetic ships and objects share: wrapping, gravity, aiming and the sign of a Real.
#pragma once

#include <cstdint>

#include "pc/real.h"

namespace korvanex {

struct SpaceObject;

int16_t Sign(Real r);
Real WrapX(Real x);
Real WrapY(Real y);
void ApplyGravity(Real& speedX, Real& speedY, Real x, Real y, Real damping);
void AimAtShip(SpaceObject& object, Real speed);

}  // namespace korvanex
