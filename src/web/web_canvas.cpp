// Drawing into the canvas with putImageData and placing it with the window's letterbox rule.
#include "web/web_canvas.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "pc/graphics.h"
#include "picture/letterbox.h"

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
// A desynchronized context: the browser shows what is drawn without its main thread's paint and
// commit of each picture, which cost more than the game itself.
EM_JS(void, korvanex_canvas_put, (const void* pixels, int width, int height, const int* rects, int rectCount, int pictureWidth, int pictureHeight), {
  const canvas = document.getElementById("screen");
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  // What the canvas shows, for the page's tests: the picture's own size.
  canvas.dataset.picture = pictureWidth + "x" + pictureHeight;
  const context = canvas.getContext("2d", {alpha: false, desynchronized: true});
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
  scaler_.SetPalette(CanvasPalette);
  scaler_.SetScaling(Scaling::Sharp);
  scaler_.SetFrame(false);
  Relayout();
}

PictureRect WebCanvas::CanvasSize(int width, int height) const {
  if (width > 0 && height > 0 && place_.Width % width == 0 && place_.Height % height == 0)
    return {0, 0, width, height};
  return place_;
}

void WebCanvas::Show(std::span<const uint8_t> indices, int width, int height) {
  const PictureRect size = CanvasSize(width, height);
  if (size.Width <= 0 || size.Height <= 0) return;
  if (size != canvas_) {
    canvas_ = size;
    rgba_.assign(static_cast<size_t>(size.Width) * size.Height, CanvasPalette[0]);
    scaler_.Invalidate();
  }
  const PictureScaler::Target target{rgba_.data(), size.Width, size.Height, size.Width};
  const std::vector<PictureRect> changed = scaler_.Draw(indices, width, height, target);
  if (changed.empty()) return;
  rects_.clear();
  for (const PictureRect& rect : changed) {
    rects_.insert(rects_.end(), {rect.X, rect.Y, rect.Width, rect.Height});
  }
  korvanex_canvas_put(rgba_.data(), size.Width, size.Height, rects_.data(),
                      static_cast<int>(changed.size()), width, height);
}

void WebCanvas::Relayout() {
  double boxWidth = 0;
  double boxHeight = 0;
  if (emscripten_get_element_css_size("#screen-box", &boxWidth, &boxHeight) !=
      EMSCRIPTEN_RESULT_SUCCESS)
    return;
  // The rule works in device pixels, so the picture's edges fall on whole pixels.
  ratio_ = std::max(emscripten_get_device_pixel_ratio(), 0.01);
  const PictureRect place = LetterboxRect(static_cast<int>(std::floor(boxWidth * ratio_)),
                                          static_cast<int>(std::floor(boxHeight * ratio_)));
  if (place.Width == place_.Width && place.Height == place_.Height) return;
  place_ = {0, 0, place.Width, place.Height};
  korvanex_canvas_place(place_.Width / ratio_, place_.Height / ratio_);
  // The picture last shown again, at the scale of the new place.
  const std::span<const uint8_t> last = scaler_.Picture();
  if (!last.empty()) {
    const std::vector<uint8_t> picture(last.begin(), last.end());
    Show(picture, scaler_.PictureWidth(), scaler_.PictureHeight());
  }
}

void WebCanvas::ToggleFullscreen() {
  korvanex_toggle_fullscreen();
}

}  // namespace korvanex
