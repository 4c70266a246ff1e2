// Pixel walks of lines and circles, cut to the screen before stepping so far-off ones stay cheap.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "pc/graphics.h"

namespace korvanex {

inline bool OnScreenPoint(int64_t x, int64_t y) {
  return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
}

namespace raster {

__extension__ typedef __int128 Wide;

// Divisions rounding towards minus and plus infinity; the divisor is positive.
template <typename Int>
int64_t FloorDiv(Int n, Int d) {
  Int q = n / d;
  if (n % d != 0 && n < 0) --q;
  return static_cast<int64_t>(q);
}
template <typename Int>
int64_t CeilDiv(Int n, Int d) {
  Int q = n / d;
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

// The on-screen pixels of the line from (x1, y1) to (x2, y2), both ends included, as a walk over
// framebuffer indices from the start. The pixel at step t lies t along the longer axis and
// Round(t * shorter / longer) along the other, halves rounded away from the start; a cut line
// therefore shows exactly the visible part of the whole line, and step numbers count from the
// line's real start, also for the pixels cut away, so patterns keep their place.
struct LineWalk {
  int Index = 0;        // framebuffer index of the first visible pixel
  int Count = 0;        // visible pixels, 0 when none
  int Phase = 0;        // step of the first visible pixel from the line's start, mod 16
  int MajorStride = 0;  // index change of a step along the longer axis
  int MinorStride = 0;  // the further change when the shorter axis steps as well
  // The shorter axis steps after a pixel once Due, grown by TwiceMinor, reaches 0; it then drops
  // by TwiceMajor. (Due + 2 * major is the remainder of (2 t minor + major) / (2 major).)
  int64_t Due = 0;
  int64_t TwiceMinor = 0;
  int64_t TwiceMajor = 0;
};

namespace raster {

// A cut line: the steps whose pixel lies on the screen, found by division rather than by
// stepping, so far-off lines cost no more than near ones. Int is wide enough for the products.
template <typename Int>
LineWalk CutLineWalk(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const int64_t dx = x2 - x1;
  const int64_t dy = y2 - y1;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t major = xMajor ? std::llabs(dx) : std::llabs(dy);
  const int64_t minor = xMajor ? std::llabs(dy) : std::llabs(dx);
  const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t majorStart = xMajor ? x1 : y1;
  const int64_t minorStart = xMajor ? y1 : x1;
  const int64_t majorLast = (xMajor ? ScreenWidth : ScreenHeight) - 1;
  const int64_t minorLast = (xMajor ? ScreenHeight : ScreenWidth) - 1;

  int64_t from = 0;
  int64_t to = major;
  KeepSteps(majorStart, majorStep, 0, majorLast, from, to);
  int64_t lowOffset = 0;
  int64_t highOffset = minor;
  KeepSteps(minorStart, minorStep, 0, minorLast, lowOffset, highOffset);
  if (from > to || lowOffset > highOffset) return {};
  // The offset along the shorter axis at step t is floor((2 t minor + major) / (2 major)).
  const Int twiceMajor = Int{2} * major;
  const Int twiceMinor = Int{2} * minor;
  if (minor > 0) {
    from = std::max(from, CeilDiv(twiceMajor * lowOffset - major, twiceMinor));
    to = std::min(to, FloorDiv(twiceMajor * (highOffset + 1) - major - 1, twiceMinor));
  }
  if (from > to) return {};
  const Int numerator = twiceMinor * from + major;
  const auto offset = static_cast<int64_t>(numerator / twiceMajor);
  const auto rest = static_cast<int64_t>(numerator % twiceMajor);

  const int64_t along = majorStart + majorStep * from;
  const int64_t across = minorStart + minorStep * offset;
  const int xStride = (xMajor ? majorStep : minorStep);
  const int yStride = (xMajor ? minorStep : majorStep) * ScreenWidth;
  LineWalk walk;
  walk.Index =
      static_cast<int>(xMajor ? across * ScreenWidth + along : along * ScreenWidth + across);
  walk.Count = static_cast<int>(to - from + 1);
  walk.Phase = static_cast<int>(from & 15);
  walk.MajorStride = xMajor ? xStride : yStride;
  walk.MinorStride = xMajor ? yStride : xStride;
  walk.TwiceMajor = 2 * major;
  walk.TwiceMinor = 2 * minor;
  walk.Due = rest - walk.TwiceMajor;
  return walk;
}

}  // namespace raster

// The axes of an uncut line from its first end by (dx, dy): its lengths along the longer and the
// shorter one, and the index changes of a step along each. The walk and the short lines' table
// both take them from here, so that the table's steps are the walk's.
struct LineAxes {
  int Major = 0;
  int Minor = 0;
  int MajorStride = 0;
  int MinorStride = 0;
};

inline LineAxes AxesOfLine(int dx, int dy) {
  const int adx = std::abs(dx);
  const int ady = std::abs(dy);
  const int xStride = dx < 0 ? -1 : 1;
  const int yStride = dy < 0 ? -ScreenWidth : ScreenWidth;
  if (adx >= ady) return {adx, ady, xStride, yStride};
  return {ady, adx, yStride, xStride};
}

inline LineWalk WalkOfLine(int x1, int y1, int x2, int y2) {
  // Both ends on the screen, the usual case: the walk starts at the first end.
  if (static_cast<unsigned>(x1) < ScreenWidth && static_cast<unsigned>(x2) < ScreenWidth &&
      static_cast<unsigned>(y1) < ScreenHeight && static_cast<unsigned>(y2) < ScreenHeight) {
    const LineAxes axes = AxesOfLine(x2 - x1, y2 - y1);
    LineWalk walk;
    walk.Index = y1 * ScreenWidth + x1;
    walk.Count = axes.Major + 1;
    walk.MajorStride = axes.MajorStride;
    walk.MinorStride = axes.MinorStride;
    walk.TwiceMajor = 2 * axes.Major;
    walk.TwiceMinor = 2 * axes.Minor;
    walk.Due = -axes.Major;
    return walk;
  }
  // Both ends beyond the same edge: a line between them stays beyond it, nothing shows.
  if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= ScreenWidth && x2 >= ScreenWidth) ||
      (y1 >= ScreenHeight && y2 >= ScreenHeight)) {
    return {};
  }
  // Products of lengths below 2^30 stay below 2^62: 64-bit arithmetic is exact there, and only
  // lines spanning more than a billion pixels need the slower 128-bit division.
  constexpr int64_t narrow = int64_t{1} << 30;
  const int64_t dx = std::llabs(int64_t{x2} - x1);
  const int64_t dy = std::llabs(int64_t{y2} - y1);
  if (dx < narrow && dy < narrow) return raster::CutLineWalk<int64_t>(x1, y1, x2, y2);
  return raster::CutLineWalk<raster::Wide>(x1, y1, x2, y2);
}

// Calls put(index) for the walk's pixels in order.
template <typename Put>
inline void ForEachLinePixel(const LineWalk& walk, Put put) {
  int index = walk.Index;
  int64_t due = walk.Due;
  for (int n = 0; n < walk.Count; ++n) {
    put(index);
    index += walk.MajorStride;
    due += walk.TwiceMinor;
    if (due >= 0) {
      due -= walk.TwiceMajor;
      index += walk.MinorStride;
    }
  }
}

// The 16-bit line pattern turned so that bit 15 belongs to the walk's first pixel; turning it
// left by one each pixel keeps bit 15 on the current pixel's place in the pattern.
inline uint16_t PatternAtPhase(uint16_t pattern, int phase) {
  return static_cast<uint16_t>((pattern << phase) | (pattern >> ((16 - phase) & 15)));
}

// Calls put(index) for the pixels of the walk that the pattern shows.
template <typename Put>
inline void ForEachPatternPixel(const LineWalk& walk, uint16_t pattern, Put put) {
  if (pattern == 0xFFFF) {
    ForEachLinePixel(walk, put);
    return;
  }
  uint16_t bits = PatternAtPhase(pattern, walk.Phase);
  ForEachLinePixel(walk, [&](int index) {
    if (bits & 0x8000) put(index);
    bits = static_cast<uint16_t>((bits << 1) | (bits >> 15));
  });
}

// The pixels of a short line as steps from its first end: each step goes along the line's longer
// axis, and those whose bit is set along the shorter one as well.
struct LineSteps {
  uint64_t MinorSteps = 0;  // bit k: the step to pixel k + 1 goes along the shorter axis too
  int Count = 0;            // pixels
  int MajorStride = 0;      // index change of a step along the longer axis
  int MinorStride = 0;      // the further change of a step along the shorter one
};

// Lines whose ends lie on the screen at most this far apart on both axes come from a table.
inline constexpr int ShortLineReach = 63;

// The steps of on-screen short lines, each made from its walk on first use. A line with both
// ends on the screen is never cut, and its walk depends on dx and dy only, so the same steps from
// any first end on the screen give exactly the pixels of its walk, without the walk's branches,
// which no processor predicts well. A line's steps fit in one word, so the whole table (129 KB)
// stays near the processor, where lists of the lines' pixels would not.
class ShortLineTable {
 public:
  // The line from (0, 0) to (dx, dy); both at most ShortLineReach from 0.
  LineSteps Steps(int dx, int dy) {
    const int slot = (dy + ShortLineReach) * Side + dx + ShortLineReach;
    uint64_t minorSteps = minorSteps_[slot];
    if ((minorSteps & Made) == 0) minorSteps = Make(slot, dx, dy);
    const LineAxes axes = AxesOfLine(dx, dy);
    return {minorSteps & ~Made, axes.Major + 1, axes.MajorStride, axes.MinorStride};
  }

