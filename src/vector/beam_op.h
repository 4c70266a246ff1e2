// One drawing call of the graphics device as the vector picture keeps it: what it draws, where, in
// which colour and write mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/real.h"

namespace korvanex {

struct BeamOp {
  enum class Kind : uint8_t { Line, Rectangle, Poly, Bar, Circle, Arc, Pixel, Text, Image };
  Kind What = Kind::Line;
  uint8_t Colour = 15;
  bool Xor = false;
  uint16_t Pattern = 0xFFFF;  // line pattern, bit 15 first
  // Line ends, rectangle and bar corners; the centre and radius of circles and arcs (X2 the
  // radius, Y2 and Start the angles of an arc); the pixel; the text's cell and the image's corner.
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, Start = 0;
  std::vector<Point> Points;                          // a polyline's
  std::string Text;                                   // stroked text, code page 437
  int MultX = 3, DivX = 3, MultY = 3, DivY = 3;       // the text's size
  std::shared_ptr<const std::vector<uint8_t>> Image;  // in the saved-image format
  int ImageOp = 0;
  // Drawn only within these game pixels (a saved image's beams put back into its rectangle).
  bool Clipped = false;
  int ClipLeft = 0, ClipTop = 0, ClipRight = 0, ClipBottom = 0;

  // The same figure in the same place (colour, mode and pattern aside).
  bool SameFigure(const BeamOp& other) const {
    return What == other.What && X1 == other.X1 && Y1 == other.Y1 && X2 == other.X2 &&
           Y2 == other.Y2 && Start == other.Start && Points == other.Points && Text == other.Text &&
           MultX == other.MultX && DivX == other.DivX && MultY == other.MultY &&
           DivY == other.DivY && Image == other.Image && ImageOp == other.ImageOp &&
           Clipped == other.Clipped && ClipLeft == other.ClipLeft && ClipTop == other.ClipTop &&
           ClipRight == other.ClipRight && ClipBottom == other.ClipBottom;
  }
};

// The game-pixel box a drawing call may light, its beams' reach included (Left > Right: nothing).
struct GameBox {
  int Left = 0, Top = 0, Right = -1, Bottom = -1;
  bool Empty() const { return Left > Right || Top > Bottom; }
  bool Meets(const GameBox& other) const {
    return !Empty() && !other.Empty() && Left <= other.Right && other.Left <= Right &&
           Top <= other.Bottom && other.Top <= Bottom;
  }
  bool Inside(const GameBox& other) const {
    return Left >= other.Left && Right <= other.Right && Top >= other.Top && Bottom <= other.Bottom;
  }
};

// A beam reaches at most this many game pixels beyond the pixels of its figure.
inline constexpr int BeamReach = 2;

GameBox BoxOf(const BeamOp& op);

}  // namespace korvanex
