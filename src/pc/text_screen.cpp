// The 80 x 25 text screen: cells, cursor and writing with the PC's wrapping and scrolling.
#include "pc/text_screen.h"

#include <algorithm>

namespace korvanex {

namespace {
// Holds the cells, cursor and colour, and changes them as text is written: Write sorts out the two
// control bytes, PutRaw stores a character and advances, LineFeed moves down or scrolls. Each step
// leaves the cursor inside the screen, which the unchecked cell indexing relies on.
constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t LineFeedCode = 10;
constexpr uint8_t BlinkBit = 128;
}  // namespace

void TextScreen::Reset() {
  // Assigning a fresh screen sets the version back to 0, so the old count is carried over.
  const uint64_t version = version_;
  *this = TextScreen{};
  version_ = version + 1;
}

void TextScreen::ClrScr() {
  cells_.fill(TextCell{' ', attribute_});
  column_ = 1;
  row_ = 1;
  Changed();
}

void TextScreen::GotoXY(int column, int row) {
  if (column < 1 || column > Columns || row < 1 || row > Rows) return;
  column_ = column;
  row_ = row;
  Changed();
}

void TextScreen::TextColor(int colour) {
  const auto value = static_cast<uint8_t>(colour);
  // Colour 17 gives 129, colour 1 with blink; 256 has already become 0 as a byte.
  attribute_ = static_cast<uint8_t>((value & 15) | (value > 15 ? BlinkBit : 0));
}

void TextScreen::Write(std::string_view cp437) {
  for (const char c : cp437) {
    const auto code = static_cast<uint8_t>(c);
    if (code == CarriageReturn) {
      column_ = 1;
    } else if (code == LineFeedCode) {
      LineFeed();
    } else {
      PutRaw(code);
    }
  }
  Changed();
}

void TextScreen::WriteLine(std::string_view cp437) {
  Write(cp437);
  Write("\r\n");
}

void TextScreen::HideCursor() {
  cursorVisible_ = false;
  Changed();
}

void TextScreen::ShowCursor() {
  cursorVisible_ = true;
  Changed();
}

void TextScreen::PutRaw(uint8_t character) {
  cells_[(row_ - 1) * Columns + (column_ - 1)] = TextCell{character, attribute_};
  // The wrap comes at once, so a character at column 80 of row 25 scrolls the screen immediately.
  if (++column_ > Columns) {
    column_ = 1;
    LineFeed();
  }
}

void TextScreen::LineFeed() {
  if (row_ < Rows) {
    ++row_;
    return;
  }
  // Past the bottom row the screen moves up one row and a blank row comes in.
  std::copy(cells_.begin() + Columns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - Columns, cells_.end(), TextCell{' ', attribute_});
}

}  // namespace korvanex
