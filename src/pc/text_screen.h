// The 80 x 25 text screen: code page 437 cells with colour attributes, a cursor, and writing at it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace korvanex {

struct TextCell {
  uint8_t Character = ' ';
  uint8_t Attribute = 7;  // foreground 0..15, +128 blink; background 0
};

class TextScreen {
 public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;

  // Power-on: blank screen in colour 7, cursor at (1, 1) and shown. The version keeps growing.
  void Reset();
  // Clears every cell to a blank in the current colour; the cursor goes to (1, 1).
  void ClrScr();
  // Cursor to column (1..80), row (1..25); values outside are ignored.
  void GotoXY(int column, int row);
  // Current colour: 0..15; a colour above 15 gives its low four bits plus the blink bit (the colour
  // is taken as a byte, as the PC's text attribute is).
  void TextColor(int colour);
  // Writes characters at the cursor in the current colour. Every byte is drawn as its code page 437
  // shape except 13 (carriage return: column 1) and 10 (line feed: one row down); 7, 8 and 9 are
  // drawn too, not rung, backspaced or tabbed. Writing column 80 moves the cursor to the next row;
  // past row 25 the screen scrolls up and a blank row in the current colour comes in.
  void Write(std::string_view cp437);
  // Write followed by a line end (carriage return and line feed).
  void WriteLine(std::string_view cp437);
  void HideCursor();  // start line 12, end line 0
  void ShowCursor();  // start line 12, end line 14

  // The cursor's shape in scan lines of the 16-line character cell; a start line below the end line
  // shows it, a start line after the end line hides it.
  static constexpr int CursorStartLine = 12;
  static constexpr int ShownCursorEndLine = 14;
  static constexpr int HiddenCursorEndLine = 0;
  int CursorEndLine() const { return cursorVisible_ ? ShownCursorEndLine : HiddenCursorEndLine; }

  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  bool CursorVisible() const { return cursorVisible_; }
  uint8_t Attribute() const { return attribute_; }
  const TextCell& Cell(int column, int row) const {
    return cells_[(row - 1) * Columns + (column - 1)];
  }
  const std::array<TextCell, Columns * Rows>& Cells() const { return cells_; }
  // Grows on every change, so a front end can tell whether to repaint.
  uint64_t Version() const { return version_; }

 private:
  void PutRaw(uint8_t character);
  void LineFeed();
  void Changed() { ++version_; }

  std::array<TextCell, Columns * Rows> cells_{};
  int column_ = 1;
  int row_ = 1;
  uint8_t attribute_ = 7;
  bool cursorVisible_ = true;
  uint64_t version_ = 0;
};

}  // namespace korvanex
