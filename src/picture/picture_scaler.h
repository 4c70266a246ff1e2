// Puts a picture into a window's or a canvas's 32-bit pixels, scaled and letterboxed, redrawing
// what changed.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "picture/letterbox.h"

namespace korvanex {

class PictureScaler {
 public:
  // The picture is compared in tiles of this many pixels; a changed tile's pixels are drawn again
  // from its first to its last changed row and column (small tiles: the outlines the game draws
  // change few pixels of the boxes around them).
  static constexpr int TileWidth = 8;
  static constexpr int TileHeight = 8;

  // A window's pixels: `pitch` pixels a row; the palette maps colour indices to their pixel format,
  // which has a byte for each channel (blending mixes the bytes one by one).
  struct Target {
    uint32_t* Pixels = nullptr;
    int Width = 0;
    int Height = 0;
    int Pitch = 0;
  };

  // Colour index of the frame around the picture when bars show.
  static constexpr int FrameColour = 8;

  // What a new picture changes in the window.
  struct Changes {
    // Everything, the bars and frame around the picture too (after a resize, a switch between
    // the graphics and the text picture, or Invalidate); Rects is then the picture's place.
    bool Whole = false;
    std::vector<PictureRect> Rects;
  };

  // A rectangle around the picture and the colour index it is filled with.
  struct Fill {
    PictureRect Rect;
    int Colour = 0;
  };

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
  // Where the picture lies in the window, as of the last Update.
  const PictureRect& Place() const { return place_; }

  // Takes a width x height picture for a window of the given size and answers the window
  // rectangles whose pixels it changes, for DrawRect; none for a picture that cannot be shown.
  Changes Update(std::span<const uint8_t> picture, int width, int height, int windowWidth,
                 int windowHeight) {
    Changes changes;
    if (windowWidth <= 0 || windowHeight <= 0 || width <= 0 || height <= 0 ||
        picture.size() < static_cast<size_t>(width) * height) {
      return changes;
    }
    const PictureRect place = PicturePlace(scaling_, windowWidth, windowHeight);
    if (!valid_ || width != width_ || height != height_ || place != place_ ||
        windowWidth != windowWidth_ || windowHeight != windowHeight_) {
      width_ = width;
      height_ = height;
      place_ = place;
      windowWidth_ = windowWidth;
      windowHeight_ = windowHeight;
      columns_ = AxisTaps(width_, place_.Width, MixesEdges(width_, place_.Width));
      rows_ = AxisTaps(height_, place_.Height, MixesEdges(height_, place_.Height));
      // Not a copy of the picture when it is the one kept: drawn again where it lies.
      if (picture.data() != previous_.data()) {
        previous_.assign(picture.begin(), picture.begin() + static_cast<ptrdiff_t>(width) * height);
      }
      valid_ = true;
      changes.Whole = true;
      changes.Rects.push_back(place_);
      return changes;
    }
    for (int band = 0; band < height_; band += TileHeight) {
      const int bandEnd = std::min(band + TileHeight, height_);
      if (!FindChangedTiles(picture.data(), band, bandEnd)) continue;
      // Neighbouring changed tiles over the same rows make one rectangle.
      for (int tile = 0; tile < TileCount(); ++tile) {
        if (tiles_[tile].Last < 0) continue;
        const ChangedTile& first = tiles_[tile];
        int end = tile + 1;
        while (end < TileCount() && tiles_[end].Last >= 0 && tiles_[end].Top == first.Top &&
               tiles_[end].Bottom == first.Bottom) {
          ++end;
        }
        const PictureRect rect =
            WindowRect(first.First, tiles_[end - 1].Last + 1, first.Top, first.Bottom + 1);
        if (rect.Width > 0 && rect.Height > 0) changes.Rects.push_back(rect);
        tile = end - 1;
      }
    }
    return changes;
  }

  // Draws the window pixels of `rect`, which lies in the picture's place, as of the last Update:
  // `pixels` holds the rectangle, `pitch` pixels a row.
  void DrawRect(const PictureRect& rect, uint32_t* pixels, int pitch) {
    DrawSpan(rect.X - place_.X, rect.X - place_.X + rect.Width, rect.Y - place_.Y,
             rect.Y - place_.Y + rect.Height, pixels, pitch);
  }

  // The black bars around the picture's place, and the frame just outside it on each side where a
  // bar shows, as of the last Update.
  std::vector<Fill> Surroundings() const {
    return SurroundingsOf(place_, windowWidth_, windowHeight_, frame_);
  }

  // The bars and frame around a picture at `place` in a window of the given size.
  static std::vector<Fill> SurroundingsOf(const PictureRect& place, int windowWidth,
                                          int windowHeight, bool frame) {
    std::vector<Fill> fills;
    auto add = [&](int x, int y, int width, int height, int colour) {
      if (width > 0 && height > 0) fills.push_back({{x, y, width, height}, colour});
    };
    const PictureRect& p = place;
    add(0, 0, windowWidth, p.Y, 0);
    add(0, p.Y + p.Height, windowWidth, windowHeight - p.Y - p.Height, 0);
    add(0, p.Y, p.X, p.Height, 0);
    add(p.X + p.Width, p.Y, windowWidth - p.X - p.Width, p.Height, 0);
    if (!frame) return fills;
    const bool left = p.X > 0;
    const bool right = p.X + p.Width < windowWidth;
    const bool above = p.Y > 0;
    const bool below = p.Y + p.Height < windowHeight;
    // The frame's corners belong to the frame when both its sides show.
    const int frameLeft = left ? p.X - 1 : p.X;
    const int frameRight = right ? p.X + p.Width + 1 : p.X + p.Width;
    if (above) add(frameLeft, p.Y - 1, frameRight - frameLeft, 1, FrameColour);
    if (below) add(frameLeft, p.Y + p.Height, frameRight - frameLeft, 1, FrameColour);
    if (left) add(p.X - 1, p.Y, 1, p.Height, FrameColour);
    if (right) add(p.X + p.Width, p.Y, 1, p.Height, FrameColour);
    return fills;
  }

