// Drawing the icon: a large rock with an awake face, a small one, and a ship firing its engine.
#include "picture/app_icon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "objects/rock_face.h"
#include "objects/shapes.h"
#include "pc/graphics.h"
#include "pc/random.h"
#include "ships/ship_geometry.h"

namespace korvanex {
namespace {

// The colours the game gives these things.
constexpr int BigRockColour = 15;
constexpr int FaceColour = 10;
constexpr int SmallRockColour = 13;
constexpr int ShipColour = 12;
constexpr int FlameColour = 14;
// A dark edge around every shape, so that the icon reads on a light background as on a dark one
// (its background is transparent).
constexpr int EdgeColour = 8;

// The rocks' outlines come from the game's shape maker, fed from a fixed seed.
constexpr uint32_t ShapeSeed = 1994;

struct Outline {
  int Colour = 0;
  std::vector<Point> Points;  // a closed outline repeats its first point
};

struct Design {
  std::vector<Outline> Outlines;
  // Where the big rock's face sits (design pixels).
  int FaceX = 0;
  int FaceY = 0;
};

std::vector<Point> Placed(std::span<const Point> shape, int x, int y) {
  std::vector<Point> points;
  for (const Point& point : shape) {
    points.push_back(Point{static_cast<int16_t>(point.X + x), static_cast<int16_t>(point.Y + y)});
  }
  return points;
}

Design MakeDesign() {
  const uint32_t savedSeed = RandomSeed();
  Randomize(ShapeSeed);
  Design design;
  std::array<Point, 7> bigRock{};
  MakeShape(bigRock, 25, 1);
  std::array<Point, 7> smallRock{};
  MakeShape(smallRock, 8, 1);
  Randomize(savedSeed);

  design.FaceX = 24;
  design.FaceY = 25;
  design.Outlines.push_back({BigRockColour, Placed(bigRock, design.FaceX, design.FaceY)});
  design.Outlines.push_back({SmallRockColour, Placed(smallRock, 53, 11)});
  // The ship low on the right, heading up and to the left at the rock, its engine burning.
  ShipRecord ship;
  ship.X = 46;
  ship.Y = 45;
  ship.Heading = 5.5;
  const auto flame = FlameOutline(ship, 0);
  const auto hull = HullOutline(ship);
  design.Outlines.push_back({FlameColour, {flame.begin(), flame.end()}});
  design.Outlines.push_back({ShipColour, {hull.begin(), hull.end()}});
  return design;
}

// Draws the design at `scale` of its size (1 or less) into the top left corner of the screen.
void DrawDesign(const Design& design, double scale) {
  ResetGraphics();
  for (const Outline& outline : design.Outlines) {
    std::vector<Point> points;
    for (const Point& point : outline.Points) {
      points.push_back(Point{static_cast<int16_t>(std::lround(point.X * scale)),
                             static_cast<int16_t>(std::lround(point.Y * scale))});
    }
    SetColor(outline.Colour);
    DrawPoly(static_cast<int>(points.size()), points.data());
  }
  // The face needs the design's full size to be seen.
  if (scale >= 1.0) {
    SetColor(FaceColour);
    DrawEyes(design.FaceX, design.FaceY);
    DrawSmile(design.FaceX, design.FaceY);
  }
}

// The screen's top left `side` × `side` pixels, every space pixel beside a drawn one (across
// a corner too) in the edge colour.
std::vector<uint8_t> WithEdges(int side) {
  std::vector<uint8_t> picture(static_cast<size_t>(side) * side, 0);
  const auto drawnAt = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < side && y < side && Screen().At(x, y) != 0;
  };
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      uint8_t index = Screen().At(x, y);
      for (int dy = -1; dy <= 1 && index == 0; ++dy) {
        for (int dx = -1; dx <= 1 && index == 0; ++dx) {
          if (drawnAt(x + dx, y + dy)) index = EdgeColour;
        }
      }
      picture[static_cast<size_t>(y) * side + x] = index;
    }
  }
  return picture;
}

std::string Colour(int index) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(StandardPalette[index]));
  return text;
}

}  // namespace

RgbImage DrawAppIcon(int size) {
  size = std::clamp(size, 1, ScreenHeight);
  const Design design = MakeDesign();
  const int multiple = std::max(size / AppIconDesignSize, 1);
  const double scale = std::min(1.0, static_cast<double>(size) / AppIconDesignSize);
  DrawDesign(design, scale);
  const int drawn = multiple > 1 ? AppIconDesignSize * multiple : size;
  const int margin = (size - drawn) / 2;
  const int side = drawn / multiple;  // the drawn square in screen pixels
  const std::vector<uint8_t> picture = WithEdges(side);

  RgbImage image{size, size, std::vector<uint32_t>(static_cast<size_t>(size) * size, 0)};
  for (int y = 0; y < drawn; ++y) {
    for (int x = 0; x < drawn; ++x) {
      const uint8_t index = picture[static_cast<size_t>(y / multiple) * side + x / multiple];
      image.Pixels[static_cast<size_t>(y + margin) * size + x + margin] = StandardPalette[index];
    }
  }
  ResetGraphics();
  return image;
}

uint32_t AppIconBackground() {
  return StandardPalette[0];
}

std::string AppIconSvg() {
  const Design design = MakeDesign();
  const std::string side = std::to_string(AppIconDesignSize);
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
      side + "\" height=\"" + side + "\" viewBox=\"0 0 " + side + " " + side + "\">\n";
  svg += "  <title>Korvanex</title>\n";
  // Pixel centres lie half a pixel in.
  const auto coordinate = [](int value) { return std::to_string(value) + ".5"; };
  const int x = design.FaceX;
  const int y = design.FaceY;
  const double pi = std::acos(-1.0);
  const auto arcPoint = [&](double degrees) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f,%.2f", x + 0.5 + 6 * std::cos(degrees * pi / 180),
                  y + 4.5 - 6 * std::sin(degrees * pi / 180));
    return std::string(text);
  };
  // The shapes, each in its own colour, or all in the edge's colour.
  const auto shapes = [&](bool edge) {
    const auto stroke = [&](int colour) { return Colour(edge ? EdgeColour : colour); };
    std::string markup;
    for (const Outline& outline : design.Outlines) {
      markup += "    <polyline stroke=\"" + stroke(outline.Colour) + "\" points=\"";
      for (size_t i = 0; i < outline.Points.size(); ++i) {
        if (i > 0) markup += ' ';
        markup += coordinate(outline.Points[i].X) + "," + coordinate(outline.Points[i].Y);
      }
      markup += "\"/>\n";
    }
    // The face as the game draws it: two eyes of radius 2, a smile of radius 6 from 228 to 312
    // degrees around a point 4 below the face's centre.
    for (const int eyeX : {x - 5, x + 5}) {
      markup += "    <circle stroke=\"" + stroke(FaceColour) + "\" cx=\"" + coordinate(eyeX) +
                "\" cy=\"" + coordinate(y - 2) + "\" r=\"2\"/>\n";
    }
    markup += "    <path stroke=\"" + stroke(FaceColour) + "\" d=\"M" + arcPoint(228) +
              " A6,6 0 0 0 " + arcPoint(312) + "\"/>\n";
    return markup;
  };
  svg += "  <g fill=\"none\" stroke-linejoin=\"round\" stroke-linecap=\"round\">\n";
  svg += "   <g stroke-width=\"3\">\n" + shapes(true) + "   </g>\n";
  svg += "   <g stroke-width=\"1\">\n" + shapes(false) + "   </g>\n";
  svg += "  </g>\n</svg>\n";
  return svg;
}

}  // namespace korvanex
