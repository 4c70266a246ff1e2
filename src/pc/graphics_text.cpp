// Text in the small stroked font: style, size, justification, current position and the strokes.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "pc/drawing_observer.h"
#include "pc/graphics.h"
#include "pc/graphics_device.h"
#include "pc/graphics_raster.h"
#include "pc/stroke_font.h"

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

// Calls stroke(x1, y1, x2, y2) for every stroke segment of the glyph with its cell's top-left at
// (left, top) at the current size; a stroke of one point is a dot.
template <typename Stroke>
void ForEachStrokeSegment(const Glyph& glyph, int64_t left, int64_t top, Stroke stroke) {
  const int64_t baseLineQuarters = int64_t{FontBaseLine} * FontSubunits;
  auto screenX = [&](const FontPoint& p) { return left + ScaledX(p.X); };
  auto screenY = [&](const FontPoint& p) { return top + ScaledY(baseLineQuarters - p.Y); };
  for (const auto& points : glyph.Strokes) {
    const size_t first = points.size() == 1 ? 0 : 1;
    for (size_t i = first; i < points.size(); ++i) {
      const FontPoint& from = points[i == 0 ? 0 : i - 1];
      stroke(screenX(from), screenY(from), screenX(points[i]), screenY(points[i]));
    }
  }
}

// A glyph's pixels at one size, as offsets from the top-left of its cell, made once by stroking it
// in the middle of the screen. A stroke shows the pixels of its whole line wherever it lies (a cut
// line shows the visible part of the whole), so the offsets, shifted to a cell and kept where they
// fall on the screen, are exactly the pixels its strokes would give there.
struct GlyphImage {
  struct Pixel {
    int32_t Offset = 0;  // Y * ScreenWidth + X
    int16_t X = 0;
    int16_t Y = 0;
  };
  bool Made = false;
  bool Fits = false;  // false for glyphs too large for the middle of the screen: they are stroked
  std::vector<Pixel> Pixels;
  std::vector<int32_t> Offsets;  // the pixels' offsets alone, for copying them in one run
  int Left = 0, Right = 0, Top = 0, Bottom = 0;  // the box of the pixels
};

struct SizedFont {
  std::array<int, 4> Size{};  // MultX, DivX, MultY, DivY
  std::array<GlyphImage, 256> Glyphs;
};

