// The game's own sine and cosine: the same bits on every machine and C library.
#pragma once

#include "pc/real.h"

namespace korvanex {

// Sine and cosine of radians to within an ulp, computed from the basic operations alone (which
// IEEE arithmetic rounds the same way everywhere), so that a game plays out identically whatever
// the platform's mathematics library answers.
Real Sine(Real radians);
Real Cosine(Real radians);
// Both at once, bit for bit the values of Sine and Cosine, for the cost of little more than one.
SineCosine SineAndCosine(Real radians);

}  // namespace korvanex
