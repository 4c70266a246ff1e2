// The star field, the gravity ring, the blinking leading score, saucer pressure and arrival.
#pragma once

#include <array>
#include <cstdint>

#include "pc/real.h"

namespace korvanex {

extern std::array<Point, 18> Stars;
extern uint8_t StarIndex;

inline constexpr std::array<Point, 7> SaucerShape = {Point{0, 2},  Point{10, 5},   Point{13, -5},
                                                     Point{0, -2}, Point{-13, -5}, Point{-10, 5},
                                                     Point{0, 2}};

void ResetAmbient();  // stars and index back to zero

void InitStars();
void TwinkleStar();
void AmbientStep();

}  // namespace korvanex
