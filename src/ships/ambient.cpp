// Placeholder until the star field and ambient events land.
#include "ships/ambient.h"

namespace korvanex {

std::array<Point, 18> Stars;
uint8_t StarIndex = 0;
void ResetAmbient() { Stars = {}; StarIndex = 0; }
void InitStars() {}
void TwinkleStar() {}
void AmbientStep() {}

}  // namespace korvanex
