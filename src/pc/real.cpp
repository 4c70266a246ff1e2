// The remembered sines and cosines of the angles asked for lately.
#include "pc/real.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "pc/real_trig.h"

namespace korvanex {
namespace {

struct RememberedAngle {
  uint64_t Bits = 0;
  bool Known = false;
  SineCosine Values;
};

// Each angle has one place, chosen by its bits; a new angle there replaces the old one.
std::array<RememberedAngle, 64> remembered;

}  // namespace

SineCosine SinCos(Real angle) {
  // Not std::bit_cast: the browser build's C++ library (LLVM 14's) lacks it.
  uint64_t bits = 0;
  std::memcpy(&bits, &angle, sizeof bits);
  RememberedAngle& place = remembered[(bits ^ (bits >> 17) ^ (bits >> 35)) % remembered.size()];
  if (!place.Known || place.Bits != bits) {
    place.Bits = bits;
    place.Known = true;
    place.Values = SineAndCosine(angle);
  }
  return place.Values;
}

}  // namespace korvanex
