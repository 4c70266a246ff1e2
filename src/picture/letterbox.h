// Where the 4:3 picture goes in a window of any size, and how big the window starts.
#pragma once

#include <algorithm>

namespace korvanex {

// A rectangle in window pixels.
struct PictureRect {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const PictureRect&) const = default;
};

// The picture's shape: the 640 x 480 screen, also the text screen stretched onto it as a monitor
// does.
inline constexpr int PictureAspectWidth = 4;
inline constexpr int PictureAspectHeight = 3;
inline constexpr int PictureBaseWidth = 640;
inline constexpr int PictureBaseHeight = 480;

// The largest 4:3 rectangle centred in an output of the given size; black bars fill the rest.
// An output without area gives an empty rectangle.
inline PictureRect LetterboxRect(int outputWidth, int outputHeight) {
  if (outputWidth <= 0 || outputHeight <= 0) return {};
  // Compare in 64 bits: a huge window must not overflow.
  const long long byWidth = static_cast<long long>(outputWidth) * PictureAspectHeight;
  const long long byHeight = static_cast<long long>(outputHeight) * PictureAspectWidth;
  int width = outputWidth;
  int height = outputHeight;
  if (byWidth > byHeight) {
    width = static_cast<int>(byHeight / PictureAspectHeight);
  } else {
    height = static_cast<int>(byWidth / PictureAspectWidth);
  }
  width = std::max(width, 1);
  height = std::max(height, 1);
  return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

// How the picture fills the window: sharp (nearest to the largest whole multiple, the edges between
// picture pixels shared out linearly, so every pixel keeps its width within one window pixel),
// integer (the largest whole multiple, pixel-exact, bars all round), nearest (nearest-neighbour
// over the whole 4:3 place: pixels of uneven widths).
enum class Scaling { Sharp, Integer, Nearest };

// Where the picture goes: the 4:3 letterbox, or for integer scaling the largest whole multiple of
// the screen that fits (the letterbox when not even one fits).
inline PictureRect PicturePlace(Scaling scaling, int outputWidth, int outputHeight) {
  if (scaling == Scaling::Integer) {
    const int scale = std::min(outputWidth / PictureBaseWidth, outputHeight / PictureBaseHeight);
    if (scale >= 1) {
      const int width = PictureBaseWidth * scale;
      const int height = PictureBaseHeight * scale;
      return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
    }
  }
  return LetterboxRect(outputWidth, outputHeight);
}

// The window's first client size: twice the screen when the desktop's usable area holds it, else
// the largest whole multiple that fits, else the largest 4:3 size that fits (never below 4 x 3). An
// unknown desktop (no area) gives twice the screen.
inline PictureRect InitialWindowSize(int usableWidth, int usableHeight) {
  constexpr int PreferredScale = 2;
  if (usableWidth <= 0 || usableHeight <= 0) {
    return {0, 0, PictureBaseWidth * PreferredScale, PictureBaseHeight * PreferredScale};
  }
  const int scale =
      std::min({PreferredScale, usableWidth / PictureBaseWidth, usableHeight / PictureBaseHeight});
  if (scale >= 1) return {0, 0, PictureBaseWidth * scale, PictureBaseHeight * scale};
  const PictureRect fitted = LetterboxRect(usableWidth, usableHeight);
  return {0, 0, std::max(fitted.Width, PictureAspectWidth),
          std::max(fitted.Height, PictureAspectHeight)};
}

// The scale a window of `requested` times the screen gets: the largest whole multiple up to it
// that fits the desktop's usable area, at least 1; an unknown desktop (no area) keeps the request.
inline int FittingScale(int requested, int usableWidth, int usableHeight) {
  if (usableWidth <= 0 || usableHeight <= 0) return requested;
  const int fits = std::min(usableWidth / PictureBaseWidth, usableHeight / PictureBaseHeight);
  return std::clamp(fits, 1, requested);
}

// The smallest the window may be made: the screen's own size, or the desktop's usable area when
// that is smaller (an unknown desktop: the screen's size).
inline PictureRect MinimumWindowSize(int usableWidth, int usableHeight) {
  const int width = usableWidth > 0 ? std::min(PictureBaseWidth, usableWidth) : PictureBaseWidth;
  const int height =
      usableHeight > 0 ? std::min(PictureBaseHeight, usableHeight) : PictureBaseHeight;
  return {0, 0, width, height};
}

}  // namespace korvanex
