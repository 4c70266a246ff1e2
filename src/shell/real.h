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
// The same results as std::round without its library call: the whole part comes by truncation,
// and what remains, value minus its whole part, is exact in a double (it is a multiple of the
// value's last bit and smaller than 1), so comparing it with one half decides exactly.
inline int32_t Round(Real value) {
  if (!(value == value)) return 0;  // NaN
  if (value > 2.0e9) return 2000000000;
  if (value < -2.0e9) return -2000000000;
  const auto whole = static_cast<int32_t>(value);
  const Real rest = value - whole;
  // Without branches: which way a position rounds is as good as random, and a mispredicted
  // branch costs more than both comparisons.
  return whole + static_cast<int32_t>(rest >= 0.5) - static_cast<int32_t>(rest <= -0.5);
}

// The game's Sine and Cosine of an angle, remembered for the angles asked for lately: a ship's
// outline, thrust and shots ask for the same few angles frame after frame until it turns. The
// values are those of Sine and Cosine for that very angle, so results stay the same bit for bit.
struct SineCosine {
  Real Sin = 0;
  Real Cos = 1;
};
SineCosine SinCos(Real angle);

// A screen point of 16-bit coordinates, as outlines store them.
struct Point {
  int16_t X = 0;
  int16_t Y = 0;
  bool operator==(const Point&) const = default;
};

}  // namespace korvanex
