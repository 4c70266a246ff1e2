// Ship outline arithmetic: the hull triangle, the shrinking flame and the energy line pattern.
#include "ships/ship_geometry.h"
#include "pc/real_trig.h"

#include <cmath>

namespace korvanex {
namespace {

// A point at distance rx (for x) and ry (for y) in direction a from the ship's centre.
Point PointAt(const ShipRecord& ship, Real a, Real rx, Real ry) {
  const SineCosine direction = SinCos(a);
  return Point{static_cast<int16_t>(Round(ship.X + rx * direction.Sin)),
               static_cast<int16_t>(Round(ship.Y - ry * direction.Cos))};
}

struct FlamePoint {
  Real Offset;
  Real Rx;
  Real Ry;
};

constexpr std::array<FlamePoint, 6> FlameTable = {
    FlamePoint{2.74, 12, 12}, FlamePoint{3.24, 19, 18}, FlamePoint{3.00, 11, 11},
    FlamePoint{3.20, 18, 14}, FlamePoint{3.10, 12, 19}, FlamePoint{3.54, 11, 12}};

}  // namespace

std::array<Point, 4> HullOutline(const ShipRecord& ship) {
  const Real h = ship.Heading;
  const Point nose = PointAt(ship, h, 12, 12);
  return {nose, PointAt(ship, h + 2.34, 7, 7), PointAt(ship, h + 3.94, 7, 7), nose};
}

std::array<Point, 6> FlameOutline(const ShipRecord& ship, int n) {
  std::array<Point, 6> flame{};
  for (size_t k = 0; k < flame.size(); ++k) {
    const FlamePoint& f = FlameTable[k];
    flame[k] = PointAt(ship, ship.Heading + f.Offset, f.Rx + n, f.Ry + n);
  }
  return flame;
}

uint8_t EnergyPatternByte(uint8_t energy) {
  // Start at bit 0 and set every s-th bit; the fuller the ship, the denser the outline.
  int step = 8 - energy / 2;
  if (step < 1) step = 1;  // energy above 14 never happens; keep the loop finite regardless
  uint8_t pattern = 0;
  for (int bit = 0; bit < 8; bit += step) pattern = static_cast<uint8_t>(pattern | (1u << bit));
  return pattern;
}

}  // namespace korvanex
