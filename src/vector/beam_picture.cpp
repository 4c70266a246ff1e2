// Drawing beams, dots, rings, bars and images into the vector picture's samples, and mixing the
// samples into display pixels.
#include "vector/beam_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "pc/graphics.h"
#include "pc/stroke_font.h"

namespace korvanex {
namespace {

// n / d to the nearest integer, halves away from zero, as the device places a text's characters.
int64_t RoundedRatio(int64_t n, int64_t d) {
  // Doubling n before adding d makes the halves round up: 3 / 2 gives (6 + 2) / 4 = 2. Negative n
  // is negated first, because integer division cuts toward zero, so -3 / 2 gives -2. d must be
  // positive.
  return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
}

// Game coordinates this far beyond the screen are as good as infinitely far.
double Near(double v) {
  return std::clamp(v, -4096.0, 4096.0);
}

// Starts inverted, so it is empty until the first Join, which then sets both ends. Join also takes
// in any gap between the parts, which is right only for convex shapes such as a capsule's row.
struct Interval {
  double Low = std::numeric_limits<double>::infinity();
  double High = -std::numeric_limits<double>::infinity();
  bool Empty() const { return Low > High; }
  void Join(double low, double high) {
    Low = std::min(Low, low);
    High = std::max(High, high);
  }
};

}  // namespace

namespace {

// Gives the game pixels a figure may touch, before its clip is applied. The box may be too large
// (an outline counts its inside, an arc its whole circle) but must not be too small, since
// BeamScene decides from it what is covered, dark or off the screen.
GameBox BoxOfFigure(const BeamOp& op) {
  // The limits lie just outside the screen, so a figure wholly off one side still misses the
  // screen after clamping, and the 64-bit value fits an int.
  auto clampX = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -BeamReach - 1, ScreenWidth + BeamReach));
  };
  auto clampY = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -BeamReach - 1, ScreenHeight + BeamReach));
  };
  // Corners may come in either order. The sums are made in 64 bits, so extreme coordinates do not
  // overflow before the clamp.
  auto box = [&](int64_t left, int64_t top, int64_t right, int64_t bottom, int reach) {
    return GameBox{clampX(std::min(left, right) - reach), clampY(std::min(top, bottom) - reach),
                   clampX(std::max(left, right) + reach), clampY(std::max(top, bottom) + reach)};
  };
  switch (op.What) {
    case BeamOp::Kind::Line:
    case BeamOp::Kind::Rectangle:
      return box(op.X1, op.Y1, op.X2, op.Y2, BeamReach);
    case BeamOp::Kind::Bar:
      // A bar is filled exactly to its game pixels' edges and has no round beam around it, hence
      // no reach.
      return box(op.X1, op.Y1, op.X2, op.Y2, 0);
    case BeamOp::Kind::Poly: {
      if (op.Points.empty()) return {};
      int64_t left = op.Points[0].X, right = left, top = op.Points[0].Y, bottom = top;
      for (const Point& p : op.Points) {
        left = std::min<int64_t>(left, p.X);
        right = std::max<int64_t>(right, p.X);
        top = std::min<int64_t>(top, p.Y);
        bottom = std::max<int64_t>(bottom, p.Y);
      }
      return box(left, top, right, bottom, BeamReach);
    }
    case BeamOp::Kind::Circle:
    case BeamOp::Kind::Arc:
      // Draw skips negative radii too, so the box and the drawing agree that there is nothing.
      if (op.X2 < 0) return {};
      return box(int64_t{op.X1} - op.X2, int64_t{op.Y1} - op.X2, int64_t{op.X1} + op.X2,
                 int64_t{op.Y1} + op.X2, BeamReach);
    case BeamOp::Kind::Pixel:
      return box(op.X1, op.Y1, op.X1, op.Y1, BeamReach);
    case BeamOp::Kind::Text: {
      // The advance is summed in font units and rounded to a game pixel from the total for each
      // character, so rounding errors do not pile up along the text. Text() places its characters
      // by the same formula, and the two must stay alike.
      int64_t quarters = 0;
      double left = 1e18, right = -1e18, top = 1e18, bottom = -1e18;
      for (const char c : op.Text) {
        const Glyph& glyph = StrokeGlyph(static_cast<uint8_t>(c));
        const double origin = static_cast<double>(
            op.X1 + RoundedRatio(quarters * op.MultX, int64_t{FontSubunits} * op.DivX));
        quarters += glyph.Advance;
        for (const auto& stroke : glyph.Strokes) {
          for (const FontPoint& p : stroke) {
            const double x = origin + p.X * op.MultX / (FontSubunits * double(op.DivX));
            // Font y runs upward and screen y downward. A point at FontBaseLine * FontSubunits
            // lands on op.Y1, and lower points land further down the screen.
            const double y = op.Y1 + (FontBaseLine * FontSubunits - p.Y) * op.MultY /
                                         (FontSubunits * double(op.DivY));
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
          }
        }
      }
      // The bounds are still inverted when no character had a stroke, as in an empty text.
      if (left > right) return {};
      // Rounding outward keeps fractional stroke ends inside the box, and Near keeps the
      // conversion to integers in range.
      return box(static_cast<int64_t>(std::floor(Near(left))),
                 static_cast<int64_t>(std::floor(Near(top))),
                 static_cast<int64_t>(std::ceil(Near(right))),
                 static_cast<int64_t>(std::ceil(Near(bottom))), BeamReach);
    }
    case BeamOp::Kind::Image: {
      if (!op.Image || op.Image->size() < ImageHeaderSize) return {};
      const auto& image = *op.Image;
      // The header starts with width and height, each 16 bits with the low byte first: bytes 0x40
      // 0x01 make 320.
      const int width = image[0] | (image[1] << 8);
      const int height = image[2] | (image[3] << 8);
      if (width == 0 || height == 0) return {};
      return box(op.X1, op.Y1, int64_t{op.X1} + width - 1, int64_t{op.Y1} + height - 1, 0);
    }
  }
  return {};
}

}  // namespace

