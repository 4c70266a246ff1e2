// The graphics device: start-up, line styles, XOR, circles, arcs, bars, clipping, saved images.
#include "pc/graphics.h"
#include "pc/graphics_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "screen_test_support.h"

namespace korvanex {
namespace {

// A machine whose display cannot do graphics.
class HostWithoutDisplay : public Host {
 public:
  int64_t NowMicros() override { return 0; }
  int64_t StartTimeOfDayMicros() override { return 0; }
  CalendarDate Today() override { return {}; }
  void WaitUntil(int64_t, bool) override {}
  void IdlePoll() override {}
  void SpeakerTone(int) override {}
  void SpeakerClicks(int) override {}
  bool GraphicsAvailable() override { return false; }
  uint32_t ClockSeed() override { return 1; }
  void ExitMessage(std::string_view) override {}
};

using testing::LitPixels;
using testing::Pixels;

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGraphics();
    InitGraph(9, 2, "");
  }
  void TearDown() override { ResetGraphics(); }

  // A screen full of varied colours, so XOR results are visible everywhere.
  static void FillWithNoise() {
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) PlotPixel(x, y, (x * 7 + y * 13 + (x * y) % 5) & 15);
    }
  }
};

TEST_F(GraphicsTest, InitGraphStartsClearedWithDefaults) {
  PlotPixel(5, 5, 9);
  SetColor(3);
  InitGraph(9, 2, "");
  EXPECT_EQ(GraphResult(), GraphicsOk);
  EXPECT_TRUE(GraphicsActive());
  EXPECT_EQ(GetColor(), 15);
  EXPECT_TRUE(LitPixels().empty());
  CloseGraph();
  EXPECT_FALSE(GraphicsActive());

  SetWriteMode(1);
  PlotPixel(7, 7, 7);
  ResetGraphics();
  EXPECT_FALSE(GraphicsActive());
  EXPECT_TRUE(LitPixels().empty());
  Line(0, 0, 3, 0);
  Line(0, 0, 3, 0);  // copy mode again: the line stays
  EXPECT_EQ(Screen().At(3, 0), 15);
}

TEST_F(GraphicsTest, InitGraphFailsWithoutDisplayOrForOtherModes) {
  ResetGraphics();
  HostWithoutDisplay host;
  AttachHost(host);
  InitGraph(9, 2, "");
  EXPECT_EQ(GraphResult(), GraphicsNotDetected);
  EXPECT_FALSE(GraphicsActive());
  DetachHost();

  InitGraph(9, 1, "");
  EXPECT_EQ(GraphResult(), GraphicsInvalidMode);
  EXPECT_FALSE(GraphicsActive());
  InitGraph(9, 2, "");
  EXPECT_EQ(GraphResult(), GraphicsOk);
}

TEST_F(GraphicsTest, VersionGrowsWithDrawing) {
  uint64_t last = Screen().Version;
  auto grew = [&] {
    const bool result = Screen().Version > last;
    last = Screen().Version;
    return result;
  };
  Line(0, 0, 10, 10);
  EXPECT_TRUE(grew());
  Bar(0, 0, 3, 3);
  EXPECT_TRUE(grew());
  Circle(50, 50, 5);
  EXPECT_TRUE(grew());
  PlotPixel(1, 1, 1);
  EXPECT_TRUE(grew());
  OutTextXY(100, 100, "A");
  EXPECT_TRUE(grew());
  ClearDevice();
  EXPECT_TRUE(grew());
  SetColor(4);
  EXPECT_FALSE(grew());
}

