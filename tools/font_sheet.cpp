// Draws the small stroked font at the sizes the screens use and saves a PNG of it to look at.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/graphics.h"

namespace {

using namespace korvanex;

// Returns false if the file cannot be opened or libpng reports an error. libpng signals errors by
// jumping back to the setjmp point, so the write calls below carry no checks of their own. An
// existing file at path is overwritten.
bool SavePng(const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Three bytes per pixel, matching the 8-bit RGB declared in the header; the one buffer is
  // refilled for each row.
  std::vector<png_byte> row(ScreenWidth * 3);
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      // The mask keeps the palette index within 0..15. The entry is packed as 0xRRGGBB, so the
      // shifts by 16, 8 and 0 yield red, green and blue in the order PNG expects.
      const uint32_t rgb = StandardPalette[Screen().At(x, y) & 15];
      row[x * 3] = static_cast<png_byte>(rgb >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(rgb);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}

// Gives 110 characters: the 95 printable ASCII ones, then 15 single-byte codes outside that range.
// The order matters to the "big" sheet, whose start argument is an index into this string: 0 is
// the space, 95 is 0x84.
std::string AllCharacters() {
  std::string text;
  for (int c = 32; c < 127; ++c) text += static_cast<char>(c);
  for (int c : {0x84, 0x94, 0x81, 0x8E, 0x99, 0x9A, 0xE1, 0xFD, 0xAB, 15, 16, 17, 127, 233, 253}) {
    text += static_cast<char>(c);
  }
  return text;
}

// Writes text in lines that fit the screen width at the current size.
int WriteWrapped(int y, const std::string& text, int lineHeight) {
  std::string line;
  for (char c : text) {
    // The width is measured with the next character already added, so a line is drawn before it
    // would overflow. The 4 pixels cover the left margin of 2 and the same on the right.
    if (TextWidth(line + c) > ScreenWidth - 4) {
      OutTextXY(2, y, line);
      y += lineHeight;
      line.clear();
    }
    line += c;
  }
  // The loop draws a line only when the next character does not fit, so the last one is still
  // pending here. The returned y lies one line below it, which lets callers stack blocks.
  OutTextXY(2, y, line);
  return y + lineHeight;
}

}  // namespace

// Arguments are the sheet name, the output path and, for "big", a start index. An unknown sheet
// name draws nothing, yet the screen is still saved.
int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "sheet";
  const std::string out = argc > 2 ? argv[2] : "font_sheet.png";
  InitGraph(9, 2, "");
  SetFillStyle(1, 0);
  const std::string all = AllCharacters();
  if (which == "sheet") {
    int y = 0;
    SetColor(15);
    SetUserCharSize(6, 4, 6, 4);
    y = WriteWrapped(y, all, 16);
    SetColor(14);
    // 3/2 is the same ratio as the 6/4 above, so both blocks are drawn at 1.5 times the base size.
    SetUserCharSize(3, 2, 3, 2);
    y = WriteWrapped(y + 4, all, 16);
    SetColor(11);
    SetUserCharSize(5, 2, 5, 2);
    y = WriteWrapped(y + 4, all, 26);
  } else if (which == "big") {
    // 31/3 as the gravity letters; argv[3] picks the first character.
    const int first = argc > 3 ? std::stoi(argv[3]) : 0;
    SetUserCharSize(31, 3, 31, 3);
    SetColor(15);
    int index = first;
    for (int row = 0; row < 4 && index < static_cast<int>(all.size()); ++row) {
      std::string line;
      // index advances only when a character is accepted, so one that does not fit begins the next
      // row.
      while (index < static_cast<int>(all.size()) && TextWidth(line + all[index]) < 630) {
        line += all[index++];
      }
      OutTextXY(4, row * 115 + 4, line);
    }
  } else if (which == "gravity") {
    // The gravity announcement's growing letters, and the end box.
    const std::string gravityText = " Gravitation!!!";
    // The text has 15 characters including its leading space, one per pass. k runs from 3 to 31,
    // so the scale k/3 grows from 1 to 31/3 while the circle's radius shrinks from 375 to 25.
    for (int i = 1; i <= 15; ++i) {
      const int k = 2 * i + 1;
      SetUserCharSize(k, 3, k, 3);
      SetColor(1);
      Circle(320, 240, 25 * (16 - i));
      SetColor(4);
      // Drawn first and two pixels lower right, so the colour 15 letter covers it and leaves a
      // shadow.
      OutTextXY(2 * i * i + 65, k + 174, gravityText.substr(i - 1, 1));
      SetColor(15);
      OutTextXY(2 * i * i + 63, k + 172, gravityText.substr(i - 1, 1));
    }
    SetFillStyle(1, 1);
    Bar(200, 300, 430, 350);
    SetFillStyle(1, 0);
    SetUserCharSize(7, 3, 7, 2);
    SetColor(15);
    Rectangle(200, 300, 430, 350);
    OutTextXY(272, 307, "Korvanex");
    // Repeating the word one pixel to the right thickens its vertical strokes.
    OutTextXY(273, 307, "Korvanex");
    SetColor(11);
    OutTextXY(252, 310, "\x0F");
    // In BGI, mode 1 XORs the strokes with the pixels beneath; mode 0 is restored afterwards so
    // later drawing overwrites again.
    SetWriteMode(1);
    SetColor(9);
    OutTextXY(380, 307, "\xAB&");
    SetWriteMode(0);
  } else if (which == "screens") {
    SetColor(15);
    SetUserCharSize(3, 2, 3, 2);
    OutTextXY(5, 300, "0..9  : Level");
    OutTextXY(5, 330, "ESC  : Pause/Ende");
    OutTextXY(5, 350, "^ESC : Boss Key");
    OutTextXY(5, 395, "T    : Ton");
    OutTextXY(5, 415, "S    : Spieler");
    OutTextXY(5, 435, "B    : Bremse");
    OutTextXY(130, 395, "selten");
    OutTextXY(130, 415, "1");
    OutTextXY(130, 435, "1/8");
    SetColor(14);
    OutTextXY(138, 415, "-1");
    SetColor(15);
    OutTextXY(220, 300, "Drehen:");
    OutTextXY(220, 320, "Schub:");
    OutTextXY(220, 340, "Stand:");
    OutTextXY(220, 360, "Feuer:");
    OutTextXY(220, 380, "Bombe:");
    OutTextXY(220, 400, "Siegfried:");
    OutTextXY(220, 420, "Neu: ENTER");
    OutTextXY(220, 440, "Gravitation: ROLLEN");
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // \x11 would absorb the 4. The \x84 before "chster" is split for the same reason, as c is a
    // hex digit.
    OutTextXY(310, 300,
              "\x11"
              "4 6\x10");
    OutTextXY(310, 400, "SHIFT");
    SetColor(14);
    OutTextXY(370, 300, "1, 3");
    OutTextXY(370, 400, "L.SHIFT");
    SetColor(15);
    OutTextXY(465, 300, "Punkte (aktiv):");
    OutTextXY(440, 445, "+");
    SetColor(12);
    OutTextXY(453, 445, "\x7F");
    SetColor(15);
    OutTextXY(460, 445, " je 3000 Punkte");
    SetColor(12);
    OutTextXY(250, 15, "KORVANEX");
    SetColor(15);
    OutTextXY(195, 40, "H I G H   S C O R E S");
    SetColor(7);
    OutTextXY(45, 70, " 1.");
    OutTextXY(70, 70, "Siegfried");
    OutTextXY(157, 70, " 12000");
    OutTextXY(208, 70, "  5\xFD");
    OutTextXY(245, 70, "(21.12.126)");
    SetUserCharSize(7, 1, 7, 1);
    SetColor(12);
    OutTextXY(0, 40 + 60, "\x0F");
    SetUserCharSize(6, 3, 6, 3);
    SetColor(15);
    OutTextXY(330, 120,
              "N\x84"
              "chster Level:  12");
    SetUserCharSize(5, 3, 5, 3);
    OutTextXY(330, 160, "-= Bonuspunkte =-");
    OutTextXY(330, 190, "Punkte bisher =");
    SetColor(12);
    SetUserCharSize(6, 4, 6, 4);
    // OutText continues from the current position and moves it on, so pieces in different colours
    // join up without computed offsets. Their order therefore sets the layout.
    MoveTo(0, 467);
    for (int i = 0; i < 5; ++i) OutText("\x7F");
    SetColor(15);
    OutText(" 65535");
    OutText(" 100%");
    SetColor(12);
    OutText(" \xE9");
    SetColor(14);
    MoveTo(502, 467);
    OutText("12345 ");
    OutText("75% ");
    SetColor(12);
    for (int i = 0; i < 5; ++i) OutText("\x7F");
    SetColor(1);
    Line(0, 469, 639, 469);
    Line(151, 460, 151, 479);
    Line(487, 460, 487, 479);
  }
  return SavePng(out.c_str()) ? 0 : 1;
}
