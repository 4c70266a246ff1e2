// Drawing into the canvas with putImageData and placing it with the window's letterbox rule.
#include "web/web_canvas.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frontend/letterbox.h"
#include "shell/graphics.h"

namespace korvanex {
namespace {

// The canvas's pixels in memory order R, G, B, A: 0xAABBGGRR as a little-endian word.
constexpr uint32_t CanvasPixel(uint32_t rgb) {
  return 0xFF000000U | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

constexpr std::array<uint32_t, 16> CanvasPalette = [] {
  std::array<uint32_t, 16> palette{};
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = CanvasPixel(StandardPalette[i]);
  return palette;
}();

}  // namespace
}  // namespace korvanex

// clang-format off
EM_JS(void, korvanex_canvas_put, (const void* pixels, int width, int height, const int* rects, int rectCount), {
  const canvas = document.getElementById("screen");
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const context = canvas.getContext("2d", {alpha: false});
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
  const picture = new ImageData(bytes, width, height);
  for (let i = 0; i < rectCount; ++i) {
    const rect = HEAP32.subarray((rects >> 2) + 4 * i, (rects >> 2) + 4 * i + 4);
    context.putImageData(picture, 0, 0, rect[0], rect[1], rect[2], rect[3]);
  }
  if (!Module.korvanexFirstPicture) {
    Module.korvanexFirstPicture = performance.now();
    if (Module.onFirstPicture) Module.onFirstPicture();
  }
});

EM_JS(void, korvanex_canvas_place, (double cssWidth, double cssHeight), {
  const canvas = document.getElementById("screen");
  canvas.style.width = cssWidth + "px";
  canvas.style.height = cssHeight + "px";
});

EM_JS(void, korvanex_toggle_fullscreen, (), {
  const box = document.getElementById("screen-box");
  if (document.fullscreenElement) {
    document.exitFullscreen().catch(() => {});
  } else if (box.requestFullscreen) {
    box.requestFullscreen().catch(() => {});
  }
});
// clang-format on

namespace korvanex {

WebCanvas::WebCanvas() {
  Relayout();
}

void WebCanvas::Show(std::span<const uint8_t> indices, int width, int height) {
  const size_t count = static_cast<size_t>(width) * height;
  if (indices.size() < count) return;
  const bool full = width != width_ || height != height_ || previous_.size() != count;
  if (full) {
    width_ = width;
    height_ = height;
    rgba_.assign(count, 0);
    previous_.assign(count, 0);
  }
  // Bands of rows, each with the columns that changed in it: a few small objects moving over the
  // playfield send a few small rectangles, not the screen.
  rects_.clear();
  for (int band = 0; band < height; band += BandRows) {
    const int bandEnd = std::min(band + BandRows, height);
    int first = full ? 0 : width;
    int last = full ? width - 1 : -1;
    int top = full ? band : bandEnd;
    int bottom = full ? bandEnd - 1 : -1;
    for (int y = band; y < bandEnd && !full; ++y) {
      const uint8_t* now = indices.data() + static_cast<size_t>(y) * width;
      const uint8_t* before = previous_.data() + static_cast<size_t>(y) * width;
      if (std::memcmp(now, before, static_cast<size_t>(width)) == 0) continue;
      int left = 0;
      while (now[left] == before[left]) ++left;
      int right = width - 1;
      while (now[right] == before[right]) --right;
      first = std::min(first, left);
      last = std::max(last, right);
      top = std::min(top, y);
      bottom = y;
    }
    if (last < first) continue;
    for (int y = top; y <= bottom; ++y) {
      const size_t row = static_cast<size_t>(y) * width;
      for (int x = first; x <= last; ++x) rgba_[row + x] = CanvasPalette[indices[row + x] & 15];
    }
    rects_.insert(rects_.end(), {first, top, last - first + 1, bottom - top + 1});
  }
  if (rects_.empty()) return;
  std::memcpy(previous_.data(), indices.data(), count);
  korvanex_canvas_put(rgba_.data(), width, height, rects_.data(),
                      static_cast<int>(rects_.size() / 4));
}

void WebCanvas::Relayout() {
  double boxWidth = 0;
  double boxHeight = 0;
  if (emscripten_get_element_css_size("#screen-box", &boxWidth, &boxHeight) !=
      EMSCRIPTEN_RESULT_SUCCESS)
    return;
  // The rule works in device pixels, so the picture's edges fall on whole pixels.
  const double ratio = std::max(emscripten_get_device_pixel_ratio(), 0.01);
  const PictureRect place = LetterboxRect(static_cast<int>(std::floor(boxWidth * ratio)),
                                          static_cast<int>(std::floor(boxHeight * ratio)));
  korvanex_canvas_place(place.Width / ratio, place.Height / ratio);
}

void WebCanvas::ToggleFullscreen() {
  korvanex_toggle_fullscreen();
}

}  // namespace korvanex
