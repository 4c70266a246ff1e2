// Puts a picture into a window's 32-bit pixels, scaled and letterboxed, redrawing what changed.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "frontend/letterbox.h"

namespace korvanex {

class PictureScaler {
 public:
  // Rows of the picture compared and redrawn together.
  static constexpr int BandRows = 16;

  // The window's pixels: `pitch` pixels a row; the palette maps colour indices to its pixel format.
  struct Target {
    uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    int Pitch = 0;
  };

  void SetPalette(const std::array<uint32_t, 16>& palette) {
    if (palette != palette_) Invalidate();
    palette_ = palette;
  }
  // The next Draw redraws the whole window (it was resized, uncovered or lost its pixels).
  void Invalidate() { previous_.clear(); }

  // Draws a width x height picture; answers the window rectangles that changed.
  std::vector<PictureRect> Draw(std::span<const uint8_t> picture, int width, int height,
                                const Target& target) {
    std::vector<PictureRect> changed;
    if (target.Pixels == nullptr || target.Width <= 0 || target.Height <= 0 || width <= 0 ||
        height <= 0 || picture.size() < static_cast<size_t>(width) * height) {
      return changed;
    }
    const PictureRect place = LetterboxRect(target.Width, target.Height);
    const bool full = previous_.size() != picture.size() || width != width_ || height != height_ ||
                      place != place_ || target.Width != windowWidth_ ||
                      target.Height != windowHeight_;
    if (full) {
      width_ = width;
      height_ = height;
      place_ = place;
      windowWidth_ = target.Width;
      windowHeight_ = target.Height;
      BuildMaps();
      for (int y = 0; y < target.Height; ++y) {
        std::fill_n(target.Pixels + static_cast<size_t>(y) * target.Pitch, target.Width,
                    palette_[0]);
      }
      DrawArea(picture, 0, width, 0, height, target);
      changed.push_back({0, 0, target.Width, target.Height});
    } else {
      for (int band = 0; band < height; band += BandRows) {
        const int bandEnd = std::min(band + BandRows, height);
        int first = width;
        int last = -1;
        for (int y = band; y < bandEnd; ++y) {
          const uint8_t* now = picture.data() + static_cast<size_t>(y) * width;
          const uint8_t* before = previous_.data() + static_cast<size_t>(y) * width;
          if (std::memcmp(now, before, static_cast<size_t>(width)) == 0) continue;
          int left = 0;
          while (now[left] == before[left]) ++left;
          int right = width - 1;
          while (now[right] == before[right]) --right;
          first = std::min(first, left);
          last = std::max(last, right);
        }
        if (last < 0) continue;
        const PictureRect rect = DrawArea(picture, first, last + 1, band, bandEnd, target);
        if (rect.Width > 0 && rect.Height > 0) changed.push_back(rect);
      }
    }
    previous_.assign(picture.begin(), picture.begin() + static_cast<ptrdiff_t>(width) * height);
    return changed;
  }

 private:
  // The first window pixel (within the picture's place) whose nearest picture pixel is `source`.
  static int FirstTarget(int source, int sourceSize, int targetSize) {
    return static_cast<int>((static_cast<long long>(source) * targetSize + sourceSize - 1) /
                            sourceSize);
  }

  void BuildMaps() {
    columnSource_.resize(static_cast<size_t>(place_.Width));
    for (int x = 0; x < place_.Width; ++x) {
      columnSource_[x] = static_cast<int>(static_cast<long long>(x) * width_ / place_.Width);
    }
    rowSource_.resize(static_cast<size_t>(place_.Height));
    for (int y = 0; y < place_.Height; ++y) {
      rowSource_[y] = static_cast<int>(static_cast<long long>(y) * height_ / place_.Height);
    }
  }

  // Redraws the window pixels showing picture columns [x0, x1) and rows [y0, y1).
  PictureRect DrawArea(std::span<const uint8_t> picture, int x0, int x1, int y0, int y1,
                       const Target& target) const {
    const int left = FirstTarget(x0, width_, place_.Width);
    const int right = FirstTarget(x1, width_, place_.Width);
    const int top = FirstTarget(y0, height_, place_.Height);
    const int bottom = FirstTarget(y1, height_, place_.Height);
    for (int y = top; y < bottom; ++y) {
      const uint8_t* source = picture.data() + static_cast<size_t>(rowSource_[y]) * width_;
      uint32_t* row = target.Pixels + static_cast<size_t>(place_.Y + y) * target.Pitch + place_.X;
      for (int x = left; x < right; ++x) row[x] = palette_[source[columnSource_[x]] & 15];
    }
    return {place_.X + left, place_.Y + top, right - left, bottom - top};
  }

  std::array<uint32_t, 16> palette_{};
  std::vector<uint8_t> previous_;
  int width_ = 0;
  int height_ = 0;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  PictureRect place_;
  std::vector<int> columnSource_;
  std::vector<int> rowSource_;
};

}  // namespace korvanex
