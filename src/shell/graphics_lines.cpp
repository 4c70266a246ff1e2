// Lines, rectangles and polylines in the current colour, line style and write mode.
#include <cstdint>

#include "shell/graphics.h"
#include "shell/graphics_device.h"
#include "shell/graphics_raster.h"

namespace korvanex {
namespace {

// Draws the figure made of the segments that figure(segment) passes on, in the current state; the
// pattern starts afresh at each segment's first pixel. In XOR mode each pixel of the figure flips
// once, however many segments share it, so the figure keeps its corners and drawing it twice
// restores the screen.
template <typename Figure>
void DrawFigure(Figure figure) {
  auto& device = Device();
  ++device.Screen.Version;
  const uint16_t pattern = device.State.LinePattern;
  if (device.State.WriteMode == 1) {
    auto& scratch = XorScratch();
    figure([&scratch, pattern](int x1, int y1, int x2, int y2) {
      ForEachLinePixel(x1, y1, x2, y2, pattern,
                       [&scratch](int index) { scratch.push_back(static_cast<uint32_t>(index)); });
    });
    FlipCollectedPixels(device.State.Colour);
  } else {
    // Captured by value, so the compiler knows the pixel stores leave them alone.
    uint8_t* pixels = device.Screen.Pixels.data();
    const auto colour = static_cast<uint8_t>(device.State.Colour);
    figure([pixels, colour, pattern](int x1, int y1, int x2, int y2) {
      ForEachLinePixel(x1, y1, x2, y2, pattern,
                       [pixels, colour](intptr_t index) { pixels[index] = colour; });
    });
  }
}

}  // namespace

void Line(int x1, int y1, int x2, int y2) {
  auto& device = Device();
  if (device.State.WriteMode == 1) {
    // A single line never meets itself, so its pixels flip directly.
    ++device.Screen.Version;
    uint8_t* pixels = device.Screen.Pixels.data();
    const auto colour = static_cast<uint8_t>(device.State.Colour);
    ForEachLinePixel(x1, y1, x2, y2, device.State.LinePattern,
                     [pixels, colour](intptr_t index) { pixels[index] ^= colour; });
  } else {
    DrawFigure([&](auto segment) { segment(x1, y1, x2, y2); });
  }
}

void Rectangle(int x1, int y1, int x2, int y2) {
  DrawFigure([&](auto segment) {
    segment(x1, y1, x2, y1);
    segment(x2, y1, x2, y2);
    segment(x2, y2, x1, y2);
    segment(x1, y2, x1, y1);
  });
}

void DrawPoly(int count, const Point* points) {
  if (count <= 0 || points == nullptr) return;
  DrawFigure([&](auto segment) {
    // A single point is a segment of its own.
    const Point* last = count == 1 ? points : points + count - 1;
    const Point* from = points;
    do {
      const Point* to = count == 1 ? from : from + 1;
      segment(from->X, from->Y, to->X, to->Y);
      from = to;
    } while (from != last);
  });
}

}  // namespace korvanex
