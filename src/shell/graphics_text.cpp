// Text in the small stroked font: style, size, justification, current position and the strokes.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "shell/graphics.h"
#include "shell/graphics_device.h"
#include "shell/graphics_raster.h"
#include "shell/stroke_font.h"

namespace korvanex {
namespace {

// n / d to the nearest integer, halves away from zero; d is positive.
int64_t RoundedRatio(int64_t n, int64_t d) {
  return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
}

// Screen coordinates far beyond the screen are pulled in so the line walk's arithmetic stays in
// range; such points are off the screen either way.
int Clamped(int64_t value) {
  constexpr int64_t limit = 1 << 30;
  return static_cast<int>(std::clamp(value, -limit, limit));
}

int64_t ScaledX(int64_t quarters) {
  const DrawingState& state = Device().State;
  return RoundedRatio(quarters * state.MultX, int64_t{FontSubunits} * state.DivX);
}

int64_t ScaledY(int64_t quarters) {
  const DrawingState& state = Device().State;
  return RoundedRatio(quarters * state.MultY, int64_t{FontSubunits} * state.DivY);
}

int64_t TextQuarters(std::string_view cp437) {
  int64_t quarters = 0;
  for (const char c : cp437) quarters += StrokeGlyph(static_cast<uint8_t>(c)).Advance;
  return quarters;
}

// Draws the text with its cell's top-left at (left, top), strokes always solid.
void DrawText(int64_t left, int64_t top, std::string_view cp437) {
  GraphicsDevice& device = Device();
  ++device.Screen.Version;
  const bool flip = device.State.WriteMode == 1;
  const auto colour = static_cast<uint8_t>(device.State.Colour);
  uint8_t* pixels = device.Screen.Pixels.data();
  auto& scratch = XorScratch();
  auto stroke = [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    const int ax = Clamped(x1), ay = Clamped(y1), bx = Clamped(x2), by = Clamped(y2);
    if (flip) {
      ForEachLinePixel(ax, ay, bx, by, 0xFFFF,
                       [&](int index) { scratch.push_back(static_cast<uint32_t>(index)); });
    } else {
      ForEachLinePixel(ax, ay, bx, by, 0xFFFF,
                       [pixels, colour](int index) { pixels[index] = colour; });
    }
  };
  const int64_t baseLineQuarters = int64_t{FontBaseLine} * FontSubunits;
  int64_t quarters = 0;
  for (const char c : cp437) {
    const Glyph& glyph = StrokeGlyph(static_cast<uint8_t>(c));
    const int64_t originX = left + ScaledX(quarters);
    quarters += glyph.Advance;
    auto screenX = [&](const FontPoint& p) { return originX + ScaledX(p.X); };
    auto screenY = [&](const FontPoint& p) { return top + ScaledY(baseLineQuarters - p.Y); };
    for (const auto& points : glyph.Strokes) {
      // A stroke of one point is a dot.
      const size_t first = points.size() == 1 ? 0 : 1;
      for (size_t i = first; i < points.size(); ++i) {
        const FontPoint& from = points[i == 0 ? 0 : i - 1];
        stroke(screenX(from), screenY(from), screenX(points[i]), screenY(points[i]));
      }
    }
  }
  // Strokes that cross or meet flip their shared pixels once.
  if (flip) FlipCollectedPixels(colour);
}

// The top-left of the text's cell for a text placed at (x, y) under the current justification.
void PlaceText(int x, int y, std::string_view cp437) {
  const DrawingState& state = Device().State;
  int64_t left = x;
  int64_t top = y;
  const int64_t width = ScaledX(TextQuarters(cp437));
  if (state.JustifyHorizontal == 1) left -= width / 2;
  if (state.JustifyHorizontal == 2) left -= width;
  if (state.JustifyVertical == 0) top -= ScaledY(int64_t{FontBaseLine} * FontSubunits);
  if (state.JustifyVertical == 1) top -= ScaledY(int64_t{FontBaseLine} * FontSubunits / 2);
  DrawText(left, top, cp437);
}

}  // namespace

void SetTextStyle(int font, int direction, int charSize) {
  DrawingState& state = Device().State;
  state.Font = font;
  state.Direction = direction;  // only horizontal text is drawn
  if (charSize > 0) {
    state.MultX = state.MultY = charSize;
    state.DivX = state.DivY = 1;
  }
}

void SetTextJustify(int horizontal, int vertical) {
  DrawingState& state = Device().State;
  state.JustifyHorizontal = horizontal >= 0 && horizontal <= 2 ? horizontal : 0;
  state.JustifyVertical = vertical >= 0 && vertical <= 2 ? vertical : 2;
}

void SetUserCharSize(int multX, int divX, int multY, int divY) {
  if (multX <= 0 || divX <= 0 || multY <= 0 || divY <= 0) return;
  DrawingState& state = Device().State;
  state.MultX = multX;
  state.DivX = divX;
  state.MultY = multY;
  state.DivY = divY;
}

void MoveTo(int x, int y) {
  DrawingState& state = Device().State;
  state.CurrentX = x;
  state.CurrentY = y;
}

int GetX() {
  return Device().State.CurrentX;
}
int GetY() {
  return Device().State.CurrentY;
}

void OutText(std::string_view cp437) {
  DrawingState& state = Device().State;
  PlaceText(state.CurrentX, state.CurrentY, cp437);
  // Only left-justified text moves the current position on.
  if (state.JustifyHorizontal == 0)
    state.CurrentX = Clamped(state.CurrentX + ScaledX(TextQuarters(cp437)));
}

void OutTextXY(int x, int y, std::string_view cp437) {
  PlaceText(x, y, cp437);
}

int TextWidth(std::string_view cp437) {
  return Clamped(ScaledX(TextQuarters(cp437)));
}

}  // namespace korvanex
