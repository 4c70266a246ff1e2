// Capturing the shared screens for the runner's outputs.
#include "inspection/captures.h"

#include <span>
#include <string_view>

#include "pc/cp437.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/text_render.h"

namespace korvanex {
namespace {

// Colour indices in the standard palette.
RgbImage InPalette(std::span<const uint8_t> indices, int width, int height) {
  RgbImage image{width, height, {}};
  image.Pixels.reserve(indices.size());
  // The mask keeps the lookup within 16 colours: an index of 17 is drawn as colour 1.
  for (const uint8_t index : indices) image.Pixels.push_back(StandardPalette[index & 15]);
  return image;
}

}  // namespace

RgbImage ScreenPicture() {
  if (GraphicsActive()) return InPalette(Screen().Pixels, ScreenWidth, ScreenHeight);
  const TextImage text = RenderText(Text(), true);
  return InPalette(text.Pixels, TextImageWidth, TextImageHeight);
}

std::vector<uint8_t> ScreenDumpBytes() {
  if (GraphicsActive()) {
    const Framebuffer& screen = Screen();
    // One byte a pixel, as stored: the indices are not masked as they are for the picture.
    return {screen.Pixels.begin(), screen.Pixels.end()};
  }
  std::vector<uint8_t> bytes;
  bytes.reserve(TextScreen::Columns * TextScreen::Rows * 2);
  for (const TextCell& cell : Text().Cells()) {
    // Two bytes a cell, the character and then its attribute, with no header to tell this form
    // from the graphics one.
    bytes.push_back(cell.Character);
    bytes.push_back(cell.Attribute);
  }
  return bytes;
}

std::string TextScreenUtf8() {
  std::string lines;
  const TextScreen& text = Text();
  // Reads the text screen even while graphics are active. Cells count from 1, blanks at a row's
  // end are kept, and every row ends in a newline, the last one too.
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    std::string cp437;
    for (int column = 1; column <= TextScreen::Columns; ++column) {
      cp437 += static_cast<char>(text.Cell(column, row).Character);
    }
    lines += Cp437ToUtf8(cp437);
    lines += '\n';
  }
  return lines;
}

}  // namespace korvanex
