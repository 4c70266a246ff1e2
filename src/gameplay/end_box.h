// The end box shown when a player lost his last ship while Ctrl was held, and its sweep picture.
#pragma once

#include <array>
#include <cstdint>

namespace korvanex {

// Draws the box for player p and sweeps it until a key, which it consumes.
void ShowEndBox(int p);

// The 123 x 23 picture the end box sweeps over, as colour indices row by row.
inline constexpr int SweepPictureWidth = 123;
inline constexpr int SweepPictureHeight = 23;
const std::array<uint8_t, SweepPictureWidth * SweepPictureHeight>& SweepPicture();

}  // namespace korvanex
