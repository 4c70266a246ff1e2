// Circles and arcs: solid and copied in the current colour, whatever the line style and mode.
#include <array>
#include <cmath>
#include <cstdint>

#include "pc/drawing_observer.h"
#include "pc/graphics.h"
#include "pc/graphics_device.h"
#include "pc/graphics_raster.h"
#include "pc/real_trig.h"

namespace korvanex {
namespace {

// A direction on the screen with y pointing up.
struct Direction {
  double X = 1;
  double Y = 0;
};

// Whole degrees, exact at the multiples of 45 so that pixels on those rays are decided the same
// way on every machine.
Direction DirectionOf(int degrees) {
  static const std::array<Direction, 360> table = [] {
    std::array<Direction, 360> directions{};
    constexpr double radiansPerDegree = 3.14159265358979323846 / 180.0;
    const double half = std::sqrt(0.5);
    for (int d = 0; d <= 45; ++d) {
      const double c = d == 45 ? half : Cosine(d * radiansPerDegree);
      const double s = d == 45 ? half : Sine(d * radiansPerDegree);
      // The eight symmetric angles of d share its values.
      const std::array<std::pair<int, Direction>, 8> images = {{{d, {c, s}},
                                                                {90 - d, {s, c}},
                                                                {90 + d, {-s, c}},
                                                                {180 - d, {-c, s}},
                                                                {180 + d, {-c, -s}},
                                                                {270 - d, {-s, -c}},
                                                                {270 + d, {s, -c}},
                                                                {(360 - d) % 360, {c, -s}}}};
      for (const auto& [angle, direction] : images) directions[angle] = direction;
    }
    return directions;
  }();
  return table[((degrees % 360) + 360) % 360];
}

double Cross(Direction a, double x, double y) {
  return a.X * y - a.Y * x;
}

// The angles from start counter-clockwise to end, both included.
class AngleRange {
 public:
  AngleRange(int startAngle, int endAngle)
      : start_(DirectionOf(startAngle)),
        end_(DirectionOf(endAngle)),
        sweep_(((endAngle - startAngle) % 360 + 360) % 360) {
    if (endAngle - startAngle >= 360 || (sweep_ == 0 && endAngle != startAngle)) sweep_ = 360;
  }

  // (x, y) is an offset from the centre with y pointing up.
  bool Contains(double x, double y) const {
    if (sweep_ >= 360) return true;
    if (sweep_ == 0) return Cross(start_, x, y) == 0 && start_.X * x + start_.Y * y > 0;
    if (sweep_ <= 180) return Cross(start_, x, y) >= 0 && -Cross(end_, x, y) >= 0;
    // Beyond a half turn: everything but the open range from end to start.
    return !(Cross(end_, x, y) > 0 && -Cross(start_, x, y) > 0);
  }

 private:
  Direction start_;
  Direction end_;
  int sweep_;
};

}  // namespace

void Circle(int x, int y, int radius) {
  auto& device = Device();
  if (DrawingObserver* observer = Observer()) [[unlikely]]
    observer->Circle(x, y, radius, device.State);
  ++device.Screen.Version;
  auto& pixels = device.Screen.Pixels;
  const auto colour = static_cast<uint8_t>(device.State.Colour);
  RasterCircle(x, y, radius,
               [&](int px, int py, int64_t, int64_t) { pixels[PixelIndex(px, py)] = colour; });
}

void Arc(int x, int y, int startAngle, int endAngle, int radius) {
  auto& device = Device();
  if (DrawingObserver* observer = Observer()) [[unlikely]]
    observer->Arc(x, y, startAngle, endAngle, radius, device.State);
  ++device.Screen.Version;
  auto& pixels = device.Screen.Pixels;
  const auto colour = static_cast<uint8_t>(device.State.Colour);
  const AngleRange range(startAngle, endAngle);
  RasterCircle(x, y, radius, [&](int px, int py, int64_t dx, int64_t dy) {
    if (range.Contains(static_cast<double>(dx), -static_cast<double>(dy))) {
      pixels[PixelIndex(px, py)] = colour;
    }
  });
}

}  // namespace korvanex
