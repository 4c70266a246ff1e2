// Puts a picture into a window's or a canvas's 32-bit pixels, scaled and letterboxed, redrawing
// what changed.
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
  // The picture is compared in tiles of this many pixels; a changed tile is drawn again.
  static constexpr int TileWidth = 16;
  static constexpr int TileHeight = 16;

  // The window's pixels: `pitch` pixels a row; the palette maps colour indices to its pixel format,
  // which has a byte for each channel (blending mixes the bytes one by one).
  struct Target {
    uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    int Pitch = 0;
  };

  // Colour index of the frame around the picture when bars show.
  static constexpr int FrameColour = 8;

  void SetPalette(const std::array<uint32_t, 16>& palette) {
    if (palette != palette_) Invalidate();
    palette_ = palette;
  }
  void SetScaling(Scaling scaling) {
    if (scaling != scaling_) Invalidate();
    scaling_ = scaling;
  }
  void SetFrame(bool frame) {
    if (frame != frame_) Invalidate();
    frame_ = frame;
  }
  // The next Draw redraws the whole window (it was resized, uncovered or lost its pixels).
  void Invalidate() { valid_ = false; }

  // The picture last drawn (empty before the first), for drawing it again.
  std::span<const uint8_t> Picture() const { return previous_; }
  int PictureWidth() const { return width_; }
  int PictureHeight() const { return height_; }

  // Draws a width x height picture; answers the window rectangles that changed.
  std::vector<PictureRect> Draw(std::span<const uint8_t> picture, int width, int height,
                                const Target& target) {
    std::vector<PictureRect> changed;
    if (target.Pixels == nullptr || target.Width <= 0 || target.Height <= 0 || width <= 0 ||
        height <= 0 || picture.size() < static_cast<size_t>(width) * height) {
      return changed;
    }
    const PictureRect place = PicturePlace(scaling_, target.Width, target.Height);
    const bool full = !valid_ || width != width_ || height != height_ || place != place_ ||
                      target.Width != windowWidth_ || target.Height != windowHeight_;
    if (full) {
      width_ = width;
      height_ = height;
      place_ = place;
      windowWidth_ = target.Width;
      windowHeight_ = target.Height;
      columns_ = AxisTaps(width_, place_.Width, MixesEdges(width_, place_.Width));
      rows_ = AxisTaps(height_, place_.Height, MixesEdges(height_, place_.Height));
      DrawBars(target);
      // Not a copy of the picture: the picture itself, read where it lies.
      DrawArea(picture.data(), 0, width, 0, height, target);
      if (picture.data() != previous_.data()) {
        previous_.assign(picture.begin(), picture.begin() + static_cast<ptrdiff_t>(width) * height);
      }
      valid_ = true;
      changed.push_back({0, 0, target.Width, target.Height});
      return changed;
    }
    for (int band = 0; band < height; band += TileHeight) {
      const int bandEnd = std::min(band + TileHeight, height);
      FindChangedTiles(picture.data(), band, bandEnd);
      // Runs of neighbouring changed tiles, each drawn and sent as one rectangle.
      for (int tile = 0; tile < TileCount(); ++tile) {
        if (!tileChanged_[tile]) continue;
        int end = tile;
        while (end < TileCount() && tileChanged_[end]) ++end;
        // From the first changed column of the run's first tile to the last of its last.
        const int x0 = tileFirst_[tile];
        const int x1 = tileLast_[end - 1] + 1;
        const int y0 = firstChangedRow_;
        const int y1 = lastChangedRow_ + 1;
        for (int y = y0; y < y1; ++y) {
          std::memcpy(&previous_[static_cast<size_t>(y) * width_ + x0],
                      picture.data() + static_cast<size_t>(y) * width_ + x0,
                      static_cast<size_t>(x1 - x0));
        }
        const PictureRect rect = DrawArea(picture.data(), x0, x1, y0, y1, target);
        if (rect.Width > 0 && rect.Height > 0) changed.push_back(rect);
        tile = end;
      }
    }
    return changed;
  }

 private:
  // One window pixel along an axis: the picture pixel it shows and how much of the next one is
  // mixed in (of 256; 0 for none).
  struct Tap {
    int Source = 0;
    int Weight = 0;
    bool operator==(const Tap&) const = default;
  };

  // The taps of `size` window pixels showing `sourceSize` picture pixels. Sharp: a window pixel
  // that straddles the edge between two picture pixels mixes them by how much of it each covers,
  // so only edge pixels mix. Otherwise the nearest picture pixel.
  static std::vector<Tap> AxisTaps(int sourceSize, int size, bool sharp) {
    std::vector<Tap> taps(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
      // Window pixel i covers the picture from i * sourceSize / size to (i + 1) * sourceSize /
      // size.
      const long long begin = static_cast<long long>(i) * sourceSize;
      const long long end = begin + sourceSize;
      const int source = static_cast<int>(begin / size);
      int weight = 0;
      const long long next = static_cast<long long>(source + 1) * size;
      if (sharp && end > next && source + 1 < sourceSize) {
        weight = static_cast<int>(((end - next) * 256 + sourceSize / 2) / sourceSize);
      }
      if (weight >= 256)
        taps[i] = {source + 1, 0};
      else
        taps[i] = {source, weight};
    }
    return taps;
  }

  // Whether an axis mixes edge pixels: always when sharp; with integer scaling where the place is
  // not a whole multiple (the text screen's 400 rows in the 4:3 place), never when nearest.
  bool MixesEdges(int sourceSize, int size) const {
    return scaling_ == Scaling::Sharp || (scaling_ == Scaling::Integer && size % sourceSize != 0);
  }

  // The window pixels along an axis whose picture pixels lie in [first, last).
  static std::pair<int, int> TargetSpan(const std::vector<Tap>& taps, int first, int last) {
    const auto begin = std::lower_bound(taps.begin(), taps.end(), first, [](const Tap& tap, int x) {
      return tap.Source + (tap.Weight > 0 ? 1 : 0) < x;
    });
    const auto end = std::lower_bound(begin, taps.end(), last,
                                      [](const Tap& tap, int x) { return tap.Source < x; });
    return {static_cast<int>(begin - taps.begin()), static_cast<int>(end - taps.begin())};
  }

  int TileCount() const { return (width_ + TileWidth - 1) / TileWidth; }

  // Marks the tiles of rows [y0, y1) that differ from the picture last drawn, with the first and
  // last differing column in each; notes the first and last row with a change.
  void FindChangedTiles(const uint8_t* picture, int y0, int y1) {
    const auto tiles = static_cast<size_t>(TileCount());
    tileChanged_.assign(tiles, 0);
    tileFirst_.assign(tiles, width_);
    tileLast_.assign(tiles, -1);
    firstChangedRow_ = y1;
    lastChangedRow_ = y0 - 1;
    for (int y = y0; y < y1; ++y) {
      const uint8_t* now = picture + static_cast<size_t>(y) * width_;
      const uint8_t* before = previous_.data() + static_cast<size_t>(y) * width_;
      if (std::memcmp(now, before, static_cast<size_t>(width_)) == 0) continue;
      firstChangedRow_ = std::min(firstChangedRow_, y);
      lastChangedRow_ = y;
      for (int tile = 0; tile < TileCount(); ++tile) {
        const int x = tile * TileWidth;
        const int end = std::min(x + TileWidth, width_);
        if (std::memcmp(now + x, before + x, static_cast<size_t>(end - x)) == 0) continue;
        tileChanged_[tile] = 1;
        int first = x;
        while (now[first] == before[first]) ++first;
        int last = end - 1;
        while (now[last] == before[last]) --last;
        tileFirst_[tile] = std::min(tileFirst_[tile], first);
        tileLast_[tile] = std::max(tileLast_[tile], last);
      }
    }
  }

  // Each byte of the two pixels mixed: `weight` of 256 parts from b.
  static uint32_t Blend(uint32_t a, uint32_t b, int weight) {
    const auto w = static_cast<uint32_t>(weight);
    const uint32_t evens = ((a & 0x00FF00FFU) * (256 - w) + (b & 0x00FF00FFU) * w) >> 8;
    const uint32_t odds = ((a >> 8) & 0x00FF00FFU) * (256 - w) + ((b >> 8) & 0x00FF00FFU) * w;
    return (evens & 0x00FF00FFU) | (odds & 0xFF00FF00U);
  }

  // One picture row scaled into window pixels [left, right) of the place.
  void ScaleRow(const uint8_t* source, int left, int right, uint32_t* out) const {
    for (int x = left; x < right; ++x) {
      const Tap tap = columns_[x];
      const uint32_t colour = palette_[source[tap.Source] & 15];
      *out++ = tap.Weight == 0 ? colour
                               : Blend(colour, palette_[source[tap.Source + 1] & 15], tap.Weight);
    }
  }

  // Redraws the window pixels showing picture columns [x0, x1) and rows [y0, y1). A window row
  // showing the same picture row as the one above it is copied from there, not scaled again; a
  // row mixing two picture rows mixes the window rows that show them when they lie beside it.
  PictureRect DrawArea(const uint8_t* picture, int x0, int x1, int y0, int y1,
                       const Target& target) {
    // Plain names, not structured bindings: the lambdas below capture them (C++20 allows that,
    // clang 14 does not yet).
    const auto columns = TargetSpan(columns_, x0, x1);
    const auto rows = TargetSpan(rows_, y0, y1);
    const int left = columns.first;
    const int right = columns.second;
    const int top = rows.first;
    const int bottom = rows.second;
    const auto width = static_cast<size_t>(right - left);
    if (width == 0) return {};
    auto rowAt = [&](int y) {
      return target.Pixels + static_cast<size_t>(place_.Y + y) * target.Pitch + place_.X + left;
    };
    auto sourceRow = [&](int row) { return picture + static_cast<size_t>(row) * width_; };
    auto pure = [&](int y, int source) {
      return y >= top && y < bottom && rows_[y].Weight == 0 && rows_[y].Source == source;
    };
    // The rows showing one picture row each, first.
    for (int y = top; y < bottom; ++y) {
      const Tap tap = rows_[y];
      if (tap.Weight != 0) continue;
      if (pure(y - 1, tap.Source)) {
        std::memcpy(rowAt(y), rowAt(y - 1), width * sizeof(uint32_t));
      } else {
        ScaleRow(sourceRow(tap.Source), left, right, rowAt(y));
      }
    }
    // Then the mixed rows between them.
    for (int y = top; y < bottom; ++y) {
      const Tap tap = rows_[y];
      if (tap.Weight == 0) continue;
      uint32_t* out = rowAt(y);
      const uint32_t* upper = nullptr;
      const uint32_t* lower = nullptr;
      if (pure(y - 1, tap.Source) && pure(y + 1, tap.Source + 1)) {
        upper = rowAt(y - 1);
        lower = rowAt(y + 1);
      } else {
        upper_.resize(width);
        lower_.resize(width);
        ScaleRow(sourceRow(tap.Source), left, right, upper_.data());
        ScaleRow(sourceRow(tap.Source + 1), left, right, lower_.data());
        upper = upper_.data();
        lower = lower_.data();
      }
      for (size_t x = 0; x < width; ++x) out[x] = Blend(upper[x], lower[x], tap.Weight);
    }
    return {place_.X + left, place_.Y + top, right - left, bottom - top};
  }

  // Black around the picture, and the frame just outside it on each side where a bar shows.
  void DrawBars(const Target& target) const {
    auto fill = [&](int x, int y, int width, int height, uint32_t colour) {
      for (int row = y; row < y + height; ++row) {
        std::fill_n(target.Pixels + static_cast<size_t>(row) * target.Pitch + x, width, colour);
      }
    };
    const PictureRect& p = place_;
    const uint32_t black = palette_[0];
    fill(0, 0, target.Width, p.Y, black);
    fill(0, p.Y + p.Height, target.Width, target.Height - p.Y - p.Height, black);
    fill(0, p.Y, p.X, p.Height, black);
    fill(p.X + p.Width, p.Y, target.Width - p.X - p.Width, p.Height, black);
    if (!frame_) return;
    const uint32_t grey = palette_[FrameColour];
    const bool left = p.X > 0;
    const bool right = p.X + p.Width < target.Width;
    const bool above = p.Y > 0;
    const bool below = p.Y + p.Height < target.Height;
    // The frame's corners belong to the frame when both its sides show.
    const int frameLeft = left ? p.X - 1 : p.X;
    const int frameRight = right ? p.X + p.Width + 1 : p.X + p.Width;
    if (above) fill(frameLeft, p.Y - 1, frameRight - frameLeft, 1, grey);
    if (below) fill(frameLeft, p.Y + p.Height, frameRight - frameLeft, 1, grey);
    if (left) fill(p.X - 1, p.Y, 1, p.Height, grey);
    if (right) fill(p.X + p.Width, p.Y, 1, p.Height, grey);
  }

  std::array<uint32_t, 16> palette_{};
  Scaling scaling_ = Scaling::Sharp;
  bool frame_ = true;
  bool valid_ = false;
  std::vector<uint8_t> previous_;
  int width_ = 0;
  int height_ = 0;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
  PictureRect place_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<uint8_t> tileChanged_;
  std::vector<int> tileFirst_;
  std::vector<int> tileLast_;
  int firstChangedRow_ = 0;
  int lastChangedRow_ = 0;
  std::vector<uint32_t> upper_;
  std::vector<uint32_t> lower_;
};

}  // namespace korvanex