TEST_F(GraphicsTest, LineIsBresenhamWithBothEnds) {
  Line(0, 0, 5, 2);
  EXPECT_EQ(LitPixels(), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
  ClearDevice();
  Line(20, 0, 22, 1);  // a tie: halves go away from the start
  EXPECT_EQ(LitPixels(), (Pixels{{20, 0}, {21, 1}, {22, 1}}));
  ClearDevice();
  Line(10, 10, 10, 10);
  EXPECT_EQ(LitPixels(), (Pixels{{10, 10}}));
  ClearDevice();
  Line(20, 30, 17, 20);  // steep, drawn upwards and to the left
  const Pixels lit = LitPixels();
  EXPECT_EQ(lit.size(), 11u);
  EXPECT_TRUE(lit.count({20, 30}) && lit.count({17, 20}));
}

TEST_F(GraphicsTest, LineStylesFollowTheirPatternsFromEachLineStart) {
  struct Case {
    int style;
    uint16_t pattern;
    uint16_t shown;
  };
  const Case cases[] = {{0, 0x0000, 0xFFFF},
                        {3, 0xFFFF, DashedLinePattern},
                        {4, 0x8001, 0x8001},
                        {4, 0x0100, 0x0100},
                        {4, 0xF0F0, 0xF0F0}};
  for (const Case& c : cases) {
    ClearDevice();
    SetLineStyle(c.style, c.pattern, 1);
    SetColor(10);
    Line(100, 50, 131, 50);  // 32 pixels: the pattern twice
    Line(300, 60, 300, 91);  // vertical: the pattern runs along the line
    for (int t = 0; t < 32; ++t) {
      const bool on = (c.shown >> (15 - t % 16)) & 1;
      EXPECT_EQ(Screen().At(100 + t, 50), on ? 10 : 0) << "style " << c.style << " step " << t;
      EXPECT_EQ(Screen().At(300, 60 + t), on ? 10 : 0) << "style " << c.style << " step " << t;
    }
  }
}

TEST_F(GraphicsTest, PolylinePatternRestartsAtEachSegment) {
  SetLineStyle(4, 0xC000, 1);  // the first two pixels of every segment
  const Point points[] = {{10, 10}, {30, 10}, {30, 40}};
  DrawPoly(3, points);
  EXPECT_EQ(
      LitPixels(),
      (Pixels{{10, 10}, {11, 10}, {26, 10}, {27, 10}, {30, 10}, {30, 11}, {30, 26}, {30, 27}}));
}

TEST_F(GraphicsTest, XorFiguresDrawnTwiceRestoreTheScreen) {
  FillWithNoise();
  const Framebuffer before = Screen();
  SetWriteMode(1);
  const Point star[] = {{100, 100}, {160, 180}, {60, 130}, {140, 130}, {40, 180}, {100, 100}};
  const Point retrace[] = {{300, 300}, {350, 300}, {300, 300}, {300, 300}};
  for (int style : {0, 3}) {
    SetLineStyle(style, 0, 1);
    for (int pass = 0; pass < 2; ++pass) {
      SetColor(13);
      Line(-50, 20, 700, 300);
      DrawPoly(6, star);
      DrawPoly(4, retrace);
      Rectangle(200, 200, 260, 260);
      Rectangle(400, 50, 400, 90);  // a rectangle folded into one line
    }
    EXPECT_EQ(Screen().Pixels, before.Pixels) << "style " << style;
  }
}

TEST_F(GraphicsTest, XorFigureFlipsEachOfItsPixelsOnce) {
  // On black, an XOR figure must look exactly like the copied one: corners and crossings included.
  const Point star[] = {{100, 100}, {160, 180}, {60, 130}, {140, 130}, {40, 180}, {100, 100}};
  SetColor(12);
  DrawPoly(6, star);
  Rectangle(300, 300, 340, 330);
  const Pixels copied = LitPixels();
  ClearDevice();
  SetWriteMode(1);
  DrawPoly(6, star);
  Rectangle(340, 330, 300, 300);
  EXPECT_EQ(LitPixels(), copied);
  EXPECT_EQ(Screen().At(100, 100), 12);
  EXPECT_EQ(Screen().At(300, 300), 12);
}

TEST_F(GraphicsTest, XorDoesNotAffectPixelsBarsCirclesAndImages) {
  FillWithNoise();
  SetWriteMode(1);
  SetFillStyle(1, 6);
  Bar(10, 10, 20, 20);
  EXPECT_EQ(Screen().At(15, 15), 6);
  SetColor(9);
  Circle(100, 100, 10);
  EXPECT_EQ(Screen().At(110, 100), 9);
  Arc(200, 200, 0, 90, 10);
  EXPECT_EQ(Screen().At(210, 200), 9);
  PlotPixel(300, 300, 5);
  EXPECT_EQ(Screen().At(300, 300), 5);
}

TEST_F(GraphicsTest, RectangleOutlineFromAnyCorners) {
  SetColor(7);
  Rectangle(50, 40, 10, 20);
  const Pixels lit = LitPixels();
  EXPECT_EQ(lit.size(), 2u * 41 + 2u * 19);
  for (const auto& [x, y] : lit) EXPECT_TRUE(x == 10 || x == 50 || y == 20 || y == 40);
}

TEST_F(GraphicsTest, BarFillsInclusiveAreaInFillColour) {
  SetFillStyle(1, 4);
  Bar(30, 25, 20, 21);
  const Pixels lit = LitPixels();
  EXPECT_EQ(lit.size(), 11u * 5u);
  EXPECT_TRUE(lit.count({20, 21}) && lit.count({30, 25}));
  EXPECT_EQ(Screen().At(25, 23), 4);
  SetFillStyle(1, 0);
  Bar(0, 0, 639, 479);
  EXPECT_TRUE(LitPixels().empty());
}

TEST_F(GraphicsTest, PlotPixelUsesLowBitsAndDropsOffScreenPixels) {
  SetColor(3);
  SetWriteMode(1);
  PlotPixel(0, 0, 0x1F);
  EXPECT_EQ(Screen().At(0, 0), 15);
  PlotPixel(639, 479, 2);
  EXPECT_EQ(Screen().At(639, 479), 2);
  for (auto [x, y] : std::vector<std::pair<int, int>>{
           {-1, 0}, {640, 0}, {0, -1}, {0, 480}, {INT_MIN, INT_MIN}, {INT_MAX, 5}}) {
    PlotPixel(x, y, 9);
  }
  EXPECT_EQ(LitPixels().size(), 2u);
}

TEST_F(GraphicsTest, ClippedLinesShowTheVisiblePartOfTheWholeLine) {
  // A line placed so that it runs off the screen must show exactly the shifted pixels of the same
  // line drawn fully inside.
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case cases[] = {{10, 10, 400, 157},   {10, 300, 213, 20},  {600, 50, 30, 61},
                        {100, 100, 137, 450}, {300, 10, 299, 470}, {5, 5, 5, 300}};
  const std::pair<int, int> shifts[] = {{-200, 0}, {0, -150}, {350, 100}, {-300, -300}, {400, 0}};
  for (const Case& c : cases) {
    ClearDevice();
    SetColor(15);
    SetLineStyle(4, 0xE4C1, 1);
    Line(c.x1, c.y1, c.x2, c.y2);
    const Pixels whole = LitPixels();
    for (const auto& [sx, sy] : shifts) {
      ClearDevice();
      Line(c.x1 + sx, c.y1 + sy, c.x2 + sx, c.y2 + sy);
      Pixels expected;
      for (const auto& [x, y] : whole) {
        if (x + sx >= 0 && x + sx < ScreenWidth && y + sy >= 0 && y + sy < ScreenHeight) {
          expected.insert({x + sx, y + sy});
        }
      }
      EXPECT_EQ(LitPixels(), expected) << c.x1 << "," << c.y1 << " shifted " << sx << "," << sy;
    }
  }
}

// The pixels a line must give, worked out step by step from its definition: the pixel at step t
// lies t along the longer axis and Round(t * shorter / longer) along the other, halves away from
// the start; it is shown where bit 15 - t mod 16 of the pattern is set and it lies on the screen.
template <typename Put>
void EachReferencePixel(int x1, int y1, int x2, int y2, uint16_t pattern, Put&& put) {
  const int64_t dx = int64_t{x2} - x1;
  const int64_t dy = int64_t{y2} - y1;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t major = std::max(std::llabs(dx), std::llabs(dy));
  const int64_t minor = std::min(std::llabs(dx), std::llabs(dy));
  for (int64_t t = 0; t <= major; ++t) {
    const int64_t across = major == 0 ? 0 : (2 * t * minor + major) / (2 * major);
    const int64_t along = t;
    const int64_t x = x1 + (xMajor ? along : across) * (dx < 0 ? -1 : 1);
    const int64_t y = y1 + (xMajor ? across : along) * (dy < 0 ? -1 : 1);
    if (!((pattern >> (15 - t % 16)) & 1)) continue;
    if (x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight) {
      put(static_cast<int>(y * ScreenWidth + x));
    }
  }
}

// Coordinates from a fixed sequence, mostly near the screen, some well beyond it.
class Coordinates {
 public:
  int Next(int low, int high) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return low + static_cast<int>((state_ >> 33) % static_cast<uint64_t>(high - low + 1));
  }

 private:
  uint64_t state_ = 12345;
};

