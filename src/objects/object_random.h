// Random draws as the object code uses them: signed ranges on top of the one generator.
#pragma once

#include "pc/random.h"

namespace korvanex {

// A uniform integer 0 <= r < n as a signed number; a range of 0 or below gives 0 (and still
// takes its draw from the generator, as Random(0) does).
inline int RandomBelow(int n) {
  return static_cast<int>(Random(n > 0 ? static_cast<uint32_t>(n) : 0u));
}

}  // namespace korvanex
