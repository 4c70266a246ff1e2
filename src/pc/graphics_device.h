// Inside the graphics device: its drawing state and the writable framebuffer the operations share.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/graphics.h"

namespace korvanex {

// Everything a drawing operation may depend on besides the pixels.
struct DrawingState {
  int Colour = 15;
  int FillPattern = 1;
  int FillColour = 15;
  int LineStyle = 0;
  uint16_t LinePattern = 0xFFFF;  // the pattern of the current style, bit 15 first
  int WriteMode = 0;              // 0 copy, 1 XOR
  int Font = 2;
  int Direction = 0;
  int JustifyHorizontal = 0;  // 0 left, 1 centre, 2 right
  int JustifyVertical = 2;    // 0 base line, 1 centre, 2 top
  int MultX = 3;
  int DivX = 3;
  int MultY = 3;
  int DivY = 3;
  int CurrentX = 0;
  int CurrentY = 0;
};

struct GraphicsDevice {
  Framebuffer Screen;
  DrawingState State;
  bool Active = false;
  int Result = GraphicsOk;
  bool DriverRegistered = false;
  bool FontRegistered = false;
};

// The one device; drawing code reaches it directly, since every pixel operation needs it.
extern GraphicsDevice TheDevice;
inline GraphicsDevice& Device() {
  return TheDevice;
}

inline uint32_t PixelIndex(int x, int y) {
  return static_cast<uint32_t>(y * ScreenWidth + x);
}

// Reused store for the pixels of one XOR figure, so that each pixel flips exactly once however
// often the figure's strokes cross or meet; FlipCollectedPixels sorts them and drops repeats.
std::vector<uint32_t>& XorScratch();
// Flips every pixel listed in the scratch (repeats count once) by the colour, then empties it.
void FlipCollectedPixels(int colour);

}  // namespace korvanex
