// Drawing the text screen as a picture for the front ends: 8 x 16 pixel cells on 640 x 400.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/text_screen.h"

namespace korvanex {

inline constexpr int TextCellWidth = 8;
inline constexpr int TextCellHeight = 16;
inline constexpr int TextImageWidth = TextScreen::Columns * TextCellWidth;  // 640
inline constexpr int TextImageHeight = TextScreen::Rows * TextCellHeight;   // 400

// A picture of colour indices 0..15 (the standard palette of graphics.h), rows top to bottom.
struct TextImage {
  std::vector<uint8_t> Pixels = std::vector<uint8_t>(TextImageWidth * TextImageHeight, 0);
  uint8_t At(int x, int y) const { return Pixels[y * TextImageWidth + x]; }
};

// Draws every cell's 8 x 8 shape doubled in height, in its foreground colour on black. In the
// blink phase "off" (blinkOn false) the characters of blinking cells are left out and the cursor
// is not drawn; in the phase "on" a shown cursor underlines its cell on the cell's last two pixel
// rows, in the cell's colour.
void RenderText(const TextScreen& screen, bool blinkOn, TextImage& image);
TextImage RenderText(const TextScreen& screen, bool blinkOn);

// The text screen's picture kept up to date: each update draws again only the cells whose
// character, colour, blinking or cursor look different from the last update (the same pictures as
// RenderText).
class TextPicture {
 public:
  void Update(const TextScreen& screen, bool blinkOn);
  const TextImage& Image() const { return image_; }

 private:
  // How one cell looks: its character and colour, whether its character is hidden by the blink,
  // whether the cursor underlines it.
  struct CellLook {
    uint8_t Character = 0;
    uint8_t Colour = 0;
    bool Hidden = false;
    bool Cursor = false;
    bool operator==(const CellLook&) const = default;
  };

  TextImage image_;
  std::vector<CellLook> drawn_;  // empty until the first update
};

}  // namespace korvanex