// Compared a number at a time: comparing the arrays calls the library's memcmp, for every glyph.
bool SameSize(const std::array<int, 4>& a, const std::array<int, 4>& b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// Glyph images at every size drawn so far.
class GlyphImages {
 public:
  const GlyphImage& Of(uint8_t code, const Glyph& glyph) {
    const DrawingState& state = Device().State;
    const std::array<int, 4> size = {state.MultX, state.DivX, state.MultY, state.DivY};
    if (current_ == nullptr || !SameSize(current_->Size, size)) current_ = &FontOfSize(size);
    GlyphImage& image = current_->Glyphs[code];
    if (!image.Made) Make(glyph, image);
    return image;
  }

 private:
  SizedFont& FontOfSize(const std::array<int, 4>& size) {
    for (auto& font : fonts_) {
      if (SameSize(font->Size, size)) return *font;
    }
    fonts_.push_back(std::make_unique<SizedFont>());
    fonts_.back()->Size = size;
    return *fonts_.back();
  }

  static void Make(const Glyph& glyph, GlyphImage& image) {
    constexpr int reach = 200;  // offsets this small keep every stroke on the screen below
    constexpr int x = ScreenWidth / 2;
    constexpr int y = ScreenHeight / 2;
    image.Made = true;
    image.Fits = true;
    ForEachStrokeSegment(glyph, 0, 0, [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
      if (std::max({std::llabs(x1), std::llabs(y1), std::llabs(x2), std::llabs(y2)}) > reach)
        image.Fits = false;
    });
    if (!image.Fits) return;
    ForEachStrokeSegment(glyph, x, y, [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
      ForEachLinePixel(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                       static_cast<int>(y2), 0xFFFF, [&](int index) {
                         const int px = index % ScreenWidth - x;
                         const int py = index / ScreenWidth - y;
                         image.Pixels.push_back({py * ScreenWidth + px, static_cast<int16_t>(px),
                                                 static_cast<int16_t>(py)});
                       });
    });
    for (const GlyphImage::Pixel& pixel : image.Pixels) {
      image.Offsets.push_back(pixel.Offset);
      image.Left = std::min<int>(image.Left, pixel.X);
      image.Right = std::max<int>(image.Right, pixel.X);
      image.Top = std::min<int>(image.Top, pixel.Y);
      image.Bottom = std::max<int>(image.Bottom, pixel.Y);
    }
  }

  std::vector<std::unique_ptr<SizedFont>> fonts_;
  SizedFont* current_ = nullptr;
};

GlyphImages glyphImages;

// Within this range no stroke end reaches the far-off limit of Clamped.
constexpr int64_t NearGlyph = int64_t{1} << 29;

// The image of the glyph with its cell's top-left at (left, top) where it lies wholly on the
// screen there; nullptr where it does not, or where its strokes are to be walked.
const GlyphImage* GlyphOnScreen(uint8_t code, int64_t left, int64_t top) {
  if (std::llabs(left) >= NearGlyph || std::llabs(top) >= NearGlyph) return nullptr;
  const GlyphImage& image = glyphImages.Of(code, StrokeGlyph(code));
  const bool onScreen = image.Fits && left + image.Left >= 0 && left + image.Right < ScreenWidth &&
                        top + image.Top >= 0 && top + image.Bottom < ScreenHeight;
  return onScreen ? &image : nullptr;
}

// Calls put(index) for the pixels of the glyph with its cell's top-left at (left, top).
template <typename Put>
void ForEachGlyphPixel(uint8_t code, int64_t left, int64_t top, Put put) {
  if (const GlyphImage* image = GlyphOnScreen(code, left, top)) {
    const int first = static_cast<int>(top) * ScreenWidth + static_cast<int>(left);
    for (const int32_t offset : image->Offsets) put(first + offset);
    return;
  }
  const Glyph& glyph = StrokeGlyph(code);
  const GlyphImage* image = std::llabs(left) < NearGlyph && std::llabs(top) < NearGlyph
                                ? &glyphImages.Of(code, glyph)
                                : nullptr;
  if (image == nullptr || !image->Fits) {
    ForEachStrokeSegment(glyph, left, top, [&](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
      ForEachLinePixel(Clamped(x1), Clamped(y1), Clamped(x2), Clamped(y2), 0xFFFF, put);
    });
    return;
  }
  // Partly on the screen: each pixel kept to it.
  const int x = static_cast<int>(left);
  const int y = static_cast<int>(top);
  for (const GlyphImage::Pixel& pixel : image->Pixels) {
    const int px = x + pixel.X;
    const int py = y + pixel.Y;
    if (px >= 0 && px < ScreenWidth && py >= 0 && py < ScreenHeight) put(py * ScreenWidth + px);
  }
}

// Draws the text with its cell's top-left at (left, top), strokes always solid.
void DrawText(int64_t left, int64_t top, std::string_view cp437) {
  GraphicsDevice& device = Device();
  if (DrawingObserver* observer = Observer()) [[unlikely]]
    observer->Text(left, top, cp437, device.State);
  ++device.Screen.Version;
  const bool flip = device.State.WriteMode == 1;
  const auto colour = static_cast<uint8_t>(device.State.Colour);
  uint8_t* pixels = device.Screen.Pixels.data();
  auto& scratch = XorScratch();
  int64_t quarters = 0;
  for (const char c : cp437) {
    const auto code = static_cast<uint8_t>(c);
    const int64_t originX = left + ScaledX(quarters);
    quarters += StrokeGlyph(code).Advance;
    if (flip) {
      ForEachGlyphPixel(code, originX, top,
                        [&scratch](int index) { scratch.push_back(static_cast<uint32_t>(index)); });
    } else if (const GlyphImage* image = GlyphOnScreen(code, originX, top)) {
      uint8_t* base = pixels + top * ScreenWidth + originX;
      DrawOffsets(image->Offsets.data(), image->Offsets.data() + image->Offsets.size(), colour,
                  false, [base](int32_t offset) -> uint8_t& { return base[offset]; });
    } else {
      ForEachGlyphPixel(code, originX, top,
                        [pixels, colour](intptr_t index) { pixels[index] = colour; });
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
