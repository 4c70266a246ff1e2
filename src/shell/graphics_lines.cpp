// Lines, rectangles and polylines in the current colour, line style and write mode.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "shell/graphics.h"
#include "shell/graphics_device.h"
#include "shell/graphics_raster.h"

namespace korvanex {
namespace {

// Draws the figure made of the segments that figure(segment) passes on, in the current state; the
// pattern starts afresh at each segment's first pixel. In XOR mode each pixel of the figure flips
// once, however many segments share it, so the figure keeps its corners and drawing it twice
// restores the screen.
template <typename Figure>
void DrawFigure(Figure figure) {
  auto& device = Device();
  ++device.Screen.Version;
  const uint16_t pattern = device.State.LinePattern;
  if (device.State.WriteMode == 1) {
    auto& scratch = XorScratch();
    figure([&scratch, pattern](int x1, int y1, int x2, int y2) {
      ForEachLinePixel(x1, y1, x2, y2, pattern,
                       [&scratch](int index) { scratch.push_back(static_cast<uint32_t>(index)); });
    });
    FlipCollectedPixels(device.State.Colour);
  } else {
    // Captured by value, so the compiler knows the pixel stores leave them alone.
    uint8_t* pixels = device.Screen.Pixels.data();
    const auto colour = static_cast<uint8_t>(device.State.Colour);
    figure([pixels, colour, pattern](int x1, int y1, int x2, int y2) {
      ForEachLinePixel(x1, y1, x2, y2, pattern,
                       [pixels, colour](intptr_t index) { pixels[index] = colour; });
    });
  }
}

// Calls segment(x1, y1, x2, y2) for each segment of the polyline in order.
template <typename Segment>
void ForEachSegment(int count, const Point* points, Segment segment) {
  // A single point is a segment of its own.
  const Point* last = count == 1 ? points : points + count - 1;
  const Point* from = points;
  do {
    const Point* to = count == 1 ? from : from + 1;
    segment(from->X, from->Y, to->X, to->Y);
    from = to;
  } while (from != last);
}

}  // namespace

void Line(int x1, int y1, int x2, int y2) {
  auto& device = Device();
  if (device.State.WriteMode == 1) {
    // A single line never meets itself, so its pixels flip directly.
    ++device.Screen.Version;
    uint8_t* pixels = device.Screen.Pixels.data();
    const auto colour = static_cast<uint8_t>(device.State.Colour);
    ForEachLinePixel(x1, y1, x2, y2, device.State.LinePattern,
                     [pixels, colour](intptr_t index) { pixels[index] ^= colour; });
  } else {
    DrawFigure([&](auto segment) { segment(x1, y1, x2, y2); });
  }
}

void Rectangle(int x1, int y1, int x2, int y2) {
  DrawFigure([&](auto segment) {
    segment(x1, y1, x2, y1);
    segment(x2, y1, x2, y2);
    segment(x2, y2, x1, y2);
    segment(x1, y2, x1, y1);
  });
}

PolylineTable ThePolylines;

namespace {

// A point on the screen read as 32 bits is x + 65536 y (both fields below 32768), so the
// difference of two such words tells their dx and dy exactly.
uint32_t PointWord(const Point& point) {
  uint32_t word;
  std::memcpy(&word, &point, sizeof word);
  return word;
}

uint32_t OffScreen(uint32_t word) {
  return ((word & 0xFFFF) >= ScreenWidth) | ((word >> 16) >= ScreenHeight);
}

}  // namespace

const std::vector<int32_t>* PolylineTable::Offsets(int count, const Point* points, uint16_t pattern,
                                                   bool distinct) {
  if (count > MostPoints) return nullptr;
  Recent& recent =
      recent_[(reinterpret_cast<uintptr_t>(points) * 0x9E3779B97F4A7C15u) >> (64 - RecentBits)];
  Entry* entry = nullptr;
  uint32_t offScreen = 0;
  if (count >= QuadPoints) {
    // The first four points and the last four are all of them, and each four is read in one
    // piece and compared with the entry last found at this address without a branch a point.
    const uint32_t first = PointWord(points[0]);
    Quad head;
    Quad tail;
    std::memcpy(head.data(), points, sizeof head);
    std::memcpy(tail.data(), points + count - QuadPoints, sizeof tail);
    const Entry& guess = recent.Points == points ? *recent.Found : none_;
    uint32_t differ = 0;
    for (int j = 0; j < QuadPoints; ++j) {
      offScreen |= OffScreen(head[j]) | OffScreen(tail[j]);
      differ |= ((head[j] - first) ^ guess.Relative[j]) | ((tail[j] - first) ^ guess.Tail[j]);
    }
    if (differ == 0 && guess.Count == count && guess.Pattern == pattern) entry = recent.Found;
  } else {
    for (int k = 0; k < count; ++k) offScreen |= OffScreen(PointWord(points[k]));
  }
  if (offScreen) return nullptr;
  if (entry == nullptr) entry = &Find(count, points, pattern);
  recent = {points, entry};
  if (distinct && !entry->Distinct) {
    std::sort(entry->Offsets.begin(), entry->Offsets.end());
    entry->Offsets.erase(std::unique(entry->Offsets.begin(), entry->Offsets.end()),
                         entry->Offsets.end());
    entry->Distinct = true;
  }
  return &entry->Offsets;
}

PolylineTable::Entry& PolylineTable::Find(int count, const Point* points, uint16_t pattern) {
  Key relative{};
  for (int k = 0; k < count; ++k) relative[k] = PointWord(points[k]) - PointWord(points[0]);
  // Products apart rather than each through the one before: their latencies overlap.
  uint64_t hash = ((static_cast<uint64_t>(count) << 16) | pattern) * 0xD6E8FEB86659FD93u;
  for (int k = 0; k < MostPoints; k += 2) {
    const uint64_t two = relative[k] | (static_cast<uint64_t>(relative[k + 1]) << 32);
    hash += (two ^ (two >> 29)) * (0x9E3779B97F4A7C15u + 2 * static_cast<uint64_t>(k));
  }
  const auto place =
      static_cast<size_t>(((hash ^ (hash >> 31)) * 0x9E3779B97F4A7C15u) >> (64 - PairBits));
  auto& pair = entries_[place];
  int which = lately_[place];
  if (!pair[which].Holds(count, pattern, relative)) {
    which ^= 1;
    if (!pair[which].Holds(count, pattern, relative)) {
      // The one used less lately makes room.
      Entry& entry = pair[which];
      entry.Count = count;
      entry.Pattern = pattern;
      entry.Relative = relative;
      if (count >= QuadPoints) {
        std::copy_n(relative.begin() + count - QuadPoints, QuadPoints, entry.Tail.begin());
      }
      Make(entry, count, points, pattern);
    }
    lately_[place] = static_cast<uint8_t>(which);
  }
  return pair[which];
}

void PolylineTable::Make(Entry& entry, int count, const Point* points, uint16_t pattern) {
  const int firstIndex = points[0].Y * ScreenWidth + points[0].X;
  // Room for every pixel first, so that the walk only writes them.
  size_t most = 0;
  ForEachSegment(count, points, [&most](int x1, int y1, int x2, int y2) {
    most += static_cast<size_t>(std::max(std::abs(x2 - x1), std::abs(y2 - y1))) + 1;
  });
  std::vector<int32_t>& offsets = entry.Offsets;
  offsets.resize(most);
  int32_t* const begin = offsets.data();
  int32_t* end = begin;
  ForEachSegment(count, points, [&](int x1, int y1, int x2, int y2) {
    int32_t* const start = end;
    ForEachLinePixel(x1, y1, x2, y2, pattern, [&end, firstIndex](intptr_t index) {
      *end++ = static_cast<int32_t>(index - firstIndex);
    });
    // A segment starts where the one before it ended: that pixel once is enough.
    if (start != begin && end != start && *start == start[-1])
      end = std::copy(start + 1, end, start);
  });
  offsets.resize(static_cast<size_t>(end - begin));
  entry.Distinct = false;
}

void DrawPoly(int count, const Point* points) {
  if (count <= 0 || points == nullptr) return;
  auto& device = Device();
  const bool xorMode = device.State.WriteMode == 1;
  if (const auto* offsets =
          ThePolylines.Offsets(count, points, device.State.LinePattern, xorMode)) {
    ++device.Screen.Version;
    // Pointers held here, so the compiler knows the pixel stores leave them alone.
    uint8_t* base = device.Screen.Pixels.data() + points[0].Y * ScreenWidth + points[0].X;
    const auto colour = static_cast<uint8_t>(device.State.Colour);
    const int32_t* offset = offsets->data();
    const int32_t* end = offset + offsets->size();
    if (xorMode) {
      for (; offset != end; ++offset) base[*offset] ^= colour;
    } else {
      // Four pixels a round, the rest first: a quarter of the loop's own steps.
      for (; (end - offset) % 4 != 0; ++offset) base[*offset] = colour;
      for (; offset != end; offset += 4) {
        base[offset[0]] = colour;
        base[offset[1]] = colour;
        base[offset[2]] = colour;
        base[offset[3]] = colour;
      }
    }
    return;
  }
  DrawFigure([&](auto segment) { ForEachSegment(count, points, segment); });
}

}  // namespace korvanex
