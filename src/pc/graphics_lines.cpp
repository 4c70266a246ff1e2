// Lines, rectangles and polylines in the current colour, line style and write mode.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "pc/drawing_observer.h"
#include "pc/graphics.h"
#include "pc/graphics_device.h"
#include "pc/graphics_raster.h"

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
  if (DrawingObserver* observer = Observer()) [[unlikely]]
    observer->Line(x1, y1, x2, y2, device.State);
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
  if (DrawingObserver* observer = Observer()) [[unlikely]]
    observer->Rectangle(x1, y1, x2, y2, Device().State);
  DrawFigure([&](auto segment) {
    segment(x1, y1, x2, y1);
    segment(x2, y1, x2, y2);
    segment(x2, y2, x1, y2);
    segment(x1, y2, x1, y1);
  });
}

PolylineTable ThePolylines;

namespace {

// A point read as 32 bits with x + 32768 in the low half and y + 32768 in the high one: each half
// keeps the order of its coordinate, so the difference of two such words tells their dx and dy
// exactly while both are smaller than 32768.
constexpr uint32_t PointBias = 0x80008000u;
uint32_t PointWord(const Point& point) {
  uint32_t word;
  std::memcpy(&word, &point, sizeof word);
  return word ^ PointBias;
}

// Points this far beyond the screen are still drawn from the table: their differences stay far
// below 32768, so that the key tells the outline exactly.
constexpr int NearMargin = 1024;
bool Far(const Point& point) {
  return point.X < -NearMargin || point.X >= ScreenWidth + NearMargin || point.Y < -NearMargin ||
         point.Y >= ScreenHeight + NearMargin;
}

// Whether low .. low + length lies within 0 .. limit - 1, for a length below the limit.
bool Inside(int low, int length, int limit) {
  return static_cast<unsigned>(low) < static_cast<unsigned>(limit - length);
}

}  // namespace

bool PolylineTable::Entry::HoldsOutline(int count, const Point* points, uint16_t pattern) const {
  // The first four points and the last four are all of them: each four is read in one piece and
  // compared without a branch a point.
  Quad head;
  Quad tail;
  std::memcpy(head.data(), points, sizeof head);
  std::memcpy(tail.data(), points + count - QuadPoints, sizeof tail);
  const uint32_t first = head[0] ^ PointBias;
  const uint32_t* tailKey = Relative.data() + count - QuadPoints;
  uint32_t differ = 0;
  for (int j = 0; j < QuadPoints; ++j) {
    differ |= (((head[j] ^ PointBias) - first) ^ Relative[j]) |
              (((tail[j] ^ PointBias) - first) ^ tailKey[j]);
  }
  return differ == 0 && Count == count && Pattern == pattern;
}

PolylineTable::Found PolylineTable::Lookup(int count, const Point* points, uint16_t pattern,
                                           bool distinct) {
  if (count > MostPoints) return {};
  Recent& recent =
      recent_[(reinterpret_cast<uintptr_t>(points) * 0x9E3779B97F4A7C15u) >> (64 - RecentBits)];
  Entry* entry = recent.Found;
  if (count < QuadPoints || recent.Points != points ||
      !entry->HoldsOutline(count, points, pattern)) {
    for (int k = 0; k < count; ++k) {
      if (Far(points[k])) return {};
    }
    entry = &EntryFor(count, points, pattern);
    recent = {points, entry};
  }
  if (!entry->Made()) {
    // Drawn only a time or two, as an outline that boils is (drawn, and erased in the next frame),
    // a polyline is walked: making its pixels would cost more than copying them saves.
    if (++entry->Drawings < DrawingsBeforeMaking) return {};
    Make(*entry, count, points, pattern);
  }
  if (!entry->Fits) return {};
  // Where the first point is near the screen, the others lie at exactly the key's differences
  // from it (a difference off by 65536 would leave 16 bits), so the entry's box tells where the
  // polyline lies.
  const int left = points[0].X + entry->Left;
  const int top = points[0].Y + entry->Top;
  if (!Inside(left + NearMargin, entry->Width, ScreenWidth + 2 * NearMargin) ||
      !Inside(top + NearMargin, entry->Height, ScreenHeight + 2 * NearMargin)) {
    return {};
  }
  PolylinePixels& pixels = entry->Pixels;
  if (distinct && !entry->Distinct) {
    std::sort(pixels.Offsets.begin(), pixels.Offsets.end());
    pixels.Offsets.erase(std::unique(pixels.Offsets.begin(), pixels.Offsets.end()),
                         pixels.Offsets.end());
    entry->Distinct = true;
    entry->ForgetCutOrders();
  }
  const bool cutAtSides = !Inside(left, entry->Width, ScreenWidth);
  const bool cutAtTopOrBottom = !Inside(top, entry->Height, ScreenHeight);
  if (!cutAtSides && !cutAtTopOrBottom) {
    return {&pixels, pixels.Offsets.data(), pixels.Offsets.data() + pixels.Offsets.size()};
  }
  if (cutAtSides && cutAtTopOrBottom) {
    if (!entry->StepsMade) MakeSteps(*entry);
    return {&pixels, nullptr, nullptr, true, true};
  }
  // Cut at one edge only: the pixels on the screen are those of the box's rows (or columns) on
  // it, all of whose columns (or rows) lie on the screen.
  const auto onScreen = [&pixels](const std::vector<int32_t>& ordered,
                                  const std::vector<int32_t>& starts, int firstOnScreen,
                                  int lastOnScreen) -> Found {
    const int from = std::max(firstOnScreen, 0);
    const int to = std::min(lastOnScreen, static_cast<int>(starts.size()) - 2);
    if (from > to) return {&pixels, nullptr, nullptr, true};
    return {&pixels, ordered.data() + starts[from], ordered.data() + starts[to + 1], true};
  };
  if (cutAtSides) {
    if (!entry->ColumnsMade) MakeColumns(*entry);
    return onScreen(pixels.Cuts->ByColumn, pixels.Cuts->ColumnStarts, -left,
                    ScreenWidth - 1 - left);
  }
  if (!entry->RowsMade) MakeRows(*entry);
  return onScreen(pixels.Cuts->ByRow, pixels.Cuts->RowStarts, -top, ScreenHeight - 1 - top);
}

