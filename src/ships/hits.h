// Hits and scoring: ship collisions, object hits, duel hits, the smart bomb, the floating number.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "objects/space_object.h"
#include "pc/real.h"

namespace korvanex {

struct SpaceObject;

struct FloatingNumberRecord {
  int16_t X = 0;
  int16_t Y = 0;
  int16_t Value = 0;  // 0 none, -1 ship icon, +1 bomb icon, else a number
  int16_t Life = 0;
  int16_t Colour = 0;
};

extern FloatingNumberRecord FloatingNumber;

void ResetHits();  // FloatingNumber back to empty

// The square of half-width Size around an object's centre, edges included, holds (x, y).
// Inline: a walk of the object list tests it against every object.
inline bool InsideObjectSquare(Real x, Real y, const SpaceObject& object) {
  return std::abs(x - object.X) <= object.Size && std::abs(y - object.Y) <= object.Size;
}

// Up to 2 * Pairs places tested against an object's square all at once, without a branch a place.
// The comparisons are InsideObjectSquare's: |d| <= size holds exactly when -size <= d <= size.
// Places are kept two to a vector; a lane without a place holds NaN, which lies in no square.
template <int Pairs>
class PlacesToTest {
 public:
  PlacesToTest() {
    const Real none = std::numeric_limits<Real>::quiet_NaN();
    xs_.fill(RealPair{none, none});
    ys_.fill(RealPair{none, none});
  }
  // Place k, from 0 up; places must be added in order.
  void Add(int k, Real x, Real y) {
    xs_[k / 2][k % 2] = x;
    ys_[k / 2][k % 2] = y;
    pairs_ = k / 2 + 1;
  }
  // Bit k set when place k lies in the object's square.
  unsigned Inside(const SpaceObject& object) const {
    const RealPair x = {object.X, object.X};
    const RealPair y = {object.Y, object.Y};
    const RealPair size = {static_cast<Real>(object.Size), static_cast<Real>(object.Size)};
    unsigned inside = 0;
    for (int k = 0; k < pairs_; ++k) {
      const RealPair dx = xs_[k] - x;
      const RealPair dy = ys_[k] - y;
      const auto in = (dx >= -size) & (dx <= size) & (dy >= -size) & (dy <= size);
      inside |= static_cast<unsigned>((in[0] & 1) | (in[1] & 2)) << (2 * k);
    }
    return inside;
  }

 private:
  using RealPair = Real __attribute__((vector_size(2 * sizeof(Real))));
  std::array<RealPair, Pairs> xs_;
  std::array<RealPair, Pairs> ys_;
  int pairs_ = 0;
};

void ShipCollision(int p);
void ObjectHit(int p, SpaceObject& object);
bool DuelHit(int a, int r, int x, int y, int damage);
void SmartBomb(int p);
void BombSweep(int p);
void DrawFloatingNumber(int colour);

}  // namespace korvanex
