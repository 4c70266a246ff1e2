// Placeholder until the motion arithmetic lands.
#include "objects/motion.h"

namespace korvanex {

int16_t Sign(Real) { return 0; }
Real WrapX(Real x) { return x; }
Real WrapY(Real y) { return y; }
void ApplyGravity(Real&, Real&, Real, Real, Real) {}
void AimAtShip(SpaceObject&, Real) {}

}  // namespace korvanex
