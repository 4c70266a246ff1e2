// The bonus screen after a cleared level: the counting score, the landscape, the level advance.
#pragma once

#include <cstdint>

#include "pc/real.h"

namespace korvanex {

void ShowBonus();
// Counts both scores up by their bonuses while the landscape grows, then adds the bonuses.
void DrawBonusChart(Real r1, Real r2, uint16_t bonus0, uint16_t bonus1);
// The landscape's height at (u, v) for the shape parameters of the running chart.
Real SurfaceHeight(Real u, Real v);

// The picture's extent for the level just cleared: rows (t runs 0, 2, ... up to rows) and columns.
int BonusChartRows(int level);
int BonusChartColumns(int level);
// The colour band (0 to 6) of a height: only 0 gives band 0.
int HeightBand(int height);

}  // namespace korvanex
