// Lines, rectangles and polylines in the current colour, line style and write mode.
#include <cstdint>

#include "shell/graphics.h"
#include "shell/graphics_device.h"
#include "shell/graphics_raster.h"

namespace korvanex {
namespace {

bool PatternShows(uint16_t pattern, int64_t step) {
  return (pattern >> (15 - (step & 15))) & 1;
}

// One segment in copy mode: the pattern starts afresh at the segment's first pixel.
void CopySegment(int x1, int y1, int x2, int y2, uint16_t pattern, uint8_t colour) {
  uint8_t* pixels = Device().Screen.Pixels.data();
  if (pattern == 0xFFFF) {
    RasterLineIndices(x1, y1, x2, y2, [&](int index, int64_t) { pixels[index] = colour; });
  } else {
    RasterLineIndices(x1, y1, x2, y2, [&](int index, int64_t step) {
      if (PatternShows(pattern, step)) pixels[index] = colour;
    });
  }
}

// One segment of an XOR figure: its pixels are collected and flipped once the figure is complete.
void CollectSegment(int x1, int y1, int x2, int y2, uint16_t pattern) {
  auto& scratch = XorScratch();
  RasterLineIndices(x1, y1, x2, y2, [&](int index, int64_t step) {
    if (PatternShows(pattern, step)) scratch.push_back(static_cast<uint32_t>(index));
  });
}

// Draws the figure made of the given segments in the current state. In XOR mode each pixel of the
// figure flips once, however many segments share it, so the figure keeps its corners and drawing
// it twice restores the screen.
template <typename Segments>
void DrawFigure(Segments&& segments) {
  auto& device = Device();
  ++device.Screen.Version;
  const uint16_t pattern = device.State.LinePattern;
  if (device.State.WriteMode == 1) {
    segments([&](int x1, int y1, int x2, int y2) { CollectSegment(x1, y1, x2, y2, pattern); });
    FlipCollectedPixels(device.State.Colour);
  } else {
    const auto colour = static_cast<uint8_t>(device.State.Colour);
    segments([&](int x1, int y1, int x2, int y2) { CopySegment(x1, y1, x2, y2, pattern, colour); });
  }
}

}  // namespace

void Line(int x1, int y1, int x2, int y2) {
  auto& device = Device();
  ++device.Screen.Version;
  const uint16_t pattern = device.State.LinePattern;
  const auto colour = static_cast<uint8_t>(device.State.Colour);
  if (device.State.WriteMode == 1) {
    // A single line never meets itself, so its pixels flip directly.
    auto& pixels = device.Screen.Pixels;
    RasterLineIndices(x1, y1, x2, y2, [&](int index, int64_t step) {
      if (PatternShows(pattern, step)) pixels[index] ^= colour;
    });
  } else {
    CopySegment(x1, y1, x2, y2, pattern, colour);
  }
}

void Rectangle(int x1, int y1, int x2, int y2) {
  DrawFigure([&](auto&& segment) {
    segment(x1, y1, x2, y1);
    segment(x2, y1, x2, y2);
    segment(x2, y2, x1, y2);
    segment(x1, y2, x1, y1);
  });
}

void DrawPoly(int count, const Point* points) {
  if (count <= 0 || points == nullptr) return;
  DrawFigure([&](auto&& segment) {
    if (count == 1) segment(points[0].X, points[0].Y, points[0].X, points[0].Y);
    for (int i = 1; i < count; ++i) {
      segment(points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y);
    }
  });
}

}  // namespace korvanex
