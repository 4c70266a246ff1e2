// Round, the nearest integer with halves away from zero as the C library rounds, and SinCos.
#include "pc/real.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "pc/real_trig.h"

namespace korvanex {
namespace {

// The definition: the library's rounding, clamped to +-2e9, 0 for NaN.
int32_t ReferenceRound(Real value) {
  if (std::isnan(value)) return 0;
  if (value > 2.0e9) return 2000000000;
  if (value < -2.0e9) return -2000000000;
  return static_cast<int32_t>(std::round(value));
}

TEST(RoundTest, EdgeValues) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double belowHalf = std::nextafter(0.5, 0.0);  // 0.49999999999999994
  struct Case {
    double value;
    int32_t rounded;
  };
  const Case cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {0.5, 1},
      {-0.5, -1},
      {belowHalf, 0},
      {-belowHalf, 0},
      {std::nextafter(0.5, 1.0), 1},
      {1.5, 2},
      {-1.5, -2},
      {2.5, 3},
      {-2.5, -3},
      {std::nextafter(2.5, 0.0), 2},
      {std::nextafter(1.0, 0.0), 1},
      {std::nextafter(1.5, 0.0), 1},
      {std::nextafter(-1.5, 0.0), -1},
      {std::nextafter(1e9 + 0.5, 0.0), 1000000000},
      {std::nextafter(-1e9 - 0.5, 0.0), -1000000000},
      {std::nextafter(-2.5, 0.0), -2},
      {101.5, 102},
      {-101.5, -102},
      {0.4, 0},
      {-0.6, -1},
      {5e-324, 0},
      {-5e-324, 0},
      {4503599627370495.5, 2000000000},  // beyond the clamp
      {1e9 + 0.5, 1000000001},
      {-1e9 - 0.5, -1000000001},
      {1999999999.5, 2000000000},
      {-1999999999.5, -2000000000},
      {std::nextafter(1999999999.5, 0.0), 1999999999},
      {2e9, 2000000000},
      {-2e9, -2000000000},
      {std::nextafter(2e9, inf), 2000000000},
      {3e9, 2000000000},
      {-3e9, -2000000000},
      {inf, 2000000000},
      {-inf, -2000000000},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Round(c.value), c.rounded) << c.value;
    EXPECT_EQ(Round(c.value), ReferenceRound(c.value)) << c.value;
  }
}

// Values of every size, and the neighbours of every half up to 2^22, against the library.
TEST(RoundTest, AgreesWithTheLibraryEverywhere) {
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 200000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const int exponent = static_cast<int>(state >> 58) - 20;  // 2^-20 .. 2^43
    const double mantissa = static_cast<double>(state >> 11) / 9007199254740992.0;
    const double value = std::ldexp(1.0 + mantissa, exponent) * ((state >> 10) & 1 ? -1 : 1);
    ASSERT_EQ(Round(value), ReferenceRound(value)) << value;
  }
  for (int64_t whole = -(int64_t{1} << 22); whole <= (int64_t{1} << 22); whole += 997) {
    const double half = static_cast<double>(whole) + 0.5;
    for (const double value : {half, std::nextafter(half, -1e300), std::nextafter(half, 1e300)}) {
      ASSERT_EQ(Round(value), ReferenceRound(value)) << value;
    }
  }
}

// Remembered or not, the values are Sine's and Cosine's for exactly that angle, bit for bit, also
// when many angles compete for the places and the same angles come back.
TEST(SinCosTest, GivesTheLibrarysValuesBitForBit) {
  std::vector<double> angles;
  for (int k = 0; k < 2000; ++k) angles.push_back(k * 0.3926875 - 100.0);
  for (int k = 0; k < 200; ++k) angles.push_back(std::nextafter(1.5, 2.0 + k));
  // Where the small-angle shortcuts of each end, the quadrants meet, and beyond any number.
  for (const double edge : {0x1p-27, 0x1p-26, 0x1.921fb5p-1, 0x1.921fb54442d18p+0, 1e-300}) {
    for (const double angle : {edge, -edge, std::nextafter(edge, 0.0), std::nextafter(edge, 4.0)})
      angles.push_back(angle);
  }
  angles.push_back(0.0);
  angles.push_back(-0.0);
  angles.push_back(1e300);
  angles.push_back(std::numeric_limits<double>::infinity());
  angles.push_back(std::numeric_limits<double>::quiet_NaN());
  for (int round = 0; round < 3; ++round) {
    for (const double angle : angles) {
      const SineCosine values = SinCos(angle);
      const double s = Sine(angle);
      const double c = Cosine(angle);
      ASSERT_EQ(std::bit_cast<uint64_t>(values.Sin), std::bit_cast<uint64_t>(s)) << angle;
      ASSERT_EQ(std::bit_cast<uint64_t>(values.Cos), std::bit_cast<uint64_t>(c)) << angle;
    }
  }
}

}  // namespace
}  // namespace korvanex