PolylineTable::Entry& PolylineTable::EntryFor(int count, const Point* points, uint16_t pattern) {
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
      entry.Drawings = 0;
    }
    lately_[place] = static_cast<uint8_t>(which);
  }
  return pair[which];
}

void PolylineTable::Make(Entry& entry, int count, const Point* points, uint16_t pattern) {
  entry.Distinct = false;
  entry.ForgetCutOrders();
  entry.Pixels.Offsets.clear();
  // Walked with the corner of its box at the screen's, where no segment is cut; a polyline too
  // large for that is walked each time it is drawn.
  int left = points[0].X;
  int right = left;
  int top = points[0].Y;
  int bottom = top;
  for (int k = 1; k < count; ++k) {
    left = std::min<int>(left, points[k].X);
    right = std::max<int>(right, points[k].X);
    top = std::min<int>(top, points[k].Y);
    bottom = std::max<int>(bottom, points[k].Y);
  }
  entry.Fits = right - left < ScreenWidth && bottom - top < ScreenHeight;
  if (!entry.Fits) return;
  entry.Left = left - points[0].X;
  entry.Top = top - points[0].Y;
  entry.Width = right - left;
  entry.Height = bottom - top;
  std::array<Point, MostPoints> placed;
  for (int k = 0; k < count; ++k) {
    placed[k] = {static_cast<int16_t>(points[k].X - left), static_cast<int16_t>(points[k].Y - top)};
  }
  entry.FirstIndex = placed[0].Y * ScreenWidth + placed[0].X;
  // Room for every pixel first, so that the walk only writes them.
  size_t most = 0;
  ForEachSegment(count, placed.data(), [&most](int x1, int y1, int x2, int y2) {
    most += static_cast<size_t>(std::max(std::abs(x2 - x1), std::abs(y2 - y1))) + 1;
  });
  std::vector<int32_t>& offsets = entry.Pixels.Offsets;
  offsets.resize(most);
  int32_t* const begin = offsets.data();
  int32_t* end = begin;
  const int firstIndex = entry.FirstIndex;
  const bool firstPixelShown = (pattern & 0x8000) != 0;
  ForEachSegment(count, placed.data(), [&](int x1, int y1, int x2, int y2) {
    // A segment starts where the one before it ended: that pixel once is enough. A segment's walk
    // begins at its first end, which the pattern's first bit shows; when that pixel is the last
    // one kept, the walk writes it again in its place instead of after it.
    const int32_t firstOffset = y1 * ScreenWidth + x1 - firstIndex;
    if (firstPixelShown && end != begin && end[-1] == firstOffset) --end;
    int32_t* const start = end;
    ForEachLinePixel(x1, y1, x2, y2, pattern, [&end, firstIndex](intptr_t index) {
      *end++ = static_cast<int32_t>(index - firstIndex);
    });
    // With the first end hidden, a later pixel may still repeat the last one kept.
    if (!firstPixelShown && start != begin && end != start && *start == start[-1])
      end = std::copy(start + 1, end, start);
  });
  offsets.resize(static_cast<size_t>(end - begin));
}

