// The game's canvas: the picture of colour indices on a 4:3, letterboxed, sharply scaled canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "picture/letterbox.h"
#include "picture/picture_scaler.h"
#include "vector/vector_window.h"

namespace korvanex {

class WebCanvas {
 public:
  WebCanvas();

  // Shows a picture of colour indices (graphics 640 x 480, text 640 x 400), drawing only the parts
  // that changed since the last one. While the page asks for the vector display, the graphics are
  // drawn anew as beams at the canvas's size in device pixels.
  void Show(std::span<const uint8_t> indices, int width, int height);
  // Places the canvas again in the page's game box: the largest 4:3 rectangle, centred, in whole
  // device pixels, scaled as the window scales (whole-pixel blocks shrunk linearly, so every
  // picture pixel keeps its width within one device pixel). A place of whole multiples of the
  // picture gets a canvas of the picture's own size, which the browser enlarges pixel by pixel;
  // any other a canvas of a pixel for each device pixel, scaled into here.
  void Relayout();
  // The game box fills the screen, or leaves it again.
  static void ToggleFullscreen();

 private:
  // The canvas's size for a picture of this size in the place.
  PictureRect CanvasSize(int width, int height) const;
  // The vector display on or off as the page asks; false when that changed nothing.
  bool FollowVectorChoice();
  void ShowVector();
  void Put(const std::vector<PictureRect>& changed, int width, int height);

  PictureScaler scaler_;
  std::unique_ptr<VectorWindowPicture> vector_;  // while the vector display is on
  bool vectorShown_ = false;
  int shownWidth_ = 0;  // the picture last shown
  int shownHeight_ = 0;
  std::vector<uint32_t> rgba_;  // the canvas's pixels, RGBA in memory order
  std::vector<int> rects_;      // x, y, width, height of each changed part
  PictureRect place_;           // in device pixels
  PictureRect canvas_;
  double ratio_ = 1;
};

}  // namespace korvanex
