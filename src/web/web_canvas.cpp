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
EM_JS(void, korvanex_canvas_put, (const void* pixels, int width, int height, int x, int y, int w, int h), {
  const canvas = document.getElementById("screen");
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const context = canvas.getContext("2d", {alpha: false});
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
  context.putImageData(new ImageData(bytes, width, height), 0, 0, x, y, w, h);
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
  int top = 0;
  int bottom = height;
  int left = 0;
  int right = width;
  if (full) {
    width_ = width;
    height_ = height;
    rgba_.assign(count, 0);
    previous_.assign(count, 0);
  } else {
    // The smallest rectangle holding every changed pixel.
    top = height;
    bottom = -1;
    left = width;
    right = -1;
    for (int y = 0; y < height; ++y) {
      const uint8_t* now = indices.data() + static_cast<size_t>(y) * width;
      const uint8_t* before = previous_.data() + static_cast<size_t>(y) * width;
      if (std::memcmp(now, before, static_cast<size_t>(width)) == 0) continue;
      top = std::min(top, y);
      bottom = y + 1;
      int first = 0;
      while (now[first] == before[first]) ++first;
      int last = width - 1;
      while (now[last] == before[last]) --last;
      left = std::min(left, first);
      right = std::max(right, last + 1);
    }
    if (bottom < 0) return;
  }
  for (int y = top; y < bottom; ++y) {
    const size_t row = static_cast<size_t>(y) * width;
    for (int x = left; x < right; ++x) rgba_[row + x] = CanvasPalette[indices[row + x] & 15];
  }
  std::memcpy(previous_.data(), indices.data(), count);
  korvanex_canvas_put(rgba_.data(), width, height, left, top, right - left, bottom - top);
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