TEST_F(GraphicsTest, ManyLinesAndPolylinesMatchTheirDefinition) {
  FillWithNoise();
  std::vector<uint8_t> expected(Screen().Pixels.begin(), Screen().Pixels.end());
  Coordinates random;
  const uint16_t patterns[] = {0xFFFF, DashedLinePattern, 0xE4C1, 0x8000, 0x0001};
  auto x = [&] {
    return random.Next(0, 9) == 0 ? random.Next(-3000, 3600) : random.Next(-40, 680);
  };
  auto y = [&] {
    return random.Next(0, 9) == 0 ? random.Next(-3000, 3400) : random.Next(-40, 520);
  };
  for (int i = 0; i < 4000; ++i) {
    const uint16_t pattern = patterns[i % 5];
    const int colour = i % 16;
    const bool xor_ = i % 7 == 3;
    SetLineStyle(4, pattern, 1);
    SetColor(colour);
    SetWriteMode(xor_ ? 1 : 0);
    auto put = [&](int index) {
      expected[index] = static_cast<uint8_t>(xor_ ? expected[index] ^ colour : colour);
    };
    if (i % 3 == 0 && !xor_) {
      // A polyline: its segments one after the other, each with the pattern from its start.
      std::vector<Point> points;
      const int count = random.Next(1, 8);
      for (int k = 0; k < count; ++k) {
        points.push_back({static_cast<int16_t>(random.Next(-40, 680)),
                          static_cast<int16_t>(random.Next(-40, 520))});
      }
      DrawPoly(count, points.data());
      if (count == 1)
        EachReferencePixel(points[0].X, points[0].Y, points[0].X, points[0].Y, pattern, put);
      for (int k = 1; k < count; ++k) {
        EachReferencePixel(points[k - 1].X, points[k - 1].Y, points[k].X, points[k].Y, pattern,
                           put);
      }
    } else {
      const int x1 = x(), y1 = y(), x2 = x(), y2 = y();
      Line(x1, y1, x2, y2);
      EachReferencePixel(x1, y1, x2, y2, pattern, put);
    }
    if (i % 500 == 499) {
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), Screen().Pixels.begin()))
          << "after figure " << i;
    }
  }
}

