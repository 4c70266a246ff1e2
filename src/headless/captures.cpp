// Capturing the shared screens for the runner's outputs.
#include "headless/captures.h"

#include <string_view>

#include "shell/cp437.h"
#include "shell/graphics.h"
#include "shell/machine.h"
#include "shell/text_render.h"

namespace korvanex {
namespace {

// The mask keeps an index inside the sixteen palette entries, so a pixel value of 17 would come
// out as colour 1.
RgbImage GraphicsPicture() {
  const Framebuffer& screen = Screen();
  RgbImage image{ScreenWidth, ScreenHeight, {}};
  image.Pixels.reserve(screen.Pixels.size());
  for (const uint8_t index : screen.Pixels) image.Pixels.push_back(StandardPalette[index & 15]);
  return image;
}

// The cells are rendered to pixels first, so this picture has the text image's size and not that
// of the graphics screen.
RgbImage TextPicture() {
  const TextImage text = RenderText(Text(), true);
  RgbImage image{TextImageWidth, TextImageHeight, {}};
  image.Pixels.reserve(text.Pixels.size());
  for (const uint8_t index : text.Pixels) image.Pixels.push_back(StandardPalette[index & 15]);
  return image;
}

}  // namespace

RgbImage ScreenPicture() {
  return GraphicsActive() ? GraphicsPicture() : TextPicture();
}

// Graphics mode gives one unmasked byte per pixel, text mode two per cell, character before
// attribute. Nothing in the bytes tells which, so a reader must know the mode.
std::vector<uint8_t> ScreenDumpBytes() {
  if (GraphicsActive()) {
    const Framebuffer& screen = Screen();
    return {screen.Pixels.begin(), screen.Pixels.end()};
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(TextScreen::Columns * TextScreen::Rows * 2);
  for (const TextCell& cell : Text().Cells()) {
    bytes.push_back(cell.Character);
    bytes.push_back(cell.Attribute);
  }
  return bytes;
}

// Reads the text screen even while graphics are active.
std::string TextScreenUtf8() {
  std::string lines;
  const TextScreen& text = Text();
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    std::string cp437;
    for (int column = 1; column <= TextScreen::Columns; ++column) {
      cp437 += static_cast<char>(text.Cell(column, row).Character);
    }
    // Converted a whole row at a time; trailing blanks stay, and the last row ends in a newline
    // too.
    lines += Cp437ToUtf8(cp437);
    lines += '\n';
  }
  return lines;
}

}  // namespace korvanex
