// Where a ship's hull and flame lie for its position, heading and flame length.
#pragma once

#include <array>
#include <cstdint>

#include "ships/ship.h"

namespace korvanex {

// The hull outline (nose, right rear corner, left rear corner, nose again) in screen pixels.
std::array<Point, 4> HullOutline(const ShipRecord& ship);
// The exhaust flame as an open polyline, stretched by n pixels (n = FlameTimer div 2).
std::array<Point, 6> FlameOutline(const ShipRecord& ship, int n);
// The 8-bit energy line pattern w for an Energy value (0xFF at full energy).
uint8_t EnergyPatternByte(uint8_t energy);

}  // namespace korvanex