// The clip may leave Left beyond Right when it misses the figure. SamplesOf turns such a box into
// no rows and no columns.
GameBox BoxOf(const BeamOp& op) {
  GameBox box = BoxOfFigure(op);
  if (op.Clipped) {
    box = {std::max(box.Left, op.ClipLeft), std::max(box.Top, op.ClipTop),
           std::min(box.Right, op.ClipRight), std::min(box.Bottom, op.ClipBottom)};
  }
  return box;
}

// A display pixel holds two samples each way, so a picture twice as wide as the screen has scaleX_
// 4. Sizes below 1 become 1, and the later members are computed from the corrected size. Tile
// counts round up: 33 pixels need two tiles of 32.
BeamPicture::BeamPicture(int width, int height, double beamWidth)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      scaleX_(2.0 * width_ / ScreenWidth),
      scaleY_(2.0 * height_ / ScreenHeight),
      cells_(static_cast<size_t>(width_) * height_, 0),
      tilesAcross_((width_ + TileSize - 1) / TileSize),
      tilesDown_((height_ + TileSize - 1) / TileSize),
      changed_(static_cast<size_t>(tilesAcross_) * tilesDown_) {
  MarkAllChanged();
  // The beam's width in display pixels is its radius in samples; at least one display pixel, and
  // never reaching beyond BeamReach game pixels.
  const double displayWidth = std::max(1.0, beamWidth * height_ / 1080.0);
  const double mostRadius = 1.25 * std::min(scaleX_, scaleY_);
  beamRadius_ = std::min(displayWidth, mostRadius);
  dotRadius_ = std::min(displayWidth * 1.3, mostRadius);
}

// Zero is colour index 0 in all four samples. The cells are written directly here, so the tiles
// must be marked as well.
void BeamPicture::Clear() {
  std::fill(cells_.begin(), cells_.end(), 0);
  MarkAllChanged();
}

void BeamPicture::MarkAllChanged() {
  for (int row = 0; row < tilesDown_; ++row) {
    for (int tile = 0; tile < tilesAcross_; ++tile) {
      const int x = tile * TileSize;
      const int y = row * TileSize;
      // The last tile of a row or column is cut at the picture's edge: at width 50 the second tile
      // covers 32..49.
      changed_[static_cast<size_t>(row) * tilesAcross_ + tile] = {
          static_cast<int16_t>(x), static_cast<int16_t>(std::min(x + TileSize, width_) - 1),
          static_cast<int16_t>(y), static_cast<int16_t>(std::min(y + TileSize, height_) - 1)};
    }
  }
}

