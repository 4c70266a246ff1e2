// Real numbers of the game: positions, speeds, headings, and the rounding every screen coordinate
// uses.
#pragma once

#include <cmath>
#include <cstdint>

namespace korvanex {

using Real = double;

// The game's own value of pi; its constants (turn step, start heading, shape angles) derive from
// it.
inline constexpr Real GamePi = 3.1415;

// Nearest integer, halves away from zero; clamped so far-off values stay representable.
inline int32_t Round(Real value) {
  if (!(value == value)) return 0;  // NaN
  if (value > 2.0e9) return 2000000000;
  if (value < -2.0e9) return -2000000000;
  return static_cast<int32_t>(std::round(value));
}

// A screen point of 16-bit coordinates, as outlines store them.
struct Point {
  int16_t X = 0;
  int16_t Y = 0;
  bool operator==(const Point&) const = default;
};

}  // namespace korvanex