namespace {

// The offsets ordered by their key, from 0 to keys - 1 (a counting sort, keeping the walk's
// order within a key), with where each key's offsets begin, and their end.
template <typename KeyOf>
void OrderBy(const std::vector<int32_t>& offsets, int keys, KeyOf keyOf,
             std::vector<int32_t>& ordered, std::vector<int32_t>& starts) {
  starts.assign(static_cast<size_t>(keys) + 1, 0);
  for (const int32_t offset : offsets) ++starts[keyOf(offset) + 1];
  for (int key = 1; key < keys; ++key) starts[key] += starts[key - 1];
  // Each key's start moves on as its offsets are placed, to where the next key starts.
  ordered.resize(offsets.size());
  for (const int32_t offset : offsets) ordered[starts[keyOf(offset)]++] = offset;
  std::copy_backward(starts.begin(), starts.end() - 1, starts.end());
  starts[0] = 0;
}

}  // namespace

// The offsets were made with the box at the screen's corner, so the row and column of the index
// an offset gives there are its row and column in the box.
PolylineTable::CutOrders& PolylineTable::Cuts(Entry& entry) {
  if (!entry.Pixels.Cuts) entry.Pixels.Cuts = std::make_unique<CutOrders>();
  return *entry.Pixels.Cuts;
}

void PolylineTable::MakeRows(Entry& entry) {
  const int first = entry.FirstIndex;
  CutOrders& cuts = Cuts(entry);
  OrderBy(
      entry.Pixels.Offsets, entry.Height + 1,
      [first](int32_t offset) { return (first + offset) / ScreenWidth; }, cuts.ByRow,
      cuts.RowStarts);
  entry.RowsMade = true;
}

void PolylineTable::MakeColumns(Entry& entry) {
  const int first = entry.FirstIndex;
  CutOrders& cuts = Cuts(entry);
  OrderBy(
      entry.Pixels.Offsets, entry.Width + 1,
      [first](int32_t offset) { return (first + offset) % ScreenWidth; }, cuts.ByColumn,
      cuts.ColumnStarts);
  entry.ColumnsMade = true;
}

void PolylineTable::MakeSteps(Entry& entry) {
  const int firstX = entry.FirstIndex % ScreenWidth;
  const int firstY = entry.FirstIndex / ScreenWidth;
  std::vector<Step>& steps = Cuts(entry).Steps;
  steps.clear();
  for (const int32_t offset : entry.Pixels.Offsets) {
    const int index = entry.FirstIndex + offset;
    steps.push_back({static_cast<int16_t>(index % ScreenWidth - firstX),
                     static_cast<int16_t>(index / ScreenWidth - firstY)});
  }
  entry.StepsMade = true;
}

namespace {

// The pixels of a polyline that a side and the top or bottom cut, each kept to the screen.
void DrawKeptToScreen(const PolylineTable::PolylinePixels& found, Point first, uint8_t colour,
                      bool xorMode) {
  uint8_t* pixels = Device().Screen.Pixels.data();
  for (const PolylineTable::Step& step : found.Cuts->Steps) {
    const int x = first.X + step.X;
    const int y = first.Y + step.Y;
    if (static_cast<unsigned>(x) < ScreenWidth && static_cast<unsigned>(y) < ScreenHeight) {
      uint8_t& pixel = pixels[y * ScreenWidth + x];
      pixel = xorMode ? pixel ^ colour : colour;
    }
  }
}

}  // namespace

void DrawPoly(int count, const Point* points) {
  if (count <= 0 || points == nullptr) return;
  auto& device = Device();
  if (DrawingObserver* observer = Observer()) [[unlikely]]
    observer->Poly(count, points, device.State);
  const bool xorMode = device.State.WriteMode == 1;
  const PolylineTable::Found found =
      ThePolylines.Lookup(count, points, device.State.LinePattern, xorMode);
  if (found.Pixels == nullptr) {
    DrawFigure([&](auto segment) { ForEachSegment(count, points, segment); });
    return;
  }
  ++device.Screen.Version;
  const auto colour = static_cast<uint8_t>(device.State.Colour);
  if (found.CutAtCorner) {
    DrawKeptToScreen(*found.Pixels, points[0], colour, xorMode);
    return;
  }
  uint8_t* pixels = device.Screen.Pixels.data();
  const int firstIndex = points[0].Y * ScreenWidth + points[0].X;
  if (found.Cut) {
    // The first point may lie beyond the screen, the pixels drawn do not: their indexes do.
    DrawOffsets(
        found.Begin, found.End, colour, xorMode,
        [pixels, firstIndex](int32_t offset) -> uint8_t& { return pixels[firstIndex + offset]; });
    return;
  }
  // A pointer held here, so the compiler knows the pixel stores leave it alone.
  uint8_t* base = pixels + firstIndex;
  DrawOffsets(found.Begin, found.End, colour, xorMode,
              [base](int32_t offset) -> uint8_t& { return base[offset]; });
}

}  // namespace korvanex