// Takes a sample row and an inclusive sample range, halves them to display pixels and splits them
// at tile edges. Row 70 with samples 60..70 is pixel row 35, columns 30..35: 30..31 go to tile 0
// and 32..35 to tile 1. The range must lie inside the picture, as nothing is checked here.
void BeamPicture::MarkChanged(int row, int from, int to) {
  const int y = row >> 1;
  const int left = from >> 1;
  const int right = to >> 1;
  ChangedBox* boxes = changed_.data() + static_cast<size_t>(y / TileSize) * tilesAcross_;
  for (int tile = left / TileSize; tile <= right / TileSize; ++tile) {
    ChangedBox& box = boxes[tile];
    const auto first = static_cast<int16_t>(std::max(left, tile * TileSize));
    const auto last = static_cast<int16_t>(std::min(right, tile * TileSize + TileSize - 1));
    // An empty box is replaced rather than grown, because its placeholder values would pull the
    // box toward pixel 0.
    if (!box.Any()) {
      box = {first, last, static_cast<int16_t>(y), static_cast<int16_t>(y)};
      continue;
    }
    box.Left = std::min(box.Left, first);
    box.Right = std::max(box.Right, last);
    box.Top = std::min<int16_t>(box.Top, static_cast<int16_t>(y));
    box.Bottom = std::max<int16_t>(box.Bottom, static_cast<int16_t>(y));
  }
}

// Copies or flips colour_ in samples from..to of one row, both ends included, and marks them
// changed. The caller must have clipped the range to the grid.
void BeamPicture::FillSamples(int row, int from, int to) {
  if (from > to) return;
  MarkChanged(row, from, to);
  uint16_t* line = cells_.data() + static_cast<size_t>(row >> 1) * width_;
  // A cell holds its upper row's two samples in the low byte and the lower row's in the high byte,
  // the left sample in each byte's low nibble.
  const int shiftBase = (row & 1) * 8;
  // Whole pixels two samples at a time, the odd samples at either end one at a time.
  const auto single = [&](int i) {
    const int shift = shiftBase + (i & 1) * 4;
    uint16_t& cell = line[i >> 1];
    cell = xor_ ? static_cast<uint16_t>(cell ^ (colour_ << shift))
                : static_cast<uint16_t>((cell & ~(0xF << shift)) | (colour_ << shift));
  };
  int i = from;
  // For samples 3..8, sample 3 is set alone, 4..7 fill two whole cells, pairsEnd is 8 and sample 8
  // is set alone at the end. For 3..3 the cell loop is empty and pairsEnd 4 lies past the end, so
  // the sample is not set twice.
  if (i & 1) single(i++);
  const int pairsEnd = (to + 1) & ~1;  // the first sample after the last whole pixel
  // The colour in both nibbles of the row's byte: colour 0xA on an odd row gives 0xAA00, and keep
  // is then 0x00FF, which saves the other row's samples.
  const auto both = static_cast<uint16_t>((colour_ * 0x11) << shiftBase);
  const auto keep = static_cast<uint16_t>(~(0xFF << shiftBase));
  uint16_t* cell = line + (i >> 1);
  uint16_t* const end = line + (pairsEnd >> 1);
  if (xor_) {
    for (; cell < end; ++cell) *cell ^= both;
  } else {
    for (; cell < end; ++cell) *cell = static_cast<uint16_t>((*cell & keep) | both);
  }
  if (pairsEnd <= to) single(to);
}

void BeamPicture::AddSpan(int row, double from, double to) {
  if (row < clip_.FirstRow || row >= clip_.EndRow) return;
  const int last = clip_.EndColumn - 1;
  const int first =
      std::max(clip_.FirstColumn, static_cast<int>(std::ceil(std::max(from, -1.0) - 0.5)));
  const int end = static_cast<int>(std::min<double>(last, std::floor(std::min(to, 1e9) - 0.5)));
  if (first > end) return;
  if (xor_) {
    // Parts of one figure overlap, for example at the corners of a rectangle, so flipping here
    // would undo samples. Finish flips them once they are merged.
    spans_.push_back({row, first, end});
  } else {
    FillSamples(row, first, end);
  }
}

