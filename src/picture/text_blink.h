// When the text screen blinks: its blinking cells and cursor, in a half-second cycle.
#pragma once

#include <cstdint>

#include "pc/text_screen.h"

namespace korvanex {

// Blinking characters and the cursor show in the "on" half of a half-second cycle, as the VGA
// blinks them (about 2 Hz).
inline constexpr int64_t BlinkHalfPeriodMicros = 250000;

inline bool BlinkPhaseOn(int64_t nowMicros) {
  return (nowMicros / BlinkHalfPeriodMicros) % 2 == 0;
}

// The next moment the blink phase changes.
inline int64_t NextBlinkChange(int64_t nowMicros) {
  return (nowMicros / BlinkHalfPeriodMicros + 1) * BlinkHalfPeriodMicros;
}

// Whether the picture changes with the blink phase: a blinking cell or a shown cursor.
inline bool BlinkShows(const TextScreen& text) {
  if (text.CursorVisible()) return true;
  for (const TextCell& cell : text.Cells()) {
    if ((cell.Attribute & 0x80) != 0) return true;
  }
  return false;
}

}  // namespace korvanex
