// The graphics device: a 640 x 480 framebuffer of colour indices and the drawing operations the game uses.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "shell/real.h"

namespace korvanex {

inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 480;

// The picture the program draws: one colour index 0..15 a pixel, rows top to bottom.
struct Framebuffer {
  std::array<uint8_t, ScreenWidth * ScreenHeight> Pixels{};
  uint64_t Version = 0;  // grows with every drawing operation that may have changed a pixel
  uint8_t At(int x, int y) const { return Pixels[y * ScreenWidth + x]; }
};

// The standard 16-colour palette as 0xRRGGBB.
inline constexpr std::array<uint32_t, 16> StandardPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The framebuffer (front ends present it; tests read it).
const Framebuffer& Screen();
// Whether graphics are on (between InitGraph and CloseGraph).
bool GraphicsActive();
// Power-on state of the device: graphics off, framebuffer black, default drawing state.
void ResetGraphics();

// Start-up. The driver and the small stroked font are held inside the program; registering them
// only records that they are there.
void RegisterBGIdriver();
void RegisterBGIfont();
// Driver 9, mode 2 and an empty path select 640 x 480 x 16; GraphResult() is 0 on success.
void InitGraph(int driver, int mode, std::string_view driverPath);
int GraphResult();
void CloseGraph();

void ClearDevice();
void SetColor(int colour);
int GetColor();
// Pattern 1 is a solid fill in the given colour.
void SetFillStyle(int pattern, int colour);
// Style 0 solid, 3 dashed, 4 the 16-bit user pattern (bit 15 first); thickness is always 1.
void SetLineStyle(int style, uint16_t pattern, int thickness);
// 0 copies, 1 draws lines, rectangles, polylines and stroked text by XOR.
void SetWriteMode(int mode);

void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
// Filled in the fill colour, no outline.
void Bar(int x1, int y1, int x2, int y2);
// Open polyline through the points in order.
void DrawPoly(int count, const Point* points);
// Circles and arcs are always solid. Arc angles are degrees, 0 right, counter-clockwise.
void Circle(int x, int y, int radius);
void Arc(int x, int y, int startAngle, int endAngle, int radius);

// A saved rectangle of the screen, as GetImage makes it and PutImage puts it back.
uint32_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, std::vector<uint8_t>& buffer);
// op 0 copies; the image's top-left lands at (x, y).
void PutImage(int x, int y, const std::vector<uint8_t>& buffer, int op);

// One pixel in colour (low four bits), whatever the drawing state; off-screen pixels are dropped.
void PlotPixel(int x, int y, int colour);

// Text in the small stroked font at the current style, size and justification.
void SetTextStyle(int font, int direction, int charSize);
void SetTextJustify(int horizontal, int vertical);
void SetUserCharSize(int multX, int divX, int multY, int divY);
void MoveTo(int x, int y);
void OutText(std::string_view cp437);
void OutTextXY(int x, int y, std::string_view cp437);
int TextWidth(std::string_view cp437);

}  // namespace korvanex