// Fills the points within radius of the segment, row by row: the two end discs joined with the
// straight body between them. The shape is convex, so one span a row is enough. Equal ends give a
// round dot.
void BeamPicture::Capsule(double x1, double y1, double x2, double y2, double radius) {
  // Takes the rows whose centres lie within the beam's height, cut to the grid. For y 5 and radius
  // 1.5 these are rows 3..6, with centres 3.5..6.5.
  const int firstRow = static_cast<int>(std::max(0.0, std::ceil(std::min(y1, y2) - radius - 0.5)));
  const int lastRow = static_cast<int>(
      std::min<double>(2 * height_ - 1, std::floor(std::max(y1, y2) + radius - 0.5)));
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  const double length = std::sqrt(dx * dx + dy * dy);
  // Ends that coincide have no direction. The zero vector avoids a division by zero, and the body
  // is skipped below.
  const double ux = length > 1e-9 ? dx / length : 0;
  const double uy = length > 1e-9 ? dy / length : 0;
  const bool alongRows = std::abs(uy) < 1e-12;  // across the beam is along a column
  const bool alongColumns = std::abs(ux) < 1e-12;
  const double inverseUx = alongColumns ? 0 : 1 / ux;
  const double inverseUy = alongRows ? 0 : 1 / uy;
  for (int row = firstRow; row <= lastRow; ++row) {
    const double y = row + 0.5;
    Interval span;
    for (const auto& [cx, cy] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
      const double off = y - cy;
      // Half the chord of the end disc at this row. The test keeps the square root's argument from
      // going negative.
      if (std::abs(off) <= radius) {
        const double half = std::sqrt(radius * radius - off * off);
        span.Join(cx - half, cx + half);
      }
    }
    if (length > 1e-9) {
      // Across the beam within the radius, and along it between the ends: x - x1 in both.
      double low = -1e18;
      double high = 1e18;
      bool inside = true;
      // With t = x - x1, the distance across the beam is uy * t - offAcross and the distance along
      // it is ux * t + offAlong. Each limit is solved for t. Where uy or ux is zero, t drops out
      // and the row is simply inside or outside.
      const double offAcross = ux * (y - y1);
      if (alongRows) {
        inside = std::abs(offAcross) <= radius;
      } else {
        const double p = (offAcross - radius) * inverseUy;
        const double q = (offAcross + radius) * inverseUy;
        low = std::min(p, q);
        high = std::max(p, q);
      }
      const double offAlong = uy * (y - y1);
      if (alongColumns) {
        inside = inside && offAlong >= 0 && offAlong <= length;
      } else {
        const double p = -offAlong * inverseUx;
        const double q = (length - offAlong) * inverseUx;
        // For a beam from (0, 0) to (10, 0) with radius 1, the row at y 0.5 has a body of 0..10.
        // The discs add 0.87 at each end, so the span runs from -0.87 to 10.87.
        low = std::max(low, std::min(p, q));
        high = std::min(high, std::max(p, q));
      }
      if (inside && low <= high) span.Join(x1 + low, x1 + high);
    }
    if (!span.Empty()) AddSpan(row, span.Low, span.High);
  }
}

void BeamPicture::Ring(double cx, double cy, double radius, double halfWidth) {
  const double outer = radius + halfWidth;
  const double inner = radius - halfWidth;
  const int firstRow = static_cast<int>(std::max(0.0, std::ceil(cy - outer - 0.5)));
  const int lastRow =
      static_cast<int>(std::min<double>(2 * height_ - 1, std::floor(cy + outer - 0.5)));
  for (int row = firstRow; row <= lastRow; ++row) {
    const double off = row + 0.5 - cy;
    if (std::abs(off) > outer) continue;
    const double out = std::sqrt(outer * outer - off * off);
    // Rows that cross the hole get two spans, the others one. With radius 10 and half width 1, the
    // middle row covers 9..11 on either side, and a row 10 away from the centre is filled right
    // across. An inner radius of zero or less leaves a full disc.
    if (inner > 0 && std::abs(off) < inner) {
      const double in = std::sqrt(inner * inner - off * off);
      AddSpan(row, cx - out, cx - in);
      AddSpan(row, cx + in, cx + out);
    } else {
      AddSpan(row, cx - out, cx + out);
    }
  }
}

