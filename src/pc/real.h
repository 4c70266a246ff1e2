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
// The same results as std::round without its library call: the value plus the largest double
// below one half (0.5 - 2^-54), with the value's sign, truncated. A fraction below a half leaves
// the sum more than a step of its size below the next whole number, so its rounding cannot reach
// it; a fraction of a half or more lifts the sum to within half a step of it (n - 0.5 + 0.5 -
// 2^-54 is n - 2^-54), and the rounding gives n exactly (the tie at n = 1 goes to the even 1).
// Positions wait on this every frame, and its chain of dependent steps is half as long as
// splitting off the whole part and comparing the rest.
inline int32_t Round(Real value) {
  if (!(value == value)) return 0;  // NaN
  if (value > 2.0e9) return 2000000000;
  if (value < -2.0e9) return -2000000000;
  constexpr Real belowHalf = 0.49999999999999994;  // 0.5 - 2^-54
  return static_cast<int32_t>(value + std::copysign(belowHalf, value));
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