// The pixels of the polyline's segments on the screen, from their definition, each once.
std::set<int> ReferenceFigure(const std::vector<Point>& points, uint16_t pattern) {
  std::set<int> figure;
  const size_t last = points.size() == 1 ? 1 : points.size() - 1;
  for (size_t k = 0; k < last; ++k) {
    const Point& to = points.size() == 1 ? points[0] : points[k + 1];
    EachReferencePixel(points[k].X, points[k].Y, to.X, to.Y, pattern,
                       [&](int index) { figure.insert(index); });
  }
  return figure;
}

// Outlines drawn again and again, anywhere on the screen and partly beyond it, in both modes and
// with patterns, as objects are drawn: a polyline whose pixels were made for another place, or
// whose place in the table another outline took in between, must still match its definition.
TEST_F(GraphicsTest, RepeatedOutlinesMatchTheirDefinition) {
  FillWithNoise();
  std::vector<uint8_t> expected(Screen().Pixels.begin(), Screen().Pixels.end());
  Coordinates random;
  // A few outlines used all the time and many used once, so that table places are taken over.
  std::vector<std::vector<Point>> outlines;
  for (int n = 0; n < 1200; ++n) {
    std::vector<Point> outline;
    const int count = random.Next(1, 9);
    const int reach = n % 3 == 0 ? 200 : 30;
    for (int k = 0; k < count; ++k) {
      outline.push_back({static_cast<int16_t>(random.Next(-reach, reach)),
                         static_cast<int16_t>(random.Next(-reach, reach))});
    }
    outlines.push_back(outline);
  }
  const uint16_t patterns[] = {0xFFFF, 0xFFFF, DashedLinePattern, 0x0101};
  for (int i = 0; i < 6000; ++i) {
    const auto& outline = outlines[i % 2 ? i % 6 : random.Next(0, 1199)];
    const uint16_t pattern = patterns[random.Next(0, 3)];
    const int colour = random.Next(0, 15);
    const bool xor_ = random.Next(0, 3) == 0;
    const int x = random.Next(-20, 660);
    const int y = random.Next(-20, 500);
    std::vector<Point> points;
    for (const Point& p : outline) {
      points.push_back({static_cast<int16_t>(p.X + x), static_cast<int16_t>(p.Y + y)});
    }
    SetLineStyle(4, pattern, 1);
    SetColor(colour);
    SetWriteMode(xor_ ? 1 : 0);
    DrawPoly(static_cast<int>(points.size()), points.data());
    for (const int index : ReferenceFigure(points, pattern)) {
      expected[index] = static_cast<uint8_t>(xor_ ? expected[index] ^ colour : colour);
    }
    if (i % 200 == 199) {
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), Screen().Pixels.begin()))
          << "after outline " << i;
    }
  }
  SetWriteMode(0);
}