// Draws one straight line between game pixels, solid as a single capsule or patterned as one
// capsule for each run of set bits. Figures made of several lines start the pattern afresh on
// each.
void BeamPicture::Segment(int x1, int y1, int x2, int y2, uint16_t pattern) {
  if (pattern == 0xFFFF) {
    Capsule(SampleX(Near(x1)), SampleY(Near(y1)), SampleX(Near(x2)), SampleY(Near(y2)),
            beamRadius_);
    return;
  }
  // The pattern's runs along the steps of the longer axis, counted from the first end as the
  // device counts them, each a beam of its own; only the steps near the screen are looked at.
  const double dx = double(x2) - x1;
  const double dy = double(y2) - y1;
  const double major = std::max(std::abs(dx), std::abs(dy));
  if (major == 0) {
    // A line of no length has only step 0, which shows if the pattern's top bit is set.
    if (pattern & 0x8000) Capsule(SampleX(x1), SampleY(y1), SampleX(x1), SampleY(y1), beamRadius_);
    return;
  }
  // The part of the line worth walking, as fractions of its length. Each clip call narrows it, so
  // a very long line costs no more steps than the screen's surroundings need.
  double low = 0;
  double high = 1;
  auto clip = [&](double start, double delta, double minimum, double maximum) {
    if (delta == 0) {
      // A line parallel to this side lies wholly in or out. Since low is at least 0, a high of -1
      // marks it as out.
      if (start < minimum || start > maximum) high = -1;
      return;
    }
    double a = (minimum - start) / delta;
    double b = (maximum - start) / delta;
    if (a > b) std::swap(a, b);
    low = std::max(low, a);
    high = std::min(high, b);
  };
  clip(x1, dx, -BeamReach - 1, ScreenWidth + BeamReach);
  clip(y1, dy, -BeamReach - 1, ScreenHeight + BeamReach);
  if (low > high) return;
  // Steps keep their numbers from the first end even when the start is cut off, so the dashes stay
  // where they would be without the cut.
  const auto firstStep = static_cast<int64_t>(std::floor(low * major));
  const auto lastStep = static_cast<int64_t>(std::ceil(high * major));
  auto at = [&](int64_t step, double& x, double& y) {
    x = SampleX(x1 + dx * step / major);
    y = SampleY(y1 + dy * step / major);
  };
  int64_t runStart = -1;
  // The pattern is read from its top bit down and repeats after 16 steps. With 0xF0F0, a line of
  // steps 0..9 gives runs 0..3 and 8..9. The extra step past the end counts as off, which closes a
  // run still open there.
  for (int64_t step = firstStep; step <= lastStep + 1; ++step) {
    const bool on = step <= lastStep && ((pattern << (step & 15)) & 0x8000) != 0;
    if (on && runStart < 0) runStart = step;
    if (!on && runStart >= 0) {
      double ax, ay, bx, by;
      at(runStart, ax, ay);
      at(step - 1, bx, by);
      Capsule(ax, ay, bx, by, beamRadius_);
      runStart = -1;
    }
  }
}

// Draws each glyph's strokes as beams. Only a character's origin is rounded to a game pixel;
// points within the glyph keep their fractions, so shapes stay smooth at display size.
void BeamPicture::Text(const BeamOp& op) {
  int64_t quarters = 0;
  const double unitX = op.MultX / (FontSubunits * double(op.DivX));
  const double unitY = op.MultY / (FontSubunits * double(op.DivY));
  for (const char c : op.Text) {
    const Glyph& glyph = StrokeGlyph(static_cast<uint8_t>(c));
    const double origin = static_cast<double>(
        op.X1 + RoundedRatio(quarters * op.MultX, int64_t{FontSubunits} * op.DivX));
    quarters += glyph.Advance;
    auto x = [&](const FontPoint& p) { return SampleX(Near(origin + p.X * unitX)); };
    auto y = [&](const FontPoint& p) {
      return SampleY(Near(op.Y1 + (FontBaseLine * FontSubunits - p.Y) * unitY));
    };
    for (const auto& stroke : glyph.Strokes) {
      // A stroke of one point has no pair for the loop below, so it is drawn as a dot.
      if (stroke.size() == 1)
        Capsule(x(stroke[0]), y(stroke[0]), x(stroke[0]), y(stroke[0]), beamRadius_);
      for (size_t i = 1; i < stroke.size(); ++i) {
        Capsule(x(stroke[i - 1]), y(stroke[i - 1]), x(stroke[i]), y(stroke[i]), beamRadius_);
      }
    }
  }
}

BeamPicture::SampleRect BeamPicture::SamplesOf(const GameBox& box) const {
  SampleRect samples;
  samples.Game = {std::max(box.Left, 0), std::max(box.Top, 0), std::min(box.Right, ScreenWidth - 1),
                  std::min(box.Bottom, ScreenHeight - 1)};
  if (samples.Game.Empty()) return samples;
  // A sample belongs to the game pixel its centre lies in.
  auto first = [](int pixel, double scale) {
    // Finds the first sample whose centre is at or past the pixel's left or top edge. At scale
    // 2.5, pixel 1 starts at sample 2 and pixel 2 at sample 5, so pixel 1 owns samples 2, 3 and 4.
    return std::max(0, static_cast<int>(std::ceil(pixel * scale - 0.5)));
  };
  samples.FirstColumn = first(samples.Game.Left, scaleX_);
  // The end is the first sample of the next pixel, so neighbouring boxes neither overlap nor leave
  // a gap.
  samples.EndColumn = std::min(2 * width_, first(samples.Game.Right + 1, scaleX_));
  samples.FirstRow = first(samples.Game.Top, scaleY_);
  samples.EndRow = std::min(2 * height_, first(samples.Game.Bottom + 1, scaleY_));
  return samples;
}