 private:
  static constexpr int Side = 2 * ShortLineReach + 1;
  // Set in every made line's word: at most 63 steps use the bits below it.
  static constexpr uint64_t Made = uint64_t{1} << 63;
  uint64_t Make(int slot, int dx, int dy);
  std::array<uint64_t, Side * Side> minorSteps_{};
};
extern ShortLineTable TheShortLines;

// Draws the pixels at the offsets from begin to end, pixel(offset) being the one at an offset; in
// XOR mode each pixel must come once.
template <typename PixelAt>
void DrawOffsets(const int32_t* begin, const int32_t* end, uint8_t colour, bool xorMode,
                 PixelAt pixel) {
  if (xorMode) {
    for (; begin != end; ++begin) pixel(*begin) ^= colour;
    return;
  }
  constexpr int round = 4;
  if (end - begin < round) {
    for (; begin != end; ++begin) pixel(*begin) = colour;
    return;
  }
  // Whole rounds of four pixels, the last one ending at the last pixel and so setting up to three
  // pixels again: that costs less than a second loop for the rest, whose end no processor
  // foresees.
  const int32_t* last = end - round;
  for (; begin < last; begin += round) {
    for (int k = 0; k < round; ++k) pixel(begin[k]) = colour;
  }
  for (int k = 0; k < round; ++k) pixel(last[k]) = colour;
}

// The pixels of short polylines, made once and drawn again from a table. Each segment's walk
// depends on its dx and dy only, and a line that the screen's edge cuts shows exactly the visible
// part of the whole line. So a polyline's pixels depend on its points relative to the first one and
// on the pattern alone: the same outline drawn anywhere (every object is erased and drawn again
// each frame) reuses what its first drawing made, kept to the screen where the edge cuts it.
class PolylineTable {
 public:
  static constexpr int MostPoints = 8;
  // A polyline's pixels are made at this drawing of it: until then it is walked, so that an
  // outline drawn only once and erased once, such as one that boils, costs no more than its walks.
  static constexpr int DrawingsBeforeMaking = 3;
  struct Step {
    int16_t X = 0;
    int16_t Y = 0;
  };
  // The pixels of a polyline that the screen's edge cuts, made when it first cuts it so: the
  // polyline's offsets row by row of its box (for the top or bottom edge) or column by column
  // (for a side), with where each row or column begins, so that the pixels on the screen are one
  // run of them; and, for a cut at a corner, each pixel's place relative to the first point.
  struct CutOrders {
    std::vector<int32_t> ByRow;
    std::vector<int32_t> RowStarts;  // one a row of the box, and the end
    std::vector<int32_t> ByColumn;
    std::vector<int32_t> ColumnStarts;
    std::vector<Step> Steps;
  };
  // A polyline's pixels in walk order, where a pixel the segments share comes more than once,
  // which copying does not mind; or, asked for distinct, each pixel once in increasing order, as
  // XOR needs. Offsets are framebuffer index offsets from the first point. The orders for cuts
  // are kept apart, so that the table's entries stay small.
  struct PolylinePixels {
    std::vector<int32_t> Offsets;
    std::unique_ptr<CutOrders> Cuts;  // kept for the next polyline in the entry
  };
  struct Found {
    const PolylinePixels* Pixels = nullptr;  // nullptr: the polyline is to be walked
    // The offsets to draw: all of them, or where one edge cuts the polyline, those on the screen.
    const int32_t* Begin = nullptr;
    const int32_t* End = nullptr;
    bool Cut = false;          // the first point may lie beyond the screen
    bool CutAtCorner = false;  // a side and the top or bottom cut it: keep each Step to the screen
  };
  // No pixels when the polyline has more than MostPoints points, a point far beyond the screen or
  // a box larger than the screen.
  Found Lookup(int count, const Point* points, uint16_t pattern, bool distinct);