// Outlines beyond the left or top edge, where a coordinate below 0 would borrow from the other
// one in a plain reading of the point as 32 bits: each pair below would then look like the same
// outline moved, and the second one drawn with the first one's pixels. Also outlines far beyond
// the edges and as large as the screen, which are walked rather than kept.
TEST_F(GraphicsTest, OutlinesAcrossTheEdgesKeepTheirOwnPixels) {
  using Outline = std::vector<Point>;
  const std::vector<std::pair<Outline, Outline>> pairs = {
      {{{-1, 5}, {0, 5}, {3, 9}}, {{5, 6}, {6, 5}, {9, 9}}},
      {{{-1, 5}, {0, 5}, {3, 9}, {-1, 12}}, {{5, 6}, {6, 5}, {9, 9}, {5, 12}}},
      {{{30, -1}, {30, 0}, {34, 3}, {28, 8}, {30, -1}},
       {{30, 7}, {31, 7}, {34, 10}, {28, 15}, {30, 7}}},
      {{{-3, -2}, {4, -9}, {12, 6}, {-5, 10}, {-3, -2}},
       {{20, 20}, {27, 13}, {35, 28}, {18, 32}, {20, 20}}},
      {{{-1030, 5}, {-1020, 9}, {-1025, 14}, {-1030, 5}}, {{10, 5}, {20, 9}, {15, 14}, {10, 5}}},
      {{{-32768, 100}, {32767, 100}, {0, 400}, {-32768, 100}},
       {{0, 100}, {639, 100}, {320, 400}, {0, 100}}},
      {{{0, 0}, {639, 479}, {0, 479}, {639, 0}}, {{-1, 0}, {639, 480}, {0, 479}, {640, 0}}},
  };
  const uint16_t patterns[] = {0xFFFF, 0xE4C1};
  for (const uint16_t pattern : patterns) {
    for (const bool xor_ : {false, true}) {
      for (const auto& [one, other] : pairs) {
        FillWithNoise();
        std::vector<uint8_t> expected(Screen().Pixels.begin(), Screen().Pixels.end());
        SetLineStyle(4, pattern, 1);
        SetWriteMode(xor_ ? 1 : 0);
        // Drawn from one array, as objects are, so that the second outline meets the first
        // one's place in the table both by its key and by its address, once the first one's
        // pixels are made.
        std::array<Point, 8> points{};
        int colour = 9;
        std::vector<const Outline*> drawings(PolylineTable::DrawingsBeforeMaking, &one);
        drawings.insert(drawings.end(), {&other, &one});
        for (const Outline* outline : drawings) {
          std::copy(outline->begin(), outline->end(), points.begin());
          SetColor(colour);
          DrawPoly(static_cast<int>(outline->size()), points.data());
          for (const int index : ReferenceFigure(*outline, pattern)) {
            expected[index] = static_cast<uint8_t>(xor_ ? expected[index] ^ colour : colour);
          }
          colour = (colour + 5) & 15;
          ASSERT_TRUE(std::equal(expected.begin(), expected.end(), Screen().Pixels.begin()))
              << "outline from " << (*outline)[0].X << "," << (*outline)[0].Y << " pattern "
              << pattern << " xor " << xor_;
        }
      }
    }
  }
  SetWriteMode(0);
}

// An outline moved across each edge and corner a pixel at a time, from wholly on the screen to
// wholly beyond it: where one edge cuts it, the pixels drawn are the rows or columns of its box
// that lie on the screen, so every first and last such row and column is met on the way.
TEST_F(GraphicsTest, OutlinesSlidAcrossEachEdgeKeepToTheScreen) {
  const std::vector<Point> shape = {{0, 0}, {9, -4}, {17, 3}, {14, 12}, {3, 15}, {-4, 7}, {0, 0}};
  struct Slide {
    int FromX, FromY, StepX, StepY;
  };
  const Slide slides[] = {
      {2, 200, -1, 0},   // out through the left edge
      {620, 200, 1, 0},  // the right
      {300, 6, 0, -1},   // the top
      {300, 460, 0, 1},  // the bottom
      {8, 8, -1, -1},    // the top-left corner
      {625, 466, 1, 1},  // the bottom-right corner
      {-30, 470, 1, 0},  // along the bottom, in through the left edge and out through the right
  };
  for (const bool xor_ : {false, true}) {
    for (const Slide& slide : slides) {
      FillWithNoise();
      std::vector<uint8_t> expected(Screen().Pixels.begin(), Screen().Pixels.end());
      SetLineStyle(0, 0, 1);
      SetWriteMode(xor_ ? 1 : 0);
      std::array<Point, 7> points{};
      const int steps = slide.StepX != 0 && slide.StepY == 0 && slide.FromX < 0 ? 700 : 30;
      for (int i = 0; i < steps; ++i) {
        const int x = slide.FromX + i * slide.StepX;
        const int y = slide.FromY + i * slide.StepY;
        std::vector<Point> placed;
        for (size_t k = 0; k < shape.size(); ++k) {
          points[k] = {static_cast<int16_t>(shape[k].X + x), static_cast<int16_t>(shape[k].Y + y)};
          placed.push_back(points[k]);
        }
        const int colour = 1 + i % 15;
        SetColor(colour);
        DrawPoly(static_cast<int>(points.size()), points.data());
        for (const int index : ReferenceFigure(placed, 0xFFFF)) {
          expected[index] = static_cast<uint8_t>(xor_ ? expected[index] ^ colour : colour);
        }
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), Screen().Pixels.begin()))
            << "at " << x << "," << y << " xor " << xor_;
      }
    }
  }
  SetWriteMode(0);
}