void BeamPicture::Image(const BeamOp& op) {
  if (!op.Image || op.Image->size() < ImageHeaderSize) return;
  const std::vector<uint8_t>& image = *op.Image;
  const int width = image[0] | (image[1] << 8);
  const int height = image[2] | (image[3] << 8);
  // One byte is read for each pixel after the header, so an image shorter than its stated size is
  // not drawn at all.
  if (image.size() < ImageHeaderSize + static_cast<size_t>(width) * height) return;
  // Each image pixel fills the samples whose centres lie in its game pixel, sharply.
  const SampleRect samples = SamplesOf(BoxOf(op));
  const GameBox& game = samples.Game;
  for (int row = samples.FirstRow; row < samples.EndRow; ++row) {
    // Division may round a sample at an edge into the neighbouring pixel. The clamp keeps the
    // index below within the image.
    const int gy = std::clamp(static_cast<int>((row + 0.5) / scaleY_), game.Top, game.Bottom);
    uint16_t* line = cells_.data() + static_cast<size_t>(row >> 1) * width_;
    // The samples are written straight into the cells here, past FillSamples, so the row is marked
    // by hand.
    if (samples.EndColumn > samples.FirstColumn) {
      MarkChanged(row, samples.FirstColumn, samples.EndColumn - 1);
    }
    for (int column = samples.FirstColumn; column < samples.EndColumn; ++column) {
      const int gx = std::clamp(static_cast<int>((column + 0.5) / scaleX_), game.Left, game.Right);
      const uint8_t source =
          image[ImageHeaderSize + static_cast<size_t>(gy - op.Y1) * width + (gx - op.X1)] & 15;
      const int shift = (row & 1) * 8 + (column & 1) * 4;
      uint16_t& cell = line[column >> 1];
      const auto target = static_cast<uint8_t>((cell >> shift) & 15);
      uint8_t result = source;
      // The operation works on colour indices, sample by sample. For target 5 and source 3,
      // operations 1 to 4 give 6, 7, 1 and 12; other values copy the source.
      switch (op.ImageOp) {
        case 1:
          result = target ^ source;
          break;
        case 2:
          result = target | source;
          break;
        case 3:
          result = target & source;
          break;
        case 4:
          result = static_cast<uint8_t>(~source & 15);
          break;
        default:
          break;
      }
      cell = static_cast<uint16_t>((cell & ~(0xF << shift)) | (result << shift));
    }
  }
}

// Sets the state that AddSpan and FillSamples read for the figure being drawn, so it must run
// before them. Without a clip the whole grid is allowed.
void BeamPicture::Begin(const BeamOp& op) {
  clip_ = op.Clipped ? SamplesOf({op.ClipLeft, op.ClipTop, op.ClipRight, op.ClipBottom})
                     : SampleRect{{}, 0, 2 * width_, 0, 2 * height_};
  colour_ = op.Colour & 15;
  xor_ = op.Xor;
  spans_.clear();
}

void BeamPicture::Finish() {
  // Copied figures went into the cells as they were drawn, so nothing is waiting.
  if (!xor_) return;
  // Each sample of the figure flips once, however many of its beams cover it.
  std::sort(spans_.begin(), spans_.end());
  size_t k = 0;
  while (k < spans_.size()) {
    Span merged = spans_[k++];
    // Sorting by row and start lets one pass merge them. Spans 2..6, 5..9 and 10..12 become 2..12,
    // touching ones included; flipping them separately would restore samples 5 and 6.
    while (k < spans_.size() && spans_[k].Row == merged.Row && spans_[k].From <= merged.To + 1) {
      merged.To = std::max(merged.To, spans_[k].To);
      ++k;
    }
    FillSamples(merged.Row, merged.From, merged.To);
  }
  spans_.clear();
}

