// The vector display in a window or a canvas of any size: watches the drawing calls from its
// creation, keeps the beam picture at the size of the window's 4:3 place (drawn afresh when that
// changes) and tells which window rectangles changed, as the picture scaler does for pixels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "picture/picture_scaler.h"
#include "vector/beam_picture.h"
#include "vector/beam_scene.h"

namespace korvanex {

class VectorWindowPicture {
 public:
  explicit VectorWindowPicture(double beamWidth = DefaultBeamWidth, bool frame = true,
                               bool glow = false);

  // Shows what the framebuffer holds now until it is drawn again (watching from mid-run).
  void SeedFromScreen() { scene_.SeedFromScreen(); }
  // The palette maps colour indices to the window's pixel format (a byte a channel).
  void SetPalette(const std::array<uint32_t, 16>& palette) {
    if (palette != palette_) Invalidate();
    palette_ = palette;
  }
  // The next Update redraws the whole window.
  void Invalidate() { valid_ = false; }

  // The window rectangles whose pixels changed since the last Update (everything after a resize
  // or Invalidate, bars and frame too).
  PictureScaler::Changes Update(int windowWidth, int windowHeight);
  // Draws the window pixels of `rect`, which lies in the picture's place, as of the last Update.
  void DrawRect(const PictureRect& rect, uint32_t* pixels, int pitch) const;
  std::vector<PictureScaler::Fill> Surroundings() const {
    return PictureScaler::SurroundingsOf(place_, windowWidth_, windowHeight_, frame_);
  }
  const PictureRect& Place() const { return place_; }
  // The picture as last updated, in the standard palette (a screenshot at the window's size);
  // empty before the first Update.
  RgbImage Picture() const;

 private:
  BeamScene scene_;
  std::unique_ptr<BeamPicture> picture_;
  double beamWidth_;
  bool frame_;
  bool glow_;
  bool valid_ = false;
  std::array<uint32_t, 16> palette_{};
  PictureRect place_;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
};

}  // namespace korvanex
