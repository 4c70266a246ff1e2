// Draws the text screen's cells with the 8 x 8 character shapes into a 640 x 400 picture.
#include "pc/text_render.h"

#include <algorithm>

#include "pc/cp437_shapes.h"

namespace korvanex {
namespace {

// Turns a text screen's 1-based cells into colour indices, either the whole picture at once or, in
// TextPicture, just the cells whose look changed. Both ways go through DrawCell, which overwrites
// all 8 x 16 pixels of its cell, so DrawCursor has to come after it. TextPicture keeps its picture
// and the looks last drawn between updates, and a new blink phase or a moved cursor counts as a
// changed look.
constexpr uint8_t BlinkBit = 128;
// The cursor underlines the last two of the cell's 16 pixel rows.
constexpr int CursorFirstRow = TextCellHeight - 2;

void DrawCell(const TextCell& cell, int column, int row, bool blinkOn, TextImage& image) {
  const auto colour = static_cast<uint8_t>(cell.Attribute & 15);
  const bool hidden = (cell.Attribute & BlinkBit) && !blinkOn;
  const auto& shape = Cp437Shapes()[cell.Character];
  const int left = (column - 1) * TextCellWidth;
  const int top = (row - 1) * TextCellHeight;
  for (int y = 0; y < TextCellHeight; ++y) {
    // Each shape byte serves two pixel rows: y = 6 and y = 7 both read byte 3. A hidden character
    // becomes zero bits, so its old pixels are painted black.
    const uint8_t bits = hidden ? 0 : shape[y / 2];
    uint8_t* line = &image.Pixels[(top + y) * TextImageWidth + left];
    // The highest bit is the leftmost pixel: 0x81 lights x = 0 and x = 7.
    for (int x = 0; x < TextCellWidth; ++x) line[x] = (bits & (0x80 >> x)) ? colour : 0;
  }
}

void DrawCursor(const TextScreen& screen, TextImage& image) {
  const TextCell& cell = screen.Cell(screen.CursorColumn(), screen.CursorRow());
  const auto colour = static_cast<uint8_t>(cell.Attribute & 15);
  const int left = (screen.CursorColumn() - 1) * TextCellWidth;
  const int top = (screen.CursorRow() - 1) * TextCellHeight;
  for (int y = CursorFirstRow; y < TextCellHeight; ++y) {
    uint8_t* line = &image.Pixels[(top + y) * TextImageWidth + left];
    std::fill(line, line + TextCellWidth, colour);
  }
}

}  // namespace

void RenderText(const TextScreen& screen, bool blinkOn, TextImage& image) {
  image.Pixels.resize(TextImageWidth * TextImageHeight);
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    for (int column = 1; column <= TextScreen::Columns; ++column) {
      DrawCell(screen.Cell(column, row), column, row, blinkOn, image);
    }
  }
  if (blinkOn && screen.CursorVisible()) DrawCursor(screen, image);
}

void TextPicture::Update(const TextScreen& screen, bool blinkOn) {
  // The first update draws every cell, because a fresh CellLook equals that of a real cell with
  // character 0 in colour 0, which would be skipped.
  const bool full = drawn_.empty();
  drawn_.resize(static_cast<size_t>(TextScreen::Columns) * TextScreen::Rows);
  const bool cursorShows = blinkOn && screen.CursorVisible();
  for (int row = 1; row <= TextScreen::Rows; ++row) {
    for (int column = 1; column <= TextScreen::Columns; ++column) {
      const TextCell& cell = screen.Cell(column, row);
      // The cell the cursor has left differs too, and redrawing it wipes the old underline.
      const bool cursorHere =
          cursorShows && column == screen.CursorColumn() && row == screen.CursorRow();
      const CellLook look{cell.Character, static_cast<uint8_t>(cell.Attribute & 15),
                          (cell.Attribute & BlinkBit) != 0 && !blinkOn, cursorHere};
      CellLook& drawn = drawn_[static_cast<size_t>(row - 1) * TextScreen::Columns + column - 1];
      if (!full && look == drawn) continue;
      drawn = look;
      DrawCell(cell, column, row, blinkOn, image_);
      if (cursorHere) DrawCursor(screen, image_);
    }
  }
}

TextImage RenderText(const TextScreen& screen, bool blinkOn) {
  TextImage image;
  RenderText(screen, blinkOn, image);
  return image;
}

}  // namespace korvanex
