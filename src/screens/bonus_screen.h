// The bonus screen after a cleared level: the counting score, the growing landscape, the level advance.
#pragma once

#include <cstdint>

#include "shell/real.h"

namespace korvanex {

void ShowBonus();
void DrawBonusChart(Real r1, Real r2, int16_t bonus0, int16_t bonus1);
Real SurfaceHeight(Real u, Real v);

}  // namespace korvanex
