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

// Whether the page's vector button (or its remembered choice) asks for the vector display.
EM_JS(int, korvanex_vector_wanted, (), {
  return Module.korvanexVector ? 1 : 0;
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

bool WebCanvas::FollowVectorChoice() {
  const bool wanted = korvanex_vector_wanted() != 0;
  if (wanted == (vector_ != nullptr)) return false;
  if (wanted) {
    vector_ = std::make_unique<VectorWindowPicture>(DefaultBeamWidth, false);
    vector_->SetPalette(CanvasPalette);
    vector_->SeedFromScreen();
  } else {
    vector_.reset();
  }
  return true;
}

void WebCanvas::Put(const std::vector<PictureRect>& changed, int width, int height) {
  if (changed.empty()) return;
  rects_.clear();
  for (const PictureRect& rect : changed) {
    rects_.insert(rects_.end(), {rect.X, rect.Y, rect.Width, rect.Height});
  }
  korvanex_canvas_put(rgba_.data(), canvas_.Width, canvas_.Height, rects_.data(),
                      static_cast<int>(changed.size()), width, height);
}

void WebCanvas::ShowVector() {
  // A canvas pixel for each device pixel of the place.
  if (place_.Width <= 0 || place_.Height <= 0) return;
  if (!vectorShown_ || place_ != canvas_) {
    canvas_ = place_;
    rgba_.assign(static_cast<size_t>(canvas_.Width) * canvas_.Height, CanvasPalette[0]);
    vector_->Invalidate();
    vectorShown_ = true;
  }
  const PictureScaler::Changes changes = vector_->Update(canvas_.Width, canvas_.Height);
  for (const PictureRect& rect : changes.Rects) {
    vector_->DrawRect(rect, rgba_.data() + static_cast<size_t>(rect.Y) * canvas_.Width + rect.X,
                      canvas_.Width);
  }
  Put(changes.Whole ? std::vector<PictureRect>{{0, 0, canvas_.Width, canvas_.Height}}
                    : changes.Rects,
      canvas_.Width, canvas_.Height);
}

void WebCanvas::Show(std::span<const uint8_t> indices, int width, int height) {
  FollowVectorChoice();
  shownWidth_ = width;
  shownHeight_ = height;
  if (vector_ && width == ScreenWidth && height == ScreenHeight) {
    ShowVector();
    return;
  }
  if (vectorShown_) {
    vectorShown_ = false;
    canvas_ = {};
  }
  const PictureRect size = CanvasSize(width, height);
  if (size.Width <= 0 || size.Height <= 0) return;
  if (size != canvas_) {
    canvas_ = size;
    rgba_.assign(static_cast<size_t>(size.Width) * size.Height, CanvasPalette[0]);
    scaler_.Invalidate();
  }
  const PictureScaler::Target target{rgba_.data(), size.Width, size.Height, size.Width};
  Put(scaler_.Draw(indices, width, height, target), width, height);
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
  const bool switched = FollowVectorChoice();
  if (place.Width == place_.Width && place.Height == place_.Height && !switched) return;
  place_ = {0, 0, place.Width, place.Height};
  korvanex_canvas_place(place_.Width / ratio_, place_.Height / ratio_);
  // The picture last shown again, at the scale of the new place.
  if (shownWidth_ == ScreenWidth && shownHeight_ == ScreenHeight) {
    if (vector_ || vectorShown_) scaler_.Invalidate();
    Show(Screen().Pixels, ScreenWidth, ScreenHeight);
    return;
  }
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
