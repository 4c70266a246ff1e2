// Sine and cosine: reduction by pi/2 in three steps and the classic minimax kernels on [-pi/4,
// pi/4].
#include "pc/real_trig.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace korvanex {
namespace {

// Kernel on [-pi/4, pi/4]: x + y is the reduced argument, y its tail.
double SineKernel(double x, double y, bool hasTail) {
  constexpr double S1 = -0x1.5555555555549p-3;
  constexpr double S2 = 0x1.111111110f8a6p-7;
  constexpr double S3 = -0x1.a01a019c161d5p-13;
  constexpr double S4 = 0x1.71de357b1fe7dp-19;
  constexpr double S5 = -0x1.ae5e68a2b9cebp-26;
  constexpr double S6 = 0x1.5d93a5acfd57cp-33;
  const double z = x * x;
  const double w = z * z;
  const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
  const double v = z * x;
  if (!hasTail) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

double CosineKernel(double x, double y) {
  constexpr double C1 = 0x1.555555555554cp-5;
  constexpr double C2 = -0x1.6c16c16c15177p-10;
  constexpr double C3 = 0x1.a01a019cb1590p-16;
  constexpr double C4 = -0x1.27e4f809c52adp-22;
  constexpr double C5 = 0x1.1ee9ebdb4b1c4p-29;
  constexpr double C6 = -0x1.8fae9be8838d4p-37;
  const double z = x * x;
  double w = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z;
  w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + (z * r - x * y));
}

int BiasedExponent(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return static_cast<int>((bits >> 52) & 0x7FF);
}

struct Reduced {
  int Quadrant = 0;  // of the argument, modulo 4
  double Head = 0;   // the remainder in [-pi/4, pi/4], as head + tail
  double Tail = 0;
};

// x - n * pi/2 with pi/2 split in three parts, each step taken only when cancellation needs it.
// Exact enough for |x| below 2^20 * pi/2; the game's angles stay far below that.
Reduced ReduceByHalfPi(double x) {
  constexpr double ToInteger = 0x1.8p52;
  constexpr double QuarterPi = 0x1.921fb54442d18p-1;
  constexpr double InverseHalfPi = 0x1.45f306dc9c883p-1;
  constexpr double HalfPi1 = 0x1.921fb54400000p+0;
  constexpr double HalfPi1Tail = 0x1.0b4611a626331p-34;
  constexpr double HalfPi2 = 0x1.0b4611a600000p-34;
  constexpr double HalfPi2Tail = 0x1.3198a2e037073p-69;
  constexpr double HalfPi3 = 0x1.3198a2e000000p-69;
  constexpr double HalfPi3Tail = 0x1.b839a252049c1p-104;
  // Rounds to the nearest integer without a library call.
  double n = x * InverseHalfPi + ToInteger - ToInteger;
  double r = x - n * HalfPi1;
  double w = n * HalfPi1Tail;
  if (r - w < -QuarterPi) {
    n -= 1;
    r = x - n * HalfPi1;
    w = n * HalfPi1Tail;
  } else if (r - w > QuarterPi) {
    n += 1;
    r = x - n * HalfPi1;
    w = n * HalfPi1Tail;
  }
  double head = r - w;
  const int exponent = BiasedExponent(x);
  if (exponent - BiasedExponent(head) > 16) {
    double t = r;
    w = n * HalfPi2;
    r = t - w;
    w = n * HalfPi2Tail - ((t - r) - w);
    head = r - w;
    if (exponent - BiasedExponent(head) > 49) {
      t = r;
      w = n * HalfPi3;
      r = t - w;
      w = n * HalfPi3Tail - ((t - r) - w);
      head = r - w;
    }
  }
  return {static_cast<int>(static_cast<int64_t>(n) & 3), head, (r - head) - w};
}

// Beyond this the reduction above loses accuracy; such angles are first taken modulo 2 pi (an
// exact operation), which keeps them deterministic.
constexpr double LargestReduced = 0x1.921fb5p+20;
constexpr double TwoPi = 0x1.921fb54442d18p+2;

double Tame(double x) {
  return std::fabs(x) < LargestReduced ? x : std::fmod(x, TwoPi);
}

}  // namespace

Real Sine(Real radians) {
  const double x = Tame(radians);
  if (!std::isfinite(x)) return x - x;  // NaN
  if (std::fabs(x) <= 0x1.921fb5p-1) {
    if (std::fabs(x) < 0x1p-26) return x;
    return SineKernel(x, 0, false);
  }
  const Reduced reduced = ReduceByHalfPi(x);
  switch (reduced.Quadrant) {
    case 0:
      return SineKernel(reduced.Head, reduced.Tail, true);
    case 1:
      return CosineKernel(reduced.Head, reduced.Tail);
    case 2:
      return -SineKernel(reduced.Head, reduced.Tail, true);
    default:
      return -CosineKernel(reduced.Head, reduced.Tail);
  }
}

Real Cosine(Real radians) {
  const double x = Tame(radians);
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) <= 0x1.921fb5p-1) {
    if (std::fabs(x) < 0x1p-27) return 1.0;
    return CosineKernel(x, 0);
  }
  const Reduced reduced = ReduceByHalfPi(x);
  switch (reduced.Quadrant) {
    case 0:
      return CosineKernel(reduced.Head, reduced.Tail);
    case 1:
      return -SineKernel(reduced.Head, reduced.Tail, true);
    case 2:
      return -CosineKernel(reduced.Head, reduced.Tail);
    default:
      return SineKernel(reduced.Head, reduced.Tail, true);
  }
}

SineCosine SineAndCosine(Real radians) {
  // Sine's and Cosine's steps, one after the other, with the reduction they share made once.
  const double x = Tame(radians);
  if (!std::isfinite(x)) return {x - x, x - x};
  if (std::fabs(x) <= 0x1.921fb5p-1) {
    return {std::fabs(x) < 0x1p-26 ? x : SineKernel(x, 0, false),
            std::fabs(x) < 0x1p-27 ? 1.0 : CosineKernel(x, 0)};
  }
  const Reduced reduced = ReduceByHalfPi(x);
  const double sine = SineKernel(reduced.Head, reduced.Tail, true);
  const double cosine = CosineKernel(reduced.Head, reduced.Tail);
  switch (reduced.Quadrant) {
    case 0:
      return {sine, cosine};
    case 1:
      return {cosine, -sine};
    case 2:
      return {-sine, -cosine};
    default:
      return {-cosine, sine};
  }
}

}  // namespace korvanex
