// The graphics device: start-up, drawing state, clearing, bars, single pixels and saved images.
#include "pc/graphics.h"

#include <algorithm>
#include <cstring>

#include "pc/drawing_observer.h"
#include "pc/graphics_device.h"
#include "pc/graphics_raster.h"
#include "pc/machine.h"

namespace korvanex {
namespace {

// Draws into one global device, TheDevice, which holds a framebuffer of one byte per pixel, the
// drawing state and the last start-up result. The setters only store state that later calls read.
// Bar, PlotPixel and PutImage raise Version so that front ends notice a change, pass their
// unclipped arguments to the observer if there is one, then clip and write pixels. GetImage,
// MakeImage and PutImage share one byte layout, a width and height header followed by the rows.
// The scratch list here gathers framebuffer indices until FlipCollectedPixels uses and empties it.
std::vector<uint32_t> xorScratch;

// Saved images keep at most this many pixels; larger requests give an empty image.
constexpr uint64_t LargestImagePixels = uint64_t{1} << 24;

// Only style 4 looks at userPattern; a style without a case draws solid.
uint16_t PatternOfStyle(int style, uint16_t userPattern) {
  switch (style) {
    case 1:
      return 0xCCCC;  // dotted
    case 2:
      return 0xFC78;  // centre line
    case 3:
      return DashedLinePattern;
    case 4:
      return userPattern;
    default:
      return 0xFFFF;
  }
}

// A range with both ends included, so 3 to 5 has length 3. The 64-bit ends keep Length from
// overflowing even across the full int range.
struct Span {
  int64_t Low = 0;
  int64_t High = 0;
  int64_t Length() const { return High - Low + 1; }
};

Span Ordered(int a, int b) {
  return a <= b ? Span{a, b} : Span{b, a};
}

// The saved image's header: width and height, 16 bits each, low byte first.
void WriteImageHeader(int width, int height, std::vector<uint8_t>& image) {
  // A width of 640 (0x0280) is stored as 0x80, 0x02. The vector must already hold the header
  // bytes.
  image[0] = static_cast<uint8_t>(width & 0xFF);
  image[1] = static_cast<uint8_t>((width >> 8) & 0xFF);
  image[2] = static_cast<uint8_t>(height & 0xFF);
  image[3] = static_cast<uint8_t>((height >> 8) & 0xFF);
}

}  // namespace

GraphicsDevice TheDevice;
DrawingObserver* TheDrawingObserver = nullptr;
ShortLineTable TheShortLines;

// Packs the shape of a short line into one word: bit n is set when step n also moves along the
// shorter axis. The bits share the word with Made, and a line must have fewer than 64 steps for
// the shift to be valid.
uint64_t ShortLineTable::Make(int slot, int dx, int dy) {
  // The walk of the line from the middle of the screen: a step that changes the index by more
  // than the step along the longer axis goes along the shorter one too.
  constexpr int x = ScreenWidth / 2;
  // Starting in the middle leaves room for a short line in every direction.
  constexpr int y = ScreenHeight / 2;
  const LineWalk walk = WalkOfLine(x, y, x + dx, y + dy);
  uint64_t minorSteps = Made;
  int previous = walk.Index;
  // The first pixel visited has no step before it, so -1 keeps it from setting a bit; the second
  // pixel then decides bit 0.
  int step = -1;
  ForEachLinePixel(walk, [&](int index) {
    if (step >= 0 && index - previous != walk.MajorStride) minorSteps |= uint64_t{1} << step;
    previous = index;
    ++step;
  });
  minorSteps_[slot] = minorSteps;
  return minorSteps;
}

std::vector<uint32_t>& XorScratch() {
  return xorScratch;
}

// Each collected pixel must flip exactly once: an index listed twice would be XORed twice and come
// out unchanged. Sorting puts duplicates side by side, as std::unique needs, and the loop stops at
// its end because what lies beyond is leftover.
void FlipCollectedPixels(int colour) {
  std::sort(xorScratch.begin(), xorScratch.end());
  const auto end = std::unique(xorScratch.begin(), xorScratch.end());
  const auto bits = static_cast<uint8_t>(colour & 15);
  for (auto it = xorScratch.begin(); it != end; ++it) TheDevice.Screen.Pixels[*it] ^= bits;
  xorScratch.clear();
}

const Framebuffer& Screen() {
  return TheDevice.Screen;
}
bool GraphicsActive() {
  return TheDevice.Active;
}

void ResetGraphics() {
  // Kept aside because the assignment below replaces Version too, and a restarted count could
  // equal one a front end has already seen.
  const uint64_t version = TheDevice.Screen.Version;
  TheDevice = GraphicsDevice{};
  TheDevice.Screen.Version = version + 1;  // front ends must see the change
  xorScratch.clear();
  if (DrawingObserver* observer = Observer()) [[unlikely]]
    observer->Cleared();
}

void RegisterBGIdriver() {
  TheDevice.DriverRegistered = true;
}
void RegisterBGIfont() {
  TheDevice.FontRegistered = true;
}

// Success or failure is reported only through Result, which GraphResult reads. A refused call
// returns before it changes the state, the active flag or the picture.
void InitGraph(int driver, int mode, std::string_view) {
  if (Host* h = AttachedHost(); h && !h->GraphicsAvailable()) {
    TheDevice.Result = GraphicsNotDetected;
    return;
  }
  // Driver 9 needs mode 2, while driver 0 is accepted with any mode.
  const bool highMode = (driver == 9 && mode == 2) || driver == 0;
  if (!highMode) {
    TheDevice.Result = GraphicsInvalidMode;
    return;
  }
  TheDevice.State = DrawingState{};
  TheDevice.Active = true;
  TheDevice.Result = GraphicsOk;
  ClearDevice();
}

int GraphResult() {
  return TheDevice.Result;
}

// The pixels and drawing state stay as they are; Version rises so that the change of Active gets
// noticed.
void CloseGraph() {
  TheDevice.Active = false;
  ++TheDevice.Screen.Version;
}

// Moves the current position back to the corner but keeps colours, styles and write mode.
void ClearDevice() {
  TheDevice.Screen.Pixels.fill(0);
  TheDevice.State.CurrentX = 0;
  TheDevice.State.CurrentY = 0;
  ++TheDevice.Screen.Version;
  if (DrawingObserver* observer = Observer()) [[unlikely]]
    observer->Cleared();
}

// Only the low four bits count, so 17 selects colour 1.
void SetColor(int colour) {
  TheDevice.State.Colour = colour & 15;
}
int GetColor() {
  return TheDevice.State.Colour;
}

void SetFillStyle(int pattern, int colour) {
  TheDevice.State.FillPattern = pattern;
  TheDevice.State.FillColour = colour & 15;
}

// The pattern is settled here, so later drawing can read it straight from the state. The third
// argument is ignored.
void SetLineStyle(int style, uint16_t pattern, int) {
  TheDevice.State.LineStyle = style;
  TheDevice.State.LinePattern = PatternOfStyle(style, pattern);
}

void SetWriteMode(int mode) {
  TheDevice.State.WriteMode = mode == 1 ? 1 : 0;
}

void Bar(int x1, int y1, int x2, int y2) {
  ++TheDevice.Screen.Version;
  if (DrawingObserver* observer = Observer()) [[unlikely]]
    observer->Bar(x1, y1, x2, y2, TheDevice.State);
  const Span xs = Ordered(x1, x2);
  const Span ys = Ordered(y1, y2);
  // Clipping can leave an empty range: x from -10 to -5 gives left 0 and right -5, and the test
  // below returns.
  const int left = static_cast<int>(std::max<int64_t>(xs.Low, 0));
  const int right = static_cast<int>(std::min<int64_t>(xs.High, ScreenWidth - 1));
  const int top = static_cast<int>(std::max<int64_t>(ys.Low, 0));
  const int bottom = static_cast<int>(std::min<int64_t>(ys.High, ScreenHeight - 1));
  if (left > right || top > bottom) return;
  // Pattern 0 is the empty fill, which paints the background colour.
  const auto colour =
      static_cast<uint8_t>(TheDevice.State.FillPattern == 0 ? 0 : TheDevice.State.FillColour);
  for (int y = top; y <= bottom; ++y) {
    // The pixels of a row are adjacent, so one fill covers them; the added 1 counts the right
    // edge.
    std::memset(&TheDevice.Screen.Pixels[PixelIndex(left, y)], colour, right - left + 1);
  }
}

// Overwrites the pixel whatever the write mode is. The observer hears of points off the screen
// too.
void PlotPixel(int x, int y, int colour) {
  ++TheDevice.Screen.Version;
  if (DrawingObserver* observer = Observer()) [[unlikely]]
    observer->Pixel(x, y, colour & 15);
  if (OnScreenPoint(x, y))
    TheDevice.Screen.Pixels[PixelIndex(x, y)] = static_cast<uint8_t>(colour & 15);
}

// Answers 0 when the image cannot be saved. The side limit keeps both lengths within the header's
// 16 bits; corners (0, 0) and (9, 4) need the header plus 50 bytes, while 5000 by 5000 exceeds the
// pixel limit.
uint32_t ImageSize(int x1, int y1, int x2, int y2) {
  const Span xs = Ordered(x1, x2);
  const Span ys = Ordered(y1, y2);
  if (xs.Length() > 0xFFFF || ys.Length() > 0xFFFF) return 0;
  const uint64_t pixels = static_cast<uint64_t>(xs.Length()) * static_cast<uint64_t>(ys.Length());
  if (pixels > LargestImagePixels) return 0;
  return static_cast<uint32_t>(ImageHeaderSize + pixels);
}

void GetImage(int x1, int y1, int x2, int y2, std::vector<uint8_t>& buffer) {
  // Emptied first, so a refused size leaves a buffer that PutImage ignores.
  buffer.clear();
  const uint32_t size = ImageSize(x1, y1, x2, y2);
  if (size == 0) return;
  const Span xs = Ordered(x1, x2);
  const Span ys = Ordered(y1, y2);
  const auto width = static_cast<uint16_t>(xs.Length());
  const auto height = static_cast<uint16_t>(ys.Length());
  // Pixels off the screen keep this 0, so the image has its full requested size even when partly
  // outside.
  buffer.assign(size, 0);
  WriteImageHeader(width, height, buffer);
  for (int64_t row = 0; row < height; ++row) {
    for (int64_t column = 0; column < width; ++column) {
      const int64_t x = xs.Low + column;
      const int64_t y = ys.Low + row;
      if (OnScreenPoint(x, y)) {
        buffer[ImageHeaderSize + row * width + column] =
            TheDevice.Screen.Pixels[PixelIndex(static_cast<int>(x), static_cast<int>(y))];
      }
    }
  }
  if (DrawingObserver* observer = Observer()) [[unlikely]]
    observer->GotImage(static_cast<int>(xs.Low), static_cast<int>(ys.Low), buffer);
}

// Builds the layout GetImage produces from bare pixels, row by row. The result is empty unless the
// pixel count matches width times height exactly.
std::vector<uint8_t> MakeImage(int width, int height, const std::vector<uint8_t>& pixels) {
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return {};
  const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (count > LargestImagePixels || pixels.size() != count) return {};
  std::vector<uint8_t> image(ImageHeaderSize + count);
  WriteImageHeader(width, height, image);
  for (uint64_t i = 0; i < count; ++i) image[ImageHeaderSize + i] = pixels[i] & 15;
  return image;
}

void PutImage(int x, int y, const std::vector<uint8_t>& buffer, int op) {
  ++TheDevice.Screen.Version;
  if (buffer.size() < ImageHeaderSize) return;
  const int64_t width = buffer[0] | (buffer[1] << 8);
  const int64_t height = buffer[2] | (buffer[3] << 8);
  // The header is checked against the real length, so the loops cannot read past the end; extra
  // bytes are tolerated.
  if (buffer.size() < ImageHeaderSize + static_cast<uint64_t>(width * height)) return;
  if (DrawingObserver* observer = Observer()) [[unlikely]]
    observer->PutImage(x, y, buffer, op);
  for (int64_t row = 0; row < height; ++row) {
    // Added in 64 bits, so a position near the int limit cannot wrap round onto the screen.
    const int64_t screenY = int64_t{y} + row;
    if (screenY < 0 || screenY >= ScreenHeight) continue;
    for (int64_t column = 0; column < width; ++column) {
      const int64_t screenX = int64_t{x} + column;
      if (screenX < 0 || screenX >= ScreenWidth) continue;
      const uint8_t source = buffer[ImageHeaderSize + row * width + column] & 15;
      uint8_t& target =
          TheDevice.Screen.Pixels[PixelIndex(static_cast<int>(screenX), static_cast<int>(screenY))];
      switch (op) {
        case 1:
          // Putting the same image twice with this operation restores what was there.
          target ^= source;
          break;
        case 2:
          target |= source;
          break;
        case 3:
          target &= source;
          break;
        case 4:
          // Inverts the four colour bits, so 5 becomes 10; the old pixel plays no part.
          target = static_cast<uint8_t>(~source & 15);
          break;
        default:
          target = source;
          break;
      }
    }
  }
}

}  // namespace korvanex
