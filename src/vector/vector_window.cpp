// Keeping the beam picture at the window's size and telling what of it changed.
#include "vector/vector_window.h"

#include <algorithm>

#include "pc/graphics.h"
#include "picture/letterbox.h"

namespace korvanex {

// No picture is made here: the window's size is unknown until the first Update, while scene_
// already collects the drawing calls.
VectorWindowPicture::VectorWindowPicture(double beamWidth, bool frame, bool glow)
    : beamWidth_(beamWidth), frame_(frame), glow_(glow), palette_(StandardPalette) {}

PictureScaler::Changes VectorWindowPicture::Update(int windowWidth, int windowHeight) {
  PictureScaler::Changes changes;
  if (windowWidth <= 0 || windowHeight <= 0) return changes;
  const PictureRect place = LetterboxRect(windowWidth, windowHeight);
  // The scene holds a bare pointer to the picture, so feeding stops before the old one is
  // destroyed. The new one first gets the kept calls and is fed only then, so no call is drawn
  // into it twice.
  if (!picture_ || picture_->Width() != place.Width || picture_->Height() != place.Height) {
    if (picture_) scene_.StopFeeding(picture_.get());
    picture_ = std::make_unique<BeamPicture>(place.Width, place.Height, beamWidth_);
    picture_->SetGlow(glow_);
    scene_.DrawInto(*picture_);
    scene_.Feed(picture_.get());
    valid_ = false;
  }
  // A window widened from 800x600 to 1000x600 keeps an 800x600 place, so the picture survives, but
  // the place moves and the bars change: everything is reported.
  if (!valid_ || place != place_ || windowWidth != windowWidth_ || windowHeight != windowHeight_) {
    place_ = place;
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
    valid_ = true;
    // The tiles changed so far are part of the whole redraw; taking them here keeps the next
    // Update from reporting them again.
    picture_->TakeChanges();
    changes.Whole = true;
    changes.Rects.push_back(place_);
    return changes;
  }
  // With the glow a change shows a little beyond its tiles.
  const int reach = glow_ ? BeamPicture::GlowReach : 0;
  for (PictureRect rect : picture_->TakeChanges()) {
    // Still in picture coordinates: the widened rectangle is cut at the picture's edges, so glow
    // never reaches into the bars, and only then moved by the place's corner.
    const int left = std::max(rect.X - reach, 0);
    const int top = std::max(rect.Y - reach, 0);
    const int right = std::min(rect.X + rect.Width + reach, place_.Width);
    const int bottom = std::min(rect.Y + rect.Height + reach, place_.Height);
    changes.Rects.push_back({place_.X + left, place_.Y + top, right - left, bottom - top});
  }
  return changes;
}

void VectorWindowPicture::DrawRect(const PictureRect& rect, uint32_t* pixels, int pitch) const {
  if (!picture_) return;
  picture_->Resolve({rect.X - place_.X, rect.Y - place_.Y, rect.Width, rect.Height}, palette_,
                    pixels, pitch);
}

RgbImage VectorWindowPicture::Picture() const {
  if (!picture_) return {};
  return picture_->Picture(StandardPalette);
}

}  // namespace korvanex
