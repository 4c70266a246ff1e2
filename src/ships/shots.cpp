// Placeholder until the shots land.
#include "ships/shots.h"

namespace korvanex {

void FireShot(int) {}
void MoveShots(int) {}
int16_t WrapShotX(int16_t x) { return x; }
int16_t WrapShotY(int16_t y) { return y; }

}  // namespace korvanex
