// Pixel walks of lines and circles, cut to the screen before stepping so far-off ones stay cheap.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "shell/graphics.h"

namespace korvanex {

inline bool OnScreenPoint(int64_t x, int64_t y) {
  return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
}

namespace raster {

__extension__ typedef __int128 Wide;

// Divisions rounding towards minus and plus infinity; the divisor is positive.
inline int64_t FloorDiv(Wide n, Wide d) {
  Wide q = n / d;
  if (n % d != 0 && n < 0) --q;
  return static_cast<int64_t>(q);
}
inline int64_t CeilDiv(Wide n, Wide d) {
  Wide q = n / d;
  if (n % d != 0 && n > 0) ++q;
  return static_cast<int64_t>(q);
}

// Narrows [from, to] to the steps t for which start + direction * t lies within [low, high].
inline void KeepSteps(int64_t start, int direction, int64_t low, int64_t high, int64_t& from,
                      int64_t& to) {
  if (direction > 0) {
    from = std::max(from, low - start);
    to = std::min(to, high - start);
  } else {
    from = std::max(from, start - high);
    to = std::min(to, start - low);
  }
}

}  // namespace raster

// Calls plot(x, y, step) for every on-screen pixel of the line from (x1, y1) to (x2, y2), both
// ends included, in order from the start. step counts pixels from the start along the longer axis
// (0 for the first pixel), also for the pixels cut away, so patterns keep their place. The pixel at
// step t lies t along the longer axis and Round(t * shorter / longer) along the other, halves
// rounded away from the start; a cut line therefore shows exactly the visible part of the whole.
template <typename Plot>
void RasterLine(int x1, int y1, int x2, int y2, Plot&& plot) {
  using raster::Wide;
  const int64_t dx = int64_t{x2} - x1;
  const int64_t dy = int64_t{y2} - y1;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
  const int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
  const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t majorStart = xMajor ? x1 : y1;
  const int64_t minorStart = xMajor ? y1 : x1;

  int64_t from = 0;
  int64_t to = major;
  const bool inside = OnScreenPoint(x1, y1) && OnScreenPoint(x2, y2);
  if (!inside) {
    const int64_t majorLast = (xMajor ? ScreenWidth : ScreenHeight) - 1;
    const int64_t minorLast = (xMajor ? ScreenHeight : ScreenWidth) - 1;
    raster::KeepSteps(majorStart, majorStep, 0, majorLast, from, to);
    int64_t lowOffset = 0;
    int64_t highOffset = minor;
    raster::KeepSteps(minorStart, minorStep, 0, minorLast, lowOffset, highOffset);
    if (from > to || lowOffset > highOffset) return;
    if (minor > 0) {
      from = std::max(from, raster::CeilDiv(Wide{2} * major * lowOffset - major, Wide{2} * minor));
      to = std::min(
          to, raster::FloorDiv(Wide{2} * major * (highOffset + 1) - major - 1, Wide{2} * minor));
    }
    if (from > to) return;
  }

  // The offset along the shorter axis is floor((2 t minor + major) / (2 major)); keep its
  // quotient and remainder as t grows.
  const int64_t twiceMajor = 2 * major;
  const int64_t twiceMinor = 2 * minor;
  int64_t offset = 0;
  int64_t rest = major;
  if (from > 0) {
    const Wide numerator = Wide{2} * from * minor + major;
    offset = static_cast<int64_t>(numerator / twiceMajor);
    rest = static_cast<int64_t>(numerator % twiceMajor);
  }
  int along = static_cast<int>(majorStart + majorStep * from);
  int across = static_cast<int>(minorStart + minorStep * offset);
  for (int64_t t = from; t <= to; ++t) {
    if (xMajor) {
      plot(along, across, t);
    } else {
      plot(across, along, t);
    }
    along += majorStep;
    rest += twiceMinor;
    if (rest >= twiceMajor) {
      rest -= twiceMajor;
      across += minorStep;
    }
  }
}

// The same pixels in the same order as RasterLine, as framebuffer indices: put(index, step). A
// line with both ends on the screen, the usual case, steps its index directly.
template <typename Put>
void RasterLineIndices(int x1, int y1, int x2, int y2, Put&& put) {
  if (!OnScreenPoint(x1, y1) || !OnScreenPoint(x2, y2)) {
    RasterLine(x1, y1, x2, y2, [&](int x, int y, int64_t step) { put(y * ScreenWidth + x, step); });
    return;
  }
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int major = xMajor ? std::abs(dx) : std::abs(dy);
  const int minor = xMajor ? std::abs(dy) : std::abs(dx);
  const int xStride = dx < 0 ? -1 : 1;
  const int yStride = dy < 0 ? -ScreenWidth : ScreenWidth;
  const int majorStride = xMajor ? xStride : yStride;
  const int minorStride = xMajor ? yStride : xStride;
  // RasterLine's remainder less twice the major length: the shorter axis steps when it reaches 0.
  int due = -major;
  int index = y1 * ScreenWidth + x1;
  for (int t = 0; t <= major; ++t) {
    put(index, t);
    index += majorStride;
    due += 2 * minor;
    if (due >= 0) {
      due -= 2 * major;
      index += minorStride;
    }
  }
}

namespace raster {

// The y of the circle's octant above the centre at column offset x: the largest y with
// y (y - 1) < r^2 - x^2, the choice the midpoint walk makes.
inline int64_t OctantY(int64_t x, int64_t r) {
  const int64_t n = r * r - x * x;
  if (n <= 0) return 0;
  int64_t y = static_cast<int64_t>(0.5 + std::sqrt(static_cast<double>(n) + 0.25));
  while (y > 0 && y * (y - 1) >= n) --y;
  while ((y + 1) * y < n) ++y;
  return y;
}

}  // namespace raster

// Calls plot(x, y, dx, dy) for the on-screen pixels of the midpoint circle of radius r around
// (cx, cy), with (dx, dy) the pixel's offset from the centre (screen directions). Some pixels may
// come twice (where octants meet). Only column offsets that can reach the screen are walked, so a
// huge circle costs about as much as a small one.
template <typename Plot>
void RasterCircle(int cx, int cy, int r, Plot&& plot) {
  if (r < 0) return;
  const int64_t radius = r;
  // A pixel at offset x in either axis can only be visible for x in these ranges.
  std::array<std::array<int64_t, 2>, 4> ranges = {{{-int64_t{cx}, ScreenWidth - 1 - int64_t{cx}},
                                                   {int64_t{cx} - (ScreenWidth - 1), cx},
                                                   {-int64_t{cy}, ScreenHeight - 1 - int64_t{cy}},
                                                   {int64_t{cy} - (ScreenHeight - 1), cy}}};
  for (auto& range : ranges) {
    range[0] = std::max<int64_t>(range[0], 0);
    range[1] = std::min(range[1], radius);
  }
  std::sort(ranges.begin(), ranges.end());
  auto put = [&](int64_t dx, int64_t dy) {
    const int64_t x = cx + dx;
    const int64_t y = cy + dy;
    if (OnScreenPoint(x, y)) plot(static_cast<int>(x), static_cast<int>(y), dx, dy);
  };
  int64_t done = -1;  // offsets up to here have been walked
  for (const auto& range : ranges) {
    int64_t x = std::max(range[0], done + 1);
    if (x > range[1]) continue;
    int64_t y = x == 0 ? radius : raster::OctantY(x, radius);
    int64_t error = x * x + y * y - y - radius * radius;  // below 0 while (x, y) is chosen
    while (x <= range[1] && x <= y) {
      put(x, y), put(-x, y), put(x, -y), put(-x, -y);
      put(y, x), put(-y, x), put(y, -x), put(-y, -x);
      ++x;
      error += 2 * x - 1;
      if (error >= 0) {
        error -= 2 * (y - 1);
        --y;
      }
    }
    done = std::max(done, range[1]);
  }
}

}  // namespace korvanex
