// Placeholder until the graphics device lands.
#include "shell/graphics.h"

namespace korvanex {
namespace {
// Value-initialised members make every pixel index 0 and Version 0; no function here writes to it,
// so both stay that way for the whole run.
Framebuffer screen;
}  // namespace

const Framebuffer& Screen() { return screen; }
bool GraphicsActive() { return false; }
void ResetGraphics() {}
void RegisterBGIdriver() {}
void RegisterBGIfont() {}
void InitGraph(int, int, std::string_view) {}
// Answers 0, the success code, whether or not InitGraph ran, while GraphicsActive stays false.
int GraphResult() { return 0; }
void CloseGraph() {}
void ClearDevice() {}
void SetColor(int) {}
// SetColor stores nothing, so after SetColor(15) this still answers 0.
int GetColor() { return 0; }
void SetFillStyle(int, int) {}
void SetLineStyle(int, uint16_t, int) {}
void SetWriteMode(int) {}
void Line(int, int, int, int) {}
void Rectangle(int, int, int, int) {}
void Bar(int, int, int, int) {}
void DrawPoly(int, const Point*) {}
void Circle(int, int, int) {}
void Arc(int, int, int, int, int) {}
uint32_t ImageSize(int, int, int, int) { return 0; }
// Leaves the buffer as the caller passed it, neither resized nor cleared.
void GetImage(int, int, int, int, std::vector<uint8_t>&) {}
void PutImage(int, int, const std::vector<uint8_t>&, int) {}
void PlotPixel(int, int, int) {}
void SetTextStyle(int, int, int) {}
void SetTextJustify(int, int) {}
void SetUserCharSize(int, int, int, int) {}
void MoveTo(int, int) {}
void OutText(std::string_view) {}
void OutTextXY(int, int, std::string_view) {}
int TextWidth(std::string_view) { return 0; }

}  // namespace korvanex
