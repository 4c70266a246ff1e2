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
EM_JS(void, korvanex_canvas_put, (const void* pixels, int width, int height, const int* rects, int rectCount, int pictureWidth, int pictureHeight), {
  const canvas = document.getElementById("screen");
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  // What the canvas shows, for the page's tests: the picture's own size.
  canvas.dataset.picture = pictureWidth + "x" + pictureHeight;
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

EM_JS(void, korvanex_canvas_place, (double cssWidth, double cssHeight, int smooth), {
  const canvas = document.getElementById("screen");
  canvas.style.width = cssWidth + "px";
  canvas.style.height = cssHeight + "px";
  canvas.style.imageRendering = smooth ? "auto" : "pixelated";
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
  // Sharp: each picture pixel becomes a block of whole canvas pixels at least as big as it shows,
  // and the browser shrinks the canvas linearly onto its place, so only edge pixels mix.
  const int scaleX = std::clamp((place_.Width + width - 1) / std::max(width, 1), 1, MaxScale);
  const int scaleY = std::clamp((place_.Height + height - 1) / std::max(height, 1), 1, MaxScale);
  const bool full = width != width_ || height != height_ || previous_.size() != count ||
                    scaleX != scaleX_ || scaleY != scaleY_;
  if (full) {
    width_ = width;
    height_ = height;
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    rgba_.assign(count * scaleX * scaleY, 0);
    previous_.assign(count, 0);
    Place();
  }
  const int canvasWidth = width * scaleX;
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
      const uint8_t* source = indices.data() + static_cast<size_t>(y) * width;
      uint32_t* row = rgba_.data() + static_cast<size_t>(y) * scaleY * canvasWidth;
      for (int x = first; x <= last; ++x) {
        std::fill_n(row + static_cast<size_t>(x) * scaleX, scaleX, CanvasPalette[source[x] & 15]);
      }
      for (int copy = 1; copy < scaleY; ++copy) {
        std::memcpy(row + static_cast<size_t>(copy) * canvasWidth + first * scaleX,
                    row + first * scaleX, static_cast<size_t>(last - first + 1) * scaleX * 4);
      }
    }
    rects_.insert(rects_.end(), {first * scaleX, top * scaleY, (last - first + 1) * scaleX,
                                 (bottom - top + 1) * scaleY});
  }
  if (rects_.empty()) return;
  std::memcpy(previous_.data(), indices.data(), count);
  korvanex_canvas_put(rgba_.data(), canvasWidth, height * scaleY, rects_.data(),
                      static_cast<int>(rects_.size() / 4), width, height);
}

void WebCanvas::Relayout() {
  double boxWidth = 0;
  double boxHeight = 0;
  if (emscripten_get_element_css_size("#screen-box", &boxWidth, &boxHeight) !=
      EMSCRIPTEN_RESULT_SUCCESS)
    return;
  // The rule works in device pixels, so the picture's edges fall on whole pixels.
  ratio_ = std::max(emscripten_get_device_pixel_ratio(), 0.01);
  place_ = LetterboxRect(static_cast<int>(std::floor(boxWidth * ratio_)),
                         static_cast<int>(std::floor(boxHeight * ratio_)));
  Place();
  previous_.clear();  // the next picture is drawn whole, at the scale of the new place
}

void WebCanvas::Place() {
  const bool exact = width_ * scaleX_ == place_.Width && height_ * scaleY_ == place_.Height;
  korvanex_canvas_place(place_.Width / ratio_, place_.Height / ratio_, exact ? 0 : 1);
}

void WebCanvas::ToggleFullscreen() {
  korvanex_toggle_fullscreen();
}

}  // namespace korvanex