// Every short line, in every direction, from starts at the middle and at the four edges: the lines
// drawn from the table of short lines must match their definition pixel for pixel, in copy mode
// with a pattern and in XOR mode.
TEST_F(GraphicsTest, EveryShortLineMatchesItsDefinition) {
  constexpr int reach = 70;  // a little beyond the table's reach, to cover the walk next to it
  struct Start {
    int x, y;
  };
  const Start starts[] = {{320, 240}, {0, 240}, {639, 240}, {320, 0}, {320, 479}, {0, 0}};
  const uint16_t patterns[] = {0xFFFF, 0xE4C1};
  for (const Start& start : starts) {
    for (const uint16_t pattern : patterns) {
      for (const bool xor_ : {false, true}) {
        FillWithNoise();
        std::vector<uint8_t> expected(Screen().Pixels.begin(), Screen().Pixels.end());
        SetLineStyle(4, pattern, 1);
        SetWriteMode(xor_ ? 1 : 0);
        for (int dy = -reach; dy <= reach; ++dy) {
          for (int dx = -reach; dx <= reach; ++dx) {
            const int colour = (dx * 3 + dy * 5) & 15;
            SetColor(colour);
            Line(start.x, start.y, start.x + dx, start.y + dy);
            EachReferencePixel(
                start.x, start.y, start.x + dx, start.y + dy, pattern, [&](int index) {
                  expected[index] = static_cast<uint8_t>(xor_ ? expected[index] ^ colour : colour);
                });
          }
        }
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), Screen().Pixels.begin()))
            << "from " << start.x << "," << start.y << " pattern " << pattern << " xor " << xor_;
      }
    }
  }
  SetWriteMode(0);
}

// The visible pixels of any line, however long, from its definition: for each column (or row) of
// the screen along the longer axis, the step t that reaches it and Round(t * shorter / longer)
// along the other axis, worked out in 128-bit arithmetic.
Pixels ReferencePixelsOfLongLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint16_t pattern) {
  __extension__ typedef __int128 Wide;
  const int64_t dx = x2 - x1;
  const int64_t dy = y2 - y1;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const int64_t major = std::max(std::llabs(dx), std::llabs(dy));
  const int64_t minor = std::min(std::llabs(dx), std::llabs(dy));
  const int64_t majorStart = xMajor ? x1 : y1;
  const int majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
  Pixels pixels;
  for (int along = 0; along < (xMajor ? ScreenWidth : ScreenHeight); ++along) {
    const int64_t t = (along - majorStart) * majorSign;
    if (t < 0 || t > major) continue;
    if (!((pattern >> (15 - t % 16)) & 1)) continue;
    const Wide across = major == 0 ? 0 : (Wide{2} * t * minor + major) / (Wide{2} * major);
    const Wide other = Wide{xMajor ? y1 : x1} + across * minorSign;
    if (other < 0 || other >= (xMajor ? ScreenHeight : ScreenWidth)) continue;
    const int o = static_cast<int>(other);
    pixels.insert(xMajor ? std::pair{along, o} : std::pair{o, along});
  }
  return pixels;
}

// Cut lines are worked out in 64-bit arithmetic while their lengths stay below 2^30 and in 128-bit
// arithmetic beyond; both sides of that limit must give the definition's pixels.
TEST_F(GraphicsTest, LongLinesOnBothSidesOfTheNarrowLimitMatchTheirDefinition) {
  constexpr int64_t limit = int64_t{1} << 30;
  const int64_t lengths[] = {limit - 2, limit - 1, limit, limit + 1, 3 * limit, 4 * limit - 7};
  // Slopes as shorter:longer in parts of 16, with a start placed so the line crosses the screen.
  const int slopes[] = {0, 1, 5, 8, 15, 16};
  SetLineStyle(4, 0xE4C1, 1);
  for (const int64_t length : lengths) {
    for (const int slope : slopes) {
      for (const bool xMajor : {true, false}) {
        for (const int sign : {1, -1}) {
          const int64_t shorter = length / 16 * slope;
          // Start so that the middle of the line lies near the middle of the screen.
          const int64_t mx = 300 + slope, my = 200 + slope;
          int64_t ddx = (xMajor ? length : shorter) * sign;
          int64_t ddy = (xMajor ? shorter : length) * (slope % 2 ? -sign : sign);
          int64_t x1 = mx - ddx / 2, y1 = my - ddy / 2;
          int64_t x2 = x1 + ddx, y2 = y1 + ddy;
          if (x1 < INT_MIN || x1 > INT_MAX || x2 < INT_MIN || x2 > INT_MAX || y1 < INT_MIN ||
              y1 > INT_MAX || y2 < INT_MIN || y2 > INT_MAX) {
            continue;
          }
          ClearDevice();
          SetColor(9);
          Line(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
               static_cast<int>(y2));
          const Pixels expected = ReferencePixelsOfLongLine(x1, y1, x2, y2, 0xE4C1);
          EXPECT_FALSE(expected.empty());
          EXPECT_EQ(LitPixels(), expected) << x1 << "," << y1 << " to " << x2 << "," << y2;
        }
      }
    }
  }
}