 private:
  // Each point less the first one, y in the high half; 0 beyond the polyline's points.
  using Key = std::array<uint32_t, MostPoints>;
  static constexpr int QuadPoints = 4;
  using Quad = std::array<uint32_t, QuadPoints>;
  struct Entry {
    int Count = 0;  // 0: no polyline yet
    uint16_t Pattern = 0;
    // Drawings so far, up to DrawingsBeforeMaking, at which the pixels are made.
    uint8_t Drawings = 0;
    bool Made() const { return Drawings >= DrawingsBeforeMaking; }
    bool Fits = false;      // the polyline's box fits the screen, and its pixels are made
    bool Distinct = false;  // each pixel once, in order
    // The rows, columns and Steps belong to the Offsets.
    bool RowsMade = false, ColumnsMade = false, StepsMade = false;
    void ForgetCutOrders() { RowsMade = ColumnsMade = StepsMade = false; }
    int FirstIndex = 0;  // the first point's index where the pixels were made
    // The polyline's box: its top-left corner from the first point, and its size less one.
    int Left = 0, Top = 0, Width = 0, Height = 0;
    Key Relative{};
    PolylinePixels Pixels;
    bool Holds(int count, uint16_t pattern, const Key& relative) const {
      uint32_t differ = 0;  // all points at once, without a branch a point
      for (int k = 0; k < MostPoints; ++k) differ |= Relative[k] ^ relative[k];
      return differ == 0 && Count == count && Pattern == pattern;
    }
    // The same for the points themselves, four of them or more.
    bool HoldsOutline(int count, const Point* points, uint16_t pattern) const;
  };
  // Where the points at one address were found last. An object erases and draws its outline from
  // the same array, mostly with the same shape, so the entry is known from the address alone and
  // is fetched while the key is still being worked out; the key then only confirms it.
  struct Recent {
    const Point* Points = nullptr;
    Entry* Found = nullptr;
  };
  static constexpr int PairBits = 9;
  static constexpr int RecentBits = 7;
  Entry& EntryFor(int count, const Point* points, uint16_t pattern);
  static void Make(Entry& entry, int count, const Point* points, uint16_t pattern);
  static CutOrders& Cuts(Entry& entry);
  static void MakeRows(Entry& entry);
  static void MakeColumns(Entry& entry);
  static void MakeSteps(Entry& entry);
  // Two polylines a place, so that two outlines in use whose keys meet do not take turns; a new
  // one replaces the one of the pair used less lately. A few dozen outlines are in use at a time.
  std::array<std::array<Entry, 2>, 1 << PairBits> entries_;
  std::array<uint8_t, 1 << PairBits> lately_{};  // which of each pair was used last
  std::array<Recent, 1 << RecentBits> recent_{};
};
extern PolylineTable ThePolylines;

// The walk of a line that may be long or cut, kept out of line so that the short lines' loop
// stays small where it is used.
template <typename Put>
[[gnu::noinline]] void ForEachWalkedLinePixel(int x1, int y1, int x2, int y2, uint16_t pattern,
                                              Put put) {
  ForEachPatternPixel(WalkOfLine(x1, y1, x2, y2), pattern, put);
}

// Calls put(index) for the pixels of the line that the pattern shows (bit 15 first, from the
// line's first end): one place for every line, stroke and segment the device draws.
template <typename Put>
[[gnu::always_inline]] inline void ForEachLinePixel(int x1, int y1, int x2, int y2,
                                                    uint16_t pattern, Put put) {
  const bool onScreen =
      static_cast<unsigned>(x1) < ScreenWidth && static_cast<unsigned>(x2) < ScreenWidth &&
      static_cast<unsigned>(y1) < ScreenHeight && static_cast<unsigned>(y2) < ScreenHeight;
  // Differences of on-screen coordinates cannot overflow.
  if (onScreen && std::abs(x2 - x1) <= ShortLineReach && std::abs(y2 - y1) <= ShortLineReach) {
    const LineSteps line = TheShortLines.Steps(x2 - x1, y2 - y1);
    intptr_t index = intptr_t{y1} * ScreenWidth + x1;
    uint64_t minorSteps = line.MinorSteps;
    // Without a branch a step: whether it goes along the shorter axis is as good as random.
    const auto step = [&] {
      index += line.MajorStride + (line.MinorStride & -static_cast<intptr_t>(minorSteps & 1));
      minorSteps >>= 1;
    };
    if (pattern == 0xFFFF) {
      put(index);
      for (int k = 1; k < line.Count; ++k) {
        step();
        put(index);
      }
    } else {
      for (int k = 0; k < line.Count; ++k) {
        if ((pattern << (k & 15)) & 0x8000) put(index);
        step();
      }
    }
    return;
  }
  ForEachWalkedLinePixel(x1, y1, x2, y2, pattern, put);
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
