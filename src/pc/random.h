// The game's one random generator: a 32-bit linear congruential generator of our own, the same on
// every build.
#pragma once

#include <cstdint>

#include "pc/real.h"

namespace korvanex {

// Sets the generator's state.
void Randomize(uint32_t seed);
// The generator's state (for state dumps and tests).
uint32_t RandomSeed();
// A uniform integer 0 <= r < n; 0 when n is 0.
uint32_t Random(uint32_t n);
// A uniform Real in [0, 1).
Real RandomReal();

}  // namespace korvanex
