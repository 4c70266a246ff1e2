// The game's sine and cosine: close to the library's, and the same bits on every machine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "pc/real_trig.h"

namespace korvanex {
namespace {

struct PinnedValue {
  double Radians;
  double Sine;
  double Cosine;
};

// Results as every build gives them (x86-64 with glibc, WebAssembly with musl): a compiler that
// contracted or reordered the arithmetic, or a library call slipping back in, changes one of them.
constexpr PinnedValue Pinned[] = {
    {0x1p-1, 0x1.eaee8744b05fp-2, 0x1.c1528065b7d5p-1},
    {-0x1p+0, -0x1.aed548f090ceep-1, 0x1.14a280fb5068cp-1},
    {0x1.921cac083126fp+0, 0x1.fffffff6c8425p-1, 0x1.849e08d2f52d6p-15},
    {0x1.921cac083126fp+1, 0x1.849e08cbf6175p-14, -0x1.ffffffdb21094p-1},
    {0x1.921cac083126fp+2, -0x1.849e08aff9bedp-13, 0x1.ffffff6c8424fp-1},
    {0x1.999999999999ap-4, 0x1.98eaecb8bcb2cp-4, 0x1.fd712f9a817c1p-1},
    {0x1.edd2f1a9fbe77p+6, -0x1.9b9dadc41aeb6p-1, -0x1.307e5980a1558p-1},
    {-0x1.1d7e4189374bcp+12, -0x1.f4bb0993bec19p-7, 0x1.fff0b218d98cbp-1},
    {0x1.921fb323ae5afp-1, 0x1.6a09e4e6e03c8p-1, 0x1.6a09e7e9073b8p-1},
    {0x1.86a04p+16, -0x1.b36c03d8ef22dp-3, -0x1.f44b5d9b09859p-1},
    {0x1.eadfb4bc6a7fp+14, -0x1.2d22384344c47p-15, 0x1.fffffffa771a1p-1},
};

TEST(RealTrig, GivesTheSameBitsOnEveryMachine) {
  for (const PinnedValue& value : Pinned) {
    EXPECT_EQ(Sine(value.Radians), value.Sine) << value.Radians;
    EXPECT_EQ(Cosine(value.Radians), value.Cosine) << value.Radians;
  }
}

double Ulp(double value) {
  return std::fabs(std::nextafter(value, INFINITY) - value);
}

TEST(RealTrig, StaysWithinAnUlpOfTheLibraryOverTheGamesAngles) {
  // Headings, shot directions, shape and circle angles and the bonus landscape's arguments.
  uint64_t state = 88172645463325252ULL;
  for (int i = 0; i < 200000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
    const double x = (i % 2 == 0 ? 40.0 : 4.0e5) * (unit - 0.5);
    ASSERT_LE(std::fabs(Sine(x) - std::sin(x)), Ulp(std::sin(x))) << x;
    ASSERT_LE(std::fabs(Cosine(x) - std::cos(x)), Ulp(std::cos(x))) << x;
  }
}

TEST(RealTrig, HandlesTheEdges) {
  EXPECT_EQ(Sine(0.0), 0.0);
  EXPECT_EQ(Cosine(0.0), 1.0);
  EXPECT_EQ(Sine(1e-30), 1e-30);
  EXPECT_TRUE(std::isnan(Sine(NAN)));
  EXPECT_TRUE(std::isnan(Cosine(INFINITY)));
  // Far beyond any angle of the game: still a sine, and still deterministic.
  EXPECT_LE(std::fabs(Sine(1e12)), 1.0);
  EXPECT_EQ(Sine(1e12), Sine(1e12));
}

}  // namespace
}  // namespace korvanex