TEST_F(GraphicsTest, LinesFarBeyondTheScreen) {
  Line(-32768, -32768, 32767, 32767);
  Pixels diagonal;
  for (int i = 0; i < ScreenHeight; ++i) diagonal.insert({i, i});
  EXPECT_EQ(LitPixels(), diagonal);

  ClearDevice();
  Line(INT_MIN, 240, INT_MAX, 240);
  EXPECT_EQ(LitPixels().size(), static_cast<size_t>(ScreenWidth));

  // A long shallow line: each column shows Round(t * 2 / 3) rows below the start, halves downwards.
  ClearDevice();
  Line(-30000, -20000, 30000, 20000);
  Pixels expected;
  for (int x = 0; x < ScreenWidth; ++x) {
    const int64_t t = x + 30000;
    const int64_t y = -20000 + (2 * t * 40000 + 60000) / 120000;
    if (y >= 0 && y < ScreenHeight) expected.insert({x, static_cast<int>(y)});
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(LitPixels(), expected);

  ClearDevice();
  Line(INT_MIN, INT_MIN, INT_MAX, INT_MIN + 5);
  Line(-5000, 100000, 5000, -100000);
  Line(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  Rectangle(-5000, -5000, 5000, 5000);
  EXPECT_TRUE(LitPixels().count({0, 0}));
}

TEST_F(GraphicsTest, BarsAndRectanglesFarBeyondTheScreen) {
  SetFillStyle(1, 2);
  Bar(-5000, -5000, 5000, 5000);
  EXPECT_EQ(LitPixels().size(), static_cast<size_t>(ScreenWidth * ScreenHeight));
  ClearDevice();
  Bar(INT_MIN, INT_MIN, INT_MAX, -1);
  Bar(640, 0, INT_MAX, 479);
  EXPECT_TRUE(LitPixels().empty());
  Rectangle(-5000, -5000, 5000, 5000);
  EXPECT_TRUE(LitPixels().empty());
}

TEST_F(GraphicsTest, CircleIsSymmetricAndHitsItsRadius) {
  for (int r : {0, 1, 2, 4, 6, 13, 25, 100}) {
    ClearDevice();
    SetColor(11);
    Circle(320, 240, r);
    const Pixels lit = LitPixels();
    for (auto [dx, dy] : std::vector<std::pair<int, int>>{{r, 0}, {-r, 0}, {0, r}, {0, -r}}) {
      EXPECT_TRUE(lit.count({320 + dx, 240 + dy})) << "radius " << r;
    }
    for (const auto& [x, y] : lit) {
      const int dx = x - 320;
      const int dy = y - 240;
      for (auto [mx, my] :
           std::vector<std::pair<int, int>>{{-dx, dy}, {dx, -dy}, {dy, dx}, {-dy, -dx}}) {
        EXPECT_TRUE(lit.count({320 + mx, 240 + my})) << "radius " << r;
      }
      EXPECT_LT(std::abs(std::hypot(dx, dy) - r), 0.75) << "radius " << r;
    }
  }
}

TEST_F(GraphicsTest, CircleRadiusTwoAndEdgeCases) {
  Circle(10, 10, 2);
  EXPECT_EQ(LitPixels(), (Pixels{{12, 10},
                                 {8, 10},
                                 {10, 12},
                                 {10, 8},
                                 {12, 11},
                                 {12, 9},
                                 {8, 11},
                                 {8, 9},
                                 {11, 12},
                                 {9, 12},
                                 {11, 8},
                                 {9, 8}}));
  ClearDevice();
  Circle(10, 10, -3);
  EXPECT_TRUE(LitPixels().empty());
  Circle(320, 240, 32767);
  Circle(320, 240, INT_MAX);
  Circle(INT_MIN, INT_MIN, INT_MAX);
  EXPECT_TRUE(LitPixels().empty());
}

TEST_F(GraphicsTest, ClippedCirclesShowTheVisiblePartOfTheWholeCircle) {
  Circle(320, 240, 230);
  const Pixels whole = LitPixels();
  const std::pair<int, int> shifts[] = {{-300, 0}, {0, 200}, {250, -220}, {-500, -400}};
  for (const auto& [sx, sy] : shifts) {
    ClearDevice();
    Circle(320 + sx, 240 + sy, 230);
    Pixels expected;
    for (const auto& [x, y] : whole) {
      if (x + sx >= 0 && x + sx < ScreenWidth && y + sy >= 0 && y + sy < ScreenHeight) {
        expected.insert({x + sx, y + sy});
      }
    }
    EXPECT_EQ(LitPixels(), expected) << sx << "," << sy;
  }
}

TEST_F(GraphicsTest, HugeCircleThroughTheScreen) {
  // Near its top the circle is nearly flat: one pixel a column, as close to the true circle as
  // the midpoint rule allows.
  const int r = 30000;
  Circle(320, 240 + r, r);
  const Pixels lit = LitPixels();
  EXPECT_TRUE(lit.count({320, 240}));
  EXPECT_EQ(lit.size(), static_cast<size_t>(ScreenWidth));
  for (const auto& [x, y] : lit) {
    const double dx = x - 320;
    const double dy = y - (240.0 + r);
    EXPECT_LT(std::abs(std::hypot(dx, dy) - r), 0.75);
  }
}

TEST_F(GraphicsTest, ArcsCoverTheirAnglesOnly) {
  SetColor(14);
  Circle(320, 240, 50);
  const Pixels circle = LitPixels();
  struct Case {
    int start, end;
    bool (*inside)(int dx, int dy);  // dy downwards
  };
  const Case cases[] = {
      {0, 90, [](int dx, int dy) { return dx >= 0 && dy <= 0; }},
      {90, 180, [](int dx, int dy) { return dx <= 0 && dy <= 0; }},
      {270, 450, [](int dx, int) { return dx >= 0; }},
      {0, 360, [](int, int) { return true; }},
      {180, 360, [](int, int dy) { return dy >= 0; }},
  };
  for (const Case& c : cases) {
    ClearDevice();
    Arc(320, 240, c.start, c.end, 50);
    Pixels expected;
    for (const auto& [x, y] : circle) {
      if (c.inside(x - 320, y - 240)) expected.insert({x, y});
    }
    EXPECT_EQ(LitPixels(), expected) << c.start << "-" << c.end;
  }
}

TEST_F(GraphicsTest, SmileArcLiesBelowItsCentre) {
  Arc(100, 100, 228, 312, 6);
  const Pixels lit = LitPixels();
  EXPECT_TRUE(lit.count({100, 106}));
  EXPECT_GE(lit.size(), 5u);
  for (const auto& [x, y] : lit) {
    EXPECT_GT(y, 103);
    EXPECT_LE(std::abs(x - 100), 5);
  }
  ClearDevice();
  Arc(100, 100, 48, 122, 4);  // the frown sits above
  for (const auto& [x, y] : LitPixels()) EXPECT_LT(y, 98);
}

TEST_F(GraphicsTest, ImageRoundTripAndClipping) {
  FillWithNoise();
  const Framebuffer before = Screen();
  EXPECT_EQ(ImageSize(252, 313, 374, 335), ImageHeaderSize + 123u * 23u);
  std::vector<uint8_t> image;
  GetImage(252, 313, 374, 335, image);
  ASSERT_EQ(image.size(), ImageSize(252, 313, 374, 335));
  SetFillStyle(1, 0);
  Bar(252, 313, 374, 335);
  PutImage(252, 313, image, 0);
  EXPECT_EQ(Screen().Pixels, before.Pixels);
  std::vector<uint8_t> reversed;
  GetImage(374, 335, 252, 313, reversed);
  EXPECT_EQ(reversed, image);

  // Off-screen parts are saved as 0; putting clips at every edge.
  std::vector<uint8_t> corner;
  GetImage(-2, -3, 1, 1, corner);
  ASSERT_EQ(corner.size(), ImageHeaderSize + 4u * 5u);
  EXPECT_EQ(corner[ImageHeaderSize + 0], 0);
  EXPECT_EQ(corner[ImageHeaderSize + 3 * 4 + 2], before.At(0, 0));
  EXPECT_EQ(corner[ImageHeaderSize + 4 * 4 + 3], before.At(1, 1));
  ClearDevice();
  PutImage(630, 470, image, 0);
  PutImage(-100, -10, image, 0);
  PutImage(INT_MAX, INT_MIN, image, 0);
  EXPECT_EQ(Screen().At(639, 479), before.At(252 + 9, 313 + 9));
  EXPECT_EQ(Screen().At(0, 0), before.At(252 + 100, 313 + 10));
  EXPECT_EQ(Screen().At(629, 470), 0);
}

TEST_F(GraphicsTest, MadeImagesPutLikeSavedOnes) {
  const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6};
  const std::vector<uint8_t> image = MakeImage(3, 2, pixels);
  ASSERT_EQ(image.size(), ImageHeaderSize + 6);
  PutImage(10, 20, image, 0);
  std::vector<uint8_t> saved;
  GetImage(10, 20, 12, 21, saved);
  EXPECT_EQ(saved, image);
  EXPECT_EQ(Screen().At(12, 20), 3);
  EXPECT_EQ(Screen().At(10, 21), 4);
  EXPECT_TRUE(MakeImage(3, 3, pixels).empty());
  EXPECT_TRUE(MakeImage(0, 6, {}).empty());
}

TEST_F(GraphicsTest, MalformedImagesAreIgnored) {
  PutImage(0, 0, {}, 0);
  PutImage(0, 0, {10, 0, 10, 0, 5, 5}, 0);  // says 10 x 10 but holds two pixels
  EXPECT_TRUE(LitPixels().empty());
  std::vector<uint8_t> image{1, 2, 3};
  GetImage(-100000, 0, 100000, 479, image);  // wider than an image may be
  EXPECT_TRUE(image.empty());
  EXPECT_EQ(ImageSize(-100000, 0, 100000, 479), 0u);
}

}  // namespace
}  // namespace korvanex
