// Ship shots: firing, flight, wrapping, expiry and hits.
#pragma once

#include <cstdint>

namespace korvanex {

void FireShot(int p);
void MoveShots(int p);
int16_t WrapShotX(int16_t x);
int16_t WrapShotY(int16_t y);

}  // namespace korvanex
