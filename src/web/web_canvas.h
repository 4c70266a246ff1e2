// The game's canvas: the picture of colour indices on a 4:3, letterboxed, sharply scaled canvas.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "frontend/letterbox.h"

namespace korvanex {

class WebCanvas {
 public:
  WebCanvas();

  // Shows a picture of colour indices (graphics 640 x 480, text 640 x 400), drawing only the rows
  // and columns that changed since the last one of the same size.
  void Show(std::span<const uint8_t> indices, int width, int height);
  // Places the canvas again in the page's game box: the largest 4:3 rectangle, centred, in whole
  // device pixels, scaled sharply as the window scales (whole-pixel blocks shrunk linearly, so
  // every picture pixel keeps its width within one device pixel).
  void Relayout();
  // The game box fills the screen, or leaves it again.
  static void ToggleFullscreen();

 private:
  // Rows compared and sent together.
  static constexpr int BandRows = 16;
  // The largest block a picture pixel becomes (a 4K screen's place shrinks from 3840 x 2880).
  static constexpr int MaxScale = 6;

  // Sets the canvas's size on the page and whether the browser shrinks it smoothly.
  void Place();

  std::vector<uint32_t> rgba_;     // the canvas's pixels, RGBA in memory order
  std::vector<uint8_t> previous_;  // the picture last shown
  std::vector<int> rects_;         // x, y, width, height of each changed part
  int width_ = 0;
  int height_ = 0;
  int scaleX_ = 1;
  int scaleY_ = 1;
  PictureRect place_;
  double ratio_ = 1;
};

}  // namespace korvanex