  // Draws a width x height picture into a whole window's pixels; answers the window rectangles
  // that changed (the whole window when everything was drawn).
  std::vector<PictureRect> Draw(std::span<const uint8_t> picture, int width, int height,
                                const Target& target) {
    if (target.Pixels == nullptr) return {};
    Changes changes = Update(picture, width, height, target.Width, target.Height);
    auto at = [&](int x, int y) {
      return target.Pixels + static_cast<size_t>(y) * target.Pitch + x;
    };
    for (const PictureRect& rect : changes.Rects) DrawRect(rect, at(rect.X, rect.Y), target.Pitch);
    if (!changes.Whole) return std::move(changes.Rects);
    for (const Fill& fill : Surroundings()) {
      for (int y = fill.Rect.Y; y < fill.Rect.Y + fill.Rect.Height; ++y) {
        std::fill_n(at(fill.Rect.X, y), fill.Rect.Width, palette_[fill.Colour]);
      }
    }
    return {{0, 0, target.Width, target.Height}};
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

  // The first and last changed column and row of a tile in the band looked at; Last < 0 when
  // nothing in it changed.
  struct ChangedTile {
    int First = 0;
    int Last = -1;
    int Top = 0;
    int Bottom = 0;
  };

  // Finds the changed tiles of rows [y0, y1) against the picture last drawn, which takes their
  // changes; answers whether there were any.
  bool FindChangedTiles(const uint8_t* picture, int y0, int y1) {
    tiles_.assign(static_cast<size_t>(TileCount()), ChangedTile{});
    bool any = false;
    for (int y = y0; y < y1; ++y) {
      const uint8_t* now = picture + static_cast<size_t>(y) * width_;
      uint8_t* before = previous_.data() + static_cast<size_t>(y) * width_;
      if (std::memcmp(now, before, static_cast<size_t>(width_)) == 0) continue;
      any = true;
      for (int tile = 0; tile < TileCount(); ++tile) {
        const int x = tile * TileWidth;
        const int end = std::min(x + TileWidth, width_);
        int first = x;
        int last = end - 1;
        if (end - x == 8) {
          // Eight pixels at once: the lowest and highest differing byte.
          uint64_t a = 0;
          uint64_t b = 0;
          std::memcpy(&a, now + x, 8);
          std::memcpy(&b, before + x, 8);
          if (a == b) continue;
          const uint64_t differ = a ^ b;
          if constexpr (std::endian::native == std::endian::little) {
            first = x + std::countr_zero(differ) / 8;
            last = x + 7 - std::countl_zero(differ) / 8;
          } else {
            first = x + std::countl_zero(differ) / 8;
            last = x + 7 - std::countr_zero(differ) / 8;
          }
        } else {
          while (first < end && now[first] == before[first]) ++first;
          if (first == end) continue;
          while (now[last] == before[last]) --last;
        }
        ChangedTile& changed = tiles_[tile];
        if (changed.Last < 0) {
          changed = {first, last, y, y};
        } else {
          changed.First = std::min(changed.First, first);
          changed.Last = std::max(changed.Last, last);
          changed.Bottom = y;
        }
      }
      std::memcpy(before, now, static_cast<size_t>(width_));
    }
    return any;
  }

  // The window rectangle showing picture columns [x0, x1) and rows [y0, y1).
  PictureRect WindowRect(int x0, int x1, int y0, int y1) const {
    const auto columns = TargetSpan(columns_, x0, x1);
    const auto rows = TargetSpan(rows_, y0, y1);
    return {place_.X + columns.first, place_.Y + rows.first, columns.second - columns.first,
            rows.second - rows.first};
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

  // Draws the place's pixels in columns [left, right) and rows [top, bottom) into `out`, `pitch`
  // pixels a row. A row showing the same picture row as the one above it is copied from there, not
  // scaled again; a row mixing two picture rows mixes the rows that show them when they lie beside
  // it.
  void DrawSpan(int left, int right, int top, int bottom, uint32_t* out, int pitch) {
    const auto width = static_cast<size_t>(right - left);
    if (width == 0 || bottom <= top) return;
    auto rowAt = [&](int y) { return out + static_cast<size_t>(y - top) * pitch; };
    auto sourceRow = [&](int row) { return previous_.data() + static_cast<size_t>(row) * width_; };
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
      uint32_t* row = rowAt(y);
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
      for (size_t x = 0; x < width; ++x) row[x] = Blend(upper[x], lower[x], tap.Weight);
    }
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
  std::vector<ChangedTile> tiles_;
  std::vector<uint32_t> upper_;
  std::vector<uint32_t> lower_;
};

}  // namespace korvanex