void BeamPicture::Draw(const BeamOp& op) {
  Begin(op);
  switch (op.What) {
    case BeamOp::Kind::Line:
      Segment(op.X1, op.Y1, op.X2, op.Y2, op.Pattern);
      break;
    case BeamOp::Kind::Rectangle:
      // The edges run round from the first corner, each starting where the last ended. This
      // decides where the dashes fall.
      Segment(op.X1, op.Y1, op.X2, op.Y1, op.Pattern);
      Segment(op.X2, op.Y1, op.X2, op.Y2, op.Pattern);
      Segment(op.X2, op.Y2, op.X1, op.Y2, op.Pattern);
      Segment(op.X1, op.Y2, op.X1, op.Y1, op.Pattern);
      break;
    case BeamOp::Kind::Poly: {
      const size_t count = op.Points.size();
      if (count == 1)
        Segment(op.Points[0].X, op.Points[0].Y, op.Points[0].X, op.Points[0].Y, op.Pattern);
      for (size_t i = 1; i < count; ++i) {
        Segment(op.Points[i - 1].X, op.Points[i - 1].Y, op.Points[i].X, op.Points[i].Y, op.Pattern);
      }
      break;
    }
    case BeamOp::Kind::Bar: {
      const SampleRect samples = SamplesOf(BoxOf(op));
      for (int row = samples.FirstRow; row < samples.EndRow; ++row) {
        // The rows do not overlap, so a bar can fill its samples directly even under XOR.
        FillSamples(row, samples.FirstColumn, samples.EndColumn - 1);
      }
      break;
    }
    case BeamOp::Kind::Circle:
      if (op.X2 < 0) break;
      if (op.X2 == 0) {
        Capsule(SampleX(op.X1), SampleY(op.Y1), SampleX(op.X1), SampleY(op.Y1), beamRadius_);
      } else {
        // The radius uses the mean of the two scales, so the ring stays round on the display even
        // if they differ.
        Ring(SampleX(Near(op.X1)), SampleY(Near(op.Y1)), op.X2 * 0.5 * (scaleX_ + scaleY_),
             beamRadius_);
      }
      break;
    case BeamOp::Kind::Arc: {
      if (op.X2 < 0) break;
      // A polyline along the arc, from the start angle counter-clockwise (y up) to the end.
      int sweep = ((op.Start - op.Y2) % 360 + 360) % 360;
      if (op.Start - op.Y2 >= 360 || (sweep == 0 && op.Start != op.Y2)) sweep = 360;
      const double radius = op.X2 * 0.5 * (scaleX_ + scaleY_);
      // Each step covers about 40 / radius degrees, or 0.7 samples of arc, so the corners do not
      // show. A quarter circle of radius 200 takes 450 steps.
      const int steps = std::max(1, static_cast<int>(sweep * radius / 40.0));
      const double cx = SampleX(Near(op.X1));
      const double cy = SampleY(Near(op.Y1));
      constexpr double radiansPerDegree = 3.14159265358979323846 / 180.0;
      double px = cx + radius * std::cos(op.Y2 * radiansPerDegree);
      double py = cy - radius * std::sin(op.Y2 * radiansPerDegree);
      for (int k = 1; k <= steps; ++k) {
        const double angle = (op.Y2 + double(sweep) * k / steps) * radiansPerDegree;
        const double nx = cx + radius * std::cos(angle);
        const double ny = cy - radius * std::sin(angle);
        Capsule(px, py, nx, ny, beamRadius_);
        px = nx;
        py = ny;
      }
      if (sweep == 0) Capsule(px, py, px, py, beamRadius_);
      break;
    }
    case BeamOp::Kind::Pixel:
      Capsule(SampleX(op.X1), SampleY(op.Y1), SampleX(op.X1), SampleY(op.Y1), dotRadius_);
      break;
    case BeamOp::Kind::Text:
      Text(op);
      break;
    case BeamOp::Kind::Image:
      Image(op);
      break;
  }
  Finish();
}

// Empties each tile's box as it is read, so a change is reported once. Boxes are joined only along
// a row of tiles, never down a column.
std::vector<PictureRect> BeamPicture::TakeChanges() {
  std::vector<PictureRect> rects;
  const auto area = [](const ChangedBox& box) {
    return int64_t{box.Right - box.Left + 1} * (box.Bottom - box.Top + 1);
  };
  for (int row = 0; row < tilesDown_; ++row) {
    ChangedBox* boxes = changed_.data() + static_cast<size_t>(row) * tilesAcross_;
    for (int tile = 0; tile < tilesAcross_; ++tile) {
      if (!boxes[tile].Any()) continue;
      // A tile joins the one before when it goes on from its edge and their union is not much
      // larger than the two boxes.
      ChangedBox merged = boxes[tile];
      // Counts the joined boxes' own areas, not the union's, so the waste of several joins cannot
      // add up unnoticed.
      int64_t covered = area(merged);
      boxes[tile] = {};
      while (tile + 1 < tilesAcross_ && boxes[tile + 1].Any() &&
             boxes[tile + 1].Left == merged.Right + 1) {
        const ChangedBox& next = boxes[tile + 1];
        const ChangedBox joined{merged.Left, next.Right, std::min(merged.Top, next.Top),
                                std::max(merged.Bottom, next.Bottom)};
        // The union may be at most one and a half times the boxes' area. Two 32 x 4 boxes on the
        // same rows join (256 against 256). At opposite ends of the tile they would make 2048
        // against 256 and stay apart.
        if (2 * area(joined) > 3 * (covered + area(next))) break;
        covered += area(next);
        merged = joined;
        boxes[++tile] = {};
      }
      rects.push_back({merged.Left, merged.Top, merged.Right - merged.Left + 1,
                       merged.Bottom - merged.Top + 1});
    }
  }
  return rects;
}

