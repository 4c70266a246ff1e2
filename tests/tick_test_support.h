// Helper for tests of tick-paced behaviour: moving virtual time to a phase of the tick counter.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace korvanex::testing {

// Advances virtual time until the tick counter modulo `period` equals `remainder`; false when the
// clock does not move.
[[nodiscard]] inline bool WaitForTickPhase(uint32_t period, uint32_t remainder) {
  for (int i = 0; i < 4000 && TickCount() % period != remainder; ++i) Delay(20);
  return TickCount() % period == remainder;
}

}  // namespace korvanex::testing
