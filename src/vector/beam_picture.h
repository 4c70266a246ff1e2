// The vector picture: the game's drawing calls drawn again at a display's size as thin round-ended
// beams, kept as colour indices on a grid of four samples a display pixel, so that copying and XOR
// act on each sample exactly as they act on the framebuffer's pixels (XOR drawn twice restores
// every sample), and the picture is made of the samples' mean colour, antialiased.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "picture/letterbox.h"
#include "picture/png_writer.h"
#include "vector/beam_op.h"

namespace korvanex {

// Beams are this wide by default, in pixels of a 1080-line screen.
inline constexpr double DefaultBeamWidth = 1.5;

class BeamPicture {
 public:
  // Tiles of this many display pixels keep the box of their pixels changed since the last
  // TakeChanges.
  static constexpr int TileSize = 32;

  // A width x height picture (the 4:3 place in a window), beams beamWidth pixels of a 1080-line
  // screen wide (never below one display pixel).
  BeamPicture(int width, int height, double beamWidth = DefaultBeamWidth);

  int Width() const { return width_; }
  int Height() const { return height_; }

  void Draw(const BeamOp& op);
  void Clear();

  // The colour index of sample (sx, sy) of display pixel (x, y), sx and sy 0 or 1.
  uint8_t Sample(int x, int y, int sx, int sy) const {
    return (cells_[static_cast<size_t>(y) * width_ + x] >> (4 * (sy * 2 + sx))) & 15;
  }
  // The four samples of display pixel (x, y), one colour index each nibble.
  uint16_t Cell(int x, int y) const { return cells_[static_cast<size_t>(y) * width_ + x]; }

  // The display rectangles changed since the last call (merged tiles), and forgets them.
  std::vector<PictureRect> TakeChanges();
  // Marks everything changed.
  void MarkAllChanged();

  // A soft glow: each pixel takes a little of the light of the pixels around it, so a change
  // reaches GlowReach pixels beyond the tiles TakeChanges tells.
  static constexpr int GlowReach = 1;
  void SetGlow(bool glow) { glow_ = glow; }
  bool Glow() const { return glow_; }

  // The pixels of `rect` as 0xRRGGBB (the palette's colours of each pixel's samples, mixed) into
  // `out`, `pitch` pixels a row.
  void Resolve(const PictureRect& rect, const std::array<uint32_t, 16>& palette, uint32_t* out,
               int pitch) const;
  RgbImage Picture(const std::array<uint32_t, 16>& palette) const;

 private:
  struct Span {
    int Row = 0, From = 0, To = 0;  // samples From..To of a sample row
    bool operator<(const Span& other) const {
      return Row != other.Row ? Row < other.Row : From < other.From;
    }
  };
  // Where a figure's samples go: straight to the cells (copying, which may set a sample twice),
  // or collected, for XOR, so that each sample flips once.
  void AddSpan(int row, double from, double to);
  void Capsule(double x1, double y1, double x2, double y2, double radius);
  void Ring(double cx, double cy, double radius, double halfWidth);
  void Segment(int x1, int y1, int x2, int y2, uint16_t pattern);
  void Text(const BeamOp& op);
  void Image(const BeamOp& op);
  void FillSamples(int row, int from, int to);
  // The samples of a game box's on-screen part: columns and rows from First to before End.
  struct SampleRect {
    GameBox Game;
    int FirstColumn = 0, EndColumn = 0, FirstRow = 0, EndRow = 0;
  };
  SampleRect SamplesOf(const GameBox& box) const;
  void Begin(const BeamOp& op);
  void Finish();
  void MarkChanged(int row, int from, int to);

  // Sample coordinates of a game pixel's centre.
  double SampleX(double x) const { return (x + 0.5) * scaleX_; }
  double SampleY(double y) const { return (y + 0.5) * scaleY_; }

  int width_;
  int height_;
  double scaleX_;  // samples a game pixel
  double scaleY_;
  double beamRadius_;  // in samples
  double dotRadius_;
  std::vector<uint16_t> cells_;
  int tilesAcross_;
  int tilesDown_;
  // A tile's changed pixels: columns Left..Right, rows Top..Bottom (Left > Right: none).
  struct ChangedBox {
    int16_t Left = 1, Right = 0, Top = 0, Bottom = 0;
    bool Any() const { return Left <= Right; }
  };
  std::vector<ChangedBox> changed_;
  // The figure being drawn.
  uint8_t colour_ = 0;
  bool xor_ = false;
  std::vector<Span> spans_;
  SampleRect clip_;  // the samples the figure may set
  bool glow_ = false;
};

}  // namespace korvanex
