// The graphics device: a 640 x 480 framebuffer of colour indices and the game's drawing operations.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pc/real.h"

namespace korvanex {

inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 480;

// What GraphResult reports: 0 success, GraphicsNotDetected when the host has no display,
// GraphicsInvalidMode for a driver and mode other than 9, 2 (or 0, detect).
inline constexpr int GraphicsOk = 0;
inline constexpr int GraphicsNotDetected = -2;
inline constexpr int GraphicsInvalidMode = -10;

// The dash pattern of line style 3 (bit 15 is the first pixel of each line).
inline constexpr uint16_t DashedLinePattern = 0xF8F8;
// A saved image starts with its width and height, 16 bits each, low byte first.
inline constexpr uint32_t ImageHeaderSize = 4;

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

// The framebuffer (front ends present it; tests read it). Drawing works whether graphics are on
// or not.
const Framebuffer& Screen();
// Whether graphics are on (between InitGraph and CloseGraph).
bool GraphicsActive();
// Power-on state of the device: graphics off, framebuffer black, default drawing state.
void ResetGraphics();

// Start-up. The driver and the small stroked font are held inside the program; registering them
// only records that they are there.
void RegisterBGIdriver();
void RegisterBGIfont();
// Driver 9, mode 2 (or driver 0, detect) and an empty path select 640 x 480 x 16: the screen is
// cleared and the drawing state starts afresh (colour 15, solid lines, solid fill in colour 15,
// copy mode, text at 3/3 left/top, position 0, 0). Without a display (the attached host says so)
// GraphResult() is GraphicsNotDetected and graphics stay off.
void InitGraph(int driver, int mode, std::string_view driverPath);
// The outcome of the last InitGraph; reading it does not clear it.
int GraphResult();
// Graphics off: front ends show the text screen again.
void CloseGraph();

// The whole screen to colour 0; the current position goes to 0, 0.
void ClearDevice();
void SetColor(int colour);
int GetColor();
// Pattern 1 (and any but 0) is a solid fill in the given colour; pattern 0 fills with colour 0.
void SetFillStyle(int pattern, int colour);
// Style 0 solid, 1 dotted, 2 centre line, 3 dashed (DashedLinePattern), 4 the 16-bit user
// pattern; thickness is always 1. Bit 15 of the pattern is the first pixel of every line, every
// rectangle side and every polyline segment: the pattern starts afresh at each.
void SetLineStyle(int style, uint16_t pattern, int thickness);
// 0 copies, 1 draws lines, rectangles, polylines and stroked text by XOR. An XOR figure flips each
// of its pixels once, also where its segments or strokes meet or cross, so it looks like the
// copied figure on black and drawing it twice restores the screen.
void SetWriteMode(int mode);

// Bresenham line, both ends included. Any int coordinates are fine: the line is cut to the screen
// and the visible pixels are those of the whole line.
void Line(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
// Filled in the fill colour, no outline.
void Bar(int x1, int y1, int x2, int y2);
// Open polyline through the points in order.
void DrawPoly(int count, const Point* points);
// Midpoint circles on square pixels, always solid and copied in the current colour; a negative
// radius draws nothing. Arc angles are degrees, 0 right, counter-clockwise on the screen (90 up),
// from start to end, both ends included; a span of 360 or more is the whole circle.
void Circle(int x, int y, int radius);
void Arc(int x, int y, int startAngle, int endAngle, int radius);

// A saved rectangle of the screen, as GetImage makes it and PutImage puts it back: ImageHeaderSize
// bytes of width and height, then the pixels row by row. Corners may come in any order; pixels off
// the screen are saved as 0. Images wider or higher than 65535 or of more than 2^24 pixels cannot
// be saved: ImageSize is 0 and GetImage leaves the buffer empty.
uint32_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, std::vector<uint8_t>& buffer);
// op 0 copies (1 XOR, 2 OR, 3 AND, 4 the inverted image); the image's top-left lands at (x, y) and
// only its on-screen part is drawn. A buffer too short for its header's size draws nothing.
void PutImage(int x, int y, const std::vector<uint8_t>& buffer, int op);
// An image in the saved format from width x height colour indices given row by row (a picture kept
// in the program); empty when the sizes do not fit the format or the pixel count.
std::vector<uint8_t> MakeImage(int width, int height, const std::vector<uint8_t>& pixels);

// One pixel in colour (low four bits), whatever the drawing state; off-screen pixels are dropped.
void PlotPixel(int x, int y, int colour);

// Text in the small stroked font at the current style, size and justification. Every font and
// direction draws the small font horizontally; a charSize above 0 sets the size to charSize / 1.
void SetTextStyle(int font, int direction, int charSize);
// Horizontal 0 left, 1 centre, 2 right; vertical 0 base line, 1 centre, 2 top (x, y is the top of
// the character cell, the base line 8 font units below it).
void SetTextJustify(int horizontal, int vertical);
// Font units become multX/divX pixels across and multY/divY down (3, 3, 3, 3 is size 1: capitals
// 6 pixels high). Values of 0 or below are ignored.
void SetUserCharSize(int multX, int divX, int multY, int divY);
void MoveTo(int x, int y);
// The current position, which MoveTo sets and left-justified OutText advances.
int GetX();
int GetY();
// Draws at the current position, then (left-justified) advances it by TextWidth(cp437).
void OutText(std::string_view cp437);
// Draws at (x, y); the current position stays.
void OutTextXY(int x, int y, std::string_view cp437);
// The rounded sum of the characters' advances at the current size; character n of a text stands
// at the rounded sum of the advances before it. Bytes the font lacks draw nothing and take no room.
int TextWidth(std::string_view cp437);

}  // namespace korvanex
