// An observer that sees every drawing call of the graphics device as it is made, with the state it
// draws in, so that a picture of another size can draw the same calls again beside the framebuffer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/graphics_device.h"
#include "pc/real.h"

namespace korvanex {

class DrawingObserver {
 public:
  virtual ~DrawingObserver() = default;
  // The whole screen went to colour 0 (ClearDevice, InitGraph, a reset of the device).
  virtual void Cleared() = 0;
  virtual void Line(int x1, int y1, int x2, int y2, const DrawingState& state) = 0;
  virtual void Rectangle(int x1, int y1, int x2, int y2, const DrawingState& state) = 0;
  virtual void Bar(int x1, int y1, int x2, int y2, const DrawingState& state) = 0;
  virtual void Poly(int count, const Point* points, const DrawingState& state) = 0;
  virtual void Circle(int x, int y, int radius, const DrawingState& state) = 0;
  virtual void Arc(int x, int y, int startAngle, int endAngle, int radius,
                   const DrawingState& state) = 0;
  virtual void Pixel(int x, int y, int colour) = 0;
  // Stroked text with its cell's top-left at (left, top), justification already applied.
  virtual void Text(int64_t left, int64_t top, std::string_view cp437,
                    const DrawingState& state) = 0;
  virtual void PutImage(int x, int y, const std::vector<uint8_t>& image, int op) = 0;
  // GetImage saved this image of the rectangle from (x, y).
  virtual void GotImage(int x, int y, const std::vector<uint8_t>& image) = 0;
};

// The one observer, or nullptr (the usual case: then the device only tests the pointer).
extern DrawingObserver* TheDrawingObserver;
inline DrawingObserver* Observer() {
  return TheDrawingObserver;
}
inline void SetDrawingObserver(DrawingObserver* observer) {
  TheDrawingObserver = observer;
}

}  // namespace korvanex
