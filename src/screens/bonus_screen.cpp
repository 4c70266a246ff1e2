// Placeholder until the bonus screen lands.
#include "screens/bonus_screen.h"

namespace korvanex {

void ShowBonus() {}
void DrawBonusChart(Real, Real, int16_t, int16_t) {}
Real SurfaceHeight(Real, Real) { return 0; }

}  // namespace korvanex