namespace {

// The mean colour of a pixel's four samples.
uint32_t MeanColour(uint16_t cell, const std::array<uint32_t, 16>& palette) {
  // Most pixels show one colour in all four samples.
  if (cell == (cell & 15) * 0x1111) return palette[cell & 15];
  // Red and blue share one sum: four bytes add up to at most 1020, which fits the empty byte above
  // each.
  uint32_t redBlue = 0;
  uint32_t green = 0;
  for (int k = 0; k < 4; ++k) {
    const uint32_t colour = palette[(cell >> (4 * k)) & 15];
    redBlue += colour & 0xFF00FF;
    green += colour & 0x00FF00;
  }
  // The masks drop the remainders that the shift pushes into the neighbouring bytes. The top byte
  // is not averaged but taken from colour 0.
  return ((redBlue >> 2) & 0xFF00FF) | ((green >> 2) & 0x00FF00) | (palette[0] & 0xFF000000);
}

// Each byte of a and b added, at most 255.
uint32_t AddSaturated(uint32_t a, uint32_t b) {
  uint32_t result = 0;
  // Adding byte by byte stops a carry from spilling into the next colour: 0xF0 + 0x1F stays at
  // 0xFF.
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF);
    result |= std::min<uint32_t>(sum, 255) << shift;
  }
  return result;
}

}  // namespace

// The rectangle must lie inside the picture. Its top left pixel goes to out[0], so out needs room
// only for the rectangle, at pitch pixels a row.
void BeamPicture::Resolve(const PictureRect& rect, const std::array<uint32_t, 16>& palette,
                          uint32_t* out, int pitch) const {
  for (int y = rect.Y; y < rect.Y + rect.Height; ++y) {
    const uint16_t* line = cells_.data() + static_cast<size_t>(y) * width_;
    uint32_t* target = out + static_cast<size_t>(y - rect.Y) * pitch;
    int x = rect.X;
    const int end = rect.X + rect.Width;
    // Mostly dark: four pixels of black samples at once.
    for (; x + 4 <= end; x += 4) {
      uint64_t four = 0;
      // Four 16-bit cells fill the 64 bits exactly, and memcpy puts no demand on their alignment.
      std::memcpy(&four, line + x, sizeof four);
      if (four == 0) {
        target[0] = target[1] = target[2] = target[3] = palette[0];
      } else {
        for (int k = 0; k < 4; ++k) target[k] = MeanColour(line[x + k], palette);
      }
      target += 4;
    }
    for (; x < end; ++x) *target++ = MeanColour(line[x], palette);
  }
  if (!glow_) return;
  // An eighth of the light of each pixel around, the colour's own bytes scaled (alpha kept).
  for (int y = rect.Y; y < rect.Y + rect.Height; ++y) {
    uint32_t* target = out + static_cast<size_t>(y - rect.Y) * pitch;
    for (int x = rect.X; x < rect.X + rect.Width; ++x, ++target) {
      // Light is gathered from the cells, not from out. Pixels already brightened do not pass
      // their glow on, and neighbours outside the rectangle still count.
      uint32_t bloom = 0;
      for (int dy = -GlowReach; dy <= GlowReach; ++dy) {
        const int ny = y + dy;
        if (ny < 0 || ny >= height_) continue;
        const uint16_t* line = cells_.data() + static_cast<size_t>(ny) * width_;
        for (int dx = -GlowReach; dx <= GlowReach; ++dx) {
          const int nx = x + dx;
          if ((dx == 0 && dy == 0) || nx < 0 || nx >= width_ || line[nx] == 0) continue;
          // The mask removes the bits shifted in from the next colour and the top byte. A full 255
          // gives 31, so eight bright neighbours add at most 248.
          bloom = AddSaturated(bloom, (MeanColour(line[nx], palette) >> 3) & 0x1F1F1F);
        }
      }
      if (bloom != 0) *target = AddSaturated(*target, bloom);
    }
  }
}

RgbImage BeamPicture::Picture(const std::array<uint32_t, 16>& palette) const {
  RgbImage image{width_, height_, std::vector<uint32_t>(static_cast<size_t>(width_) * height_)};
  Resolve({0, 0, width_, height_}, palette, image.Pixels.data(), width_);
  return image;
}

}  // namespace korvanex
