// The small stroked font: icon outlines, widths and advances, cells, metrics and XOR text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pc/graphics.h"
#include "pc/stroke_font.h"
#include "screen_test_support.h"

namespace korvanex {
namespace {

using testing::LitPixels;
using testing::Pixels;

// Every character the screens draw.
std::string RequiredCharacters() {
  std::string text;
  for (int c = 32; c <= 126; ++c) text += static_cast<char>(c);
  // With the 95 printable characters these make 109. A test below takes bytes outside this set as
  // unknown, so a newly drawn character has to be added here too.
  for (int c : {0x84, 0x94, 0x81, 0x8E, 0x99, 0x9A, 0xE1, 0xFD, 0xAB, 15, 16, 17, 127, 233}) {
    text += static_cast<char>(c);
  }
  return text;
}

// The drawing state is shared by the whole program, so it is reset before and after each test.
// Justification 0, 2 makes the coordinates given to OutTextXY the left top corner of the text's
// cell, which the sums below rely on.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGraphics();
    InitGraph(9, 2, "");
    SetTextStyle(2, 0, 0);
    SetTextJustify(0, 2);
  }
  void TearDown() override { ResetGraphics(); }
};

struct Icon {
  uint8_t code;
  int advance;
  std::vector<std::vector<std::pair<int, int>>> strokes;  // font units, y up from the base line
};

const std::vector<Icon>& Icons() {
  static const std::vector<Icon> icons = {
      {127, 6, {{{2, 6}, {4, 0}, {0, 0}, {2, 6}}}},
      {233,
       6,
       {{{1, 4},
         {1, 3},
         {0, 2},
         {0, 1},
         {1, 0},
         {3, 0},
         {4, 1},
         {4, 2},
         {3, 3},
         {3, 4},
         {4, 4},
         {4, 6},
         {0, 6},
         {0, 4},
         {1, 4}}}},
      {15,
       6,
       {{{6, 7}, {0, 1}},
        {{4, 7}, {4, 3}},
        {{2, 5}, {6, 5}},
        {{2, 7}, {6, 3}},
        {{6, 6}, {2, 4}},
        {{2, 6}, {6, 4}},
        {{3, 7}, {5, 3}},
        {{5, 7}, {4, 5}, {3, 2}},
        {{1, 3}, {4, 5}, {3, 3}},
        {{4, 5}, {0, 2}}}},
      {16, 4, {{{0, 5}, {0, 1}, {3, 3}, {0, 5}}}},
      {17, 4, {{{3, 5}, {3, 1}, {0, 3}, {3, 5}}}},
      {253, 4, {{{0, 5}, {0, 6}, {2, 6}, {2, 5}, {0, 3}, {2, 3}}}},
  };
  return icons;
}

TEST_F(FontTest, IconsAreExactlyTheirOutlines) {
  constexpr int scale = 5;
  constexpr int left = 200;
  constexpr int top = 100;
  for (const Icon& icon : Icons()) {
    ClearDevice();
    SetColor(15);
    for (const auto& stroke : icon.strokes) {
      for (size_t i = 1; i < stroke.size(); ++i) {
        // The base line lies 8 units below the cell's top, and font y grows upwards but screen y
        // downwards. Point (2, 6) of code 127 lands on 200 + 5 * 2 = 210 and 100 + 5 * (8 - 6) =
        // 110. A whole scale leaves nothing to round.
        Line(left + scale * stroke[i - 1].first, top + scale * (8 - stroke[i - 1].second),
             left + scale * stroke[i].first, top + scale * (8 - stroke[i].second));
      }
    }
    const Pixels expected = LitPixels();
    ClearDevice();
    SetUserCharSize(scale, 1, scale, 1);
    OutTextXY(left, top, std::string(1, static_cast<char>(icon.code)));
    EXPECT_EQ(LitPixels(), expected) << "character " << int{icon.code};
    SetUserCharSize(1, 1, 1, 1);
    EXPECT_EQ(TextWidth(std::string(1, static_cast<char>(icon.code))), icon.advance)
        << "character " << int{icon.code};
  }
}

TEST_F(FontTest, ShipIconApexAndBaseAtStatusLineSize) {
  // The ship icon in the status line: apex 2 units right of the cell, base on row 479.
  SetUserCharSize(6, 4, 6, 4);
  SetColor(12);
  // At 6/4 the apex (2, 6) lands on x = 2 * 1.5 = 3 and y = 467 + 2 * 1.5 = 470. The base is 4
  // units long, so it covers x 0 to 6 on row 467 + 8 * 1.5 = 479.
  OutTextXY(0, 467, "\x7F");
  EXPECT_EQ(Screen().At(3, 470), 12);
  for (int x = 0; x <= 6; ++x) EXPECT_EQ(Screen().At(x, 479), 12);
  EXPECT_EQ(TextWidth("\x7F"), 9);
}

TEST_F(FontTest, StatusLineMetrics) {
  // At 6/4 the capitals fill rows 470 to 479 for text placed at 467, and the status line's score
  // stands where the blinking score is put: 9 pixels an icon, 9 for the blank.
  SetUserCharSize(6, 4, 6, 4);
  OutTextXY(10, 467, "HEIKO");
  int topRow = ScreenHeight;
  int bottomRow = -1;
  for (const auto& [x, y] : LitPixels()) {
    topRow = std::min(topRow, y);
    bottomRow = std::max(bottomRow, y);
  }
  EXPECT_EQ(topRow, 470);
  EXPECT_EQ(bottomRow, 479);
  for (int lives = 0; lives <= 4; ++lives) {
    MoveTo(0, 467);
    for (int i = 0; i <= lives; ++i) OutText("\x7F");
    EXPECT_EQ(GetX() + TextWidth(" "), lives * 9 + 18);
  }
}

// Strokes may fall short of their band by up to 2 pixels, half a font unit, but not leave it. For
// "gjpqy," the lowest pixel must be from -8 to -6 and the highest from 22 to 24, counted up from
// the base line.
TEST_F(FontTest, DescendersAndAccentsStayInTheirBands) {
  SetUserCharSize(4, 1, 4, 1);  // 4 pixels a unit: base line at top + 32
  struct Case {
    const char* text;
    int lowestUnit;   // below the base line
    int highestUnit;  // above the base line
  };
  const Case cases[] = {{"gjpqy,", -2, 6},
                        {"\x84\x94\x81", 0, 6},
                        {"\x8E\x99\x9A", 0, 8},
                        {"ace", 0, 4},
                        {"HEX", 0, 6}};
  for (const Case& c : cases) {
    ClearDevice();
    OutTextXY(20, 100, c.text);
    int lowest = 1000;
    int highest = -1000;
    for (const auto& [x, y] : LitPixels()) {
      const int up = 100 + 32 - y;  // pixels above the base line
      lowest = std::min(lowest, up);
      highest = std::max(highest, up);
    }
    EXPECT_GE(lowest, c.lowestUnit * 4) << c.text;
    EXPECT_LE(lowest, c.lowestUnit * 4 + 2) << c.text;
    EXPECT_LE(highest, c.highestUnit * 4) << c.text;
    EXPECT_GE(highest, c.highestUnit * 4 - 2) << c.text;
  }
}

TEST_F(FontTest, EveryRequiredCharacterDrawsInsideItsCell) {
  struct Scale {
    int multX, divX, multY, divY;
  };
  for (const Scale s : {Scale{6, 4, 6, 4}, Scale{3, 1, 3, 1}, Scale{31, 3, 31, 3}}) {
    SetUserCharSize(s.multX, s.divX, s.multY, s.divY);
    // Ten units, 8 above the base line and 2 below, rounded up to whole pixels: 6/4 gives (60 + 3)
    // / 4 = 15, and 31/3 gives (310 + 2) / 3 = 104.
    const int cellHeight = (10 * s.multY + s.divY - 1) / s.divY;
    for (const char c : RequiredCharacters()) {
      ClearDevice();
      const std::string text(1, c);
      OutTextXY(100, 50, text);
      const Pixels lit = LitPixels();
      const int code = static_cast<uint8_t>(c);
      if (c == ' ') {
        EXPECT_TRUE(lit.empty());
        continue;
      }
      EXPECT_FALSE(lit.empty()) << "character " << code;
      EXPECT_GT(TextWidth(text), 0) << "character " << code;
      for (const auto& [x, y] : lit) {
        EXPECT_GE(x, 100) << "character " << code;
        // The right edge itself is allowed, since a stroke may end exactly on the advance: code 15
        // has points at x = 6 and an advance of 6.
        EXPECT_LE(x, 100 + TextWidth(text)) << "character " << code;
        EXPECT_GE(y, 50) << "character " << code;
        EXPECT_LE(y, 50 + cellHeight) << "character " << code;
      }
    }
  }
}

TEST_F(FontTest, UnknownBytesDrawNothingAndTakeNoRoom) {
  const std::string required = RequiredCharacters();
  SetUserCharSize(3, 1, 3, 1);
  // The unknown bytes are drawn over each other without clearing, so one look at the end covers
  // them all. Byte 0 is among them; a std::string of length 1 carries it without ending there.
  for (int code = 0; code < 256; ++code) {
    if (required.find(static_cast<char>(code)) != std::string::npos) continue;
    const std::string text(1, static_cast<char>(code));
    OutTextXY(100, 100, text);
    EXPECT_EQ(TextWidth(text), 0) << "byte " << code;
    EXPECT_EQ(TextWidth("A" + text + "B"), TextWidth("AB")) << "byte " << code;
  }
  EXPECT_TRUE(LitPixels().empty());
}

TEST_F(FontTest, TextWidthIsWhatOutTextAdvances) {
  // Two literals are split after a hex escape because such an escape takes in all hex digits that
  // follow: the c of "chster" or the 4 would otherwise become part of the character code.
  const char* texts[] = {"",
                         "0..9  : Level",
                         "Gravitation: ROLLEN",
                         "N\x84"
                         "chster Level:  12",
                         " je 3000 Punkte",
                         "\x11"
                         "4 6\x10",
                         "H I G H   S C O R E S",
                         "(21.12.126)",
                         "\x7F\x7F\x7F 65535 100% \xE9",
                         "\xAB&"};
  struct Scale {
    int multX, divX, multY, divY;
  };
  const Scale scales[] = {{3, 3, 3, 3}, {6, 4, 6, 4},   {3, 2, 3, 2}, {5, 3, 5, 3},
                          {7, 3, 7, 2}, {31, 3, 31, 3}, {5, 2, 5, 2}, {1, 7, 1, 7}};
  for (const Scale& s : scales) {
    SetUserCharSize(s.multX, s.divX, s.multY, s.divY);
    for (const char* text : texts) {
      MoveTo(17, 200);
      OutText(text);
      EXPECT_EQ(GetX(), 17 + TextWidth(text)) << text << " at " << s.multX << "/" << s.divX;
      EXPECT_EQ(GetY(), 200);
    }
  }
  // The width is the rounded sum of the advances, so long texts do not drift.
  SetUserCharSize(1, 1, 1, 1);
  // Four letters at 1/1 give four advances in font units. If A took 5 units, 40 letters at 3/2
  // would be 20 * 10 * 3 / 2 = 300 pixels, while rounding 7.5 up for each letter would give 320.
  const int unitsOfA = TextWidth(std::string(4, 'A'));
  SetUserCharSize(3, 2, 3, 2);
  EXPECT_EQ(TextWidth(std::string(40, 'A')), unitsOfA * 10 * 3 / 2);
}

TEST_F(FontTest, JustificationPlacesTheCell) {
  SetUserCharSize(3, 1, 3, 1);
  const int width = TextWidth("Ton");
  struct Case {
    int horizontal, vertical;
    int left, top;  // where the text's cell lands for (300, 200)
  };
  // Vertical 0 puts the base line on the given row, so the top is 8 * 3 = 24 pixels higher; 1
  // takes half of that, 2 none. Horizontal 1 and 2 move the text left by half or all of its width.
  // Values out of range, here 7 and 9, act like left and top.
  const Case cases[] = {{0, 2, 300, 200},         {1, 2, 300 - width / 2, 200},
                        {2, 2, 300 - width, 200}, {0, 0, 300, 200 - 24},
                        {0, 1, 300, 200 - 12},    {7, 9, 300, 200}};
  OutTextXY(0, 0, "Ton");
  const Pixels reference = LitPixels();
  for (const Case& c : cases) {
    ClearDevice();
    SetTextJustify(c.horizontal, c.vertical);
    OutTextXY(300, 200, "Ton");
    Pixels expected;
    for (const auto& [x, y] : reference) expected.insert({x + c.left, y + c.top});
    EXPECT_EQ(LitPixels(), expected) << c.horizontal << "," << c.vertical;
  }
  // Only left-justified text moves the current position.
  SetTextJustify(1, 2);
  MoveTo(100, 100);
  OutText("Ton");
  EXPECT_EQ(GetX(), 100);
}

TEST_F(FontTest, OutTextXYLeavesThePositionAlone) {
  MoveTo(33, 44);
  OutTextXY(300, 300, "Spieler 1");
  EXPECT_EQ(GetX(), 33);
  EXPECT_EQ(GetY(), 44);
}

TEST_F(FontTest, GlyphsKeepTheirLookWherever) {
  // The same character looks the same wherever it stands in a line.
  SetUserCharSize(5, 3, 5, 3);
  OutTextXY(0, 100, "R");
  const Pixels alone = LitPixels();
  ClearDevice();
  OutTextXY(0, 100, "MMMR");
  const int offset = TextWidth("MMM");
  Pixels shifted;
  for (const auto& [x, y] : LitPixels()) {
    // Keeps what lies right of the three M's and moves it back to 0. An M reaching into the last
    // cell would leave extra pixels here and fail the comparison.
    if (x >= offset) shifted.insert({x - offset, y});
  }
  EXPECT_EQ(shifted, alone);
}

TEST_F(FontTest, TextIsSolidWhateverTheLineStyle) {
  OutTextXY(50, 50, "Korvanex");
  const Pixels solid = LitPixels();
  ClearDevice();
  SetLineStyle(3, 0, 1);
  OutTextXY(50, 50, "Korvanex");
  SetLineStyle(4, 0x0001, 1);
  EXPECT_EQ(LitPixels(), solid);
}

TEST_F(FontTest, XorTextDrawnTwiceRestoresAndShowsEveryStroke) {
  SetUserCharSize(7, 3, 7, 2);
  SetColor(11);
  OutTextXY(252, 310, "\x0F\xAB&#");
  const Pixels copied = LitPixels();
  ClearDevice();
  SetWriteMode(1);
  OutTextXY(252, 310, "\x0F\xAB&#");
  EXPECT_EQ(LitPixels(), copied);  // crossings and joints flip only once

  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) PlotPixel(x, y, x ^ y);
  }
  const Framebuffer before = Screen();
  // Overlapping copies still cancel, since XOR does not depend on order, as long as each position
  // is drawn again in its own colour. Both loops therefore take the colour from x: 210 gives (18
  // >> 3) + 7 = 9.
  for (int x = 210; x <= 390; ++x) {
    SetColor(((x & 63) >> 3) + 7);
    OutTextXY(x, 307, "\xAB&");
  }
  for (int x = 390; x >= 210; --x) {
    SetColor(((x & 63) >> 3) + 7);
    OutTextXY(x, 307, "\xAB&");
  }
  EXPECT_EQ(Screen().Pixels, before.Pixels);
}

TEST_F(FontTest, TextFarOffTheScreen) {
  SetUserCharSize(31, 3, 31, 3);
  // Reaching the end of the test is the main check. These starting points lie close to the limits
  // of a 32-bit int, and the last size makes a single X wider than 100000 pixels.
  OutTextXY(-2000000000, 100, "Gravitation");
  OutTextXY(2000000000, 2000000000, "Gravitation");
  OutTextXY(600, 470, "WWWW");  // runs off to the right and the bottom
  SetUserCharSize(30000, 1, 30000, 1);
  OutTextXY(0, 0, "X");
  EXPECT_GT(TextWidth("X"), 100000);
  SUCCEED();
}

// The pixels of a text's strokes, each stroke drawn as a line from its rounded ends: what OutTextXY
// must draw, also where glyphs come from the device's stored glyph images.
Pixels StrokedText(int left, int top, const std::string& text, int multX, int divX, int multY,
                   int divY) {
  // Rounds a font distance to the nearest pixel, halves away from zero. Division cuts towards
  // zero, so negative values are mirrored: 3/2 gives (6 + 2) / 4 = 2, and -3/2 gives -2.
  auto scaled = [](int64_t quarters, int mult, int div) {
    const int64_t n = quarters * mult;
    const int64_t d = int64_t{FontSubunits} * div;
    return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
  };
  // The caller compares the screen afterwards, so its contents and the drawing colour are put back
  // at the end. The write mode is not: it stays at 0.
  std::vector<uint8_t> saved;
  GetImage(0, 0, ScreenWidth - 1, ScreenHeight - 1, saved);
  const int colour = GetColor();
  ClearDevice();
  SetColor(15);
  SetWriteMode(0);
  int64_t quarters = 0;
  for (const char c : text) {
    const Glyph& glyph = StrokeGlyph(static_cast<uint8_t>(c));
    // The origin is rounded from the sum of the advances so far, then each point relative to it.
    // Rounding errors do not add up along the text, and a glyph has the same shape wherever it
    // starts.
    const int64_t originX = left + scaled(quarters, multX, divX);
    quarters += glyph.Advance;
    auto x = [&](const FontPoint& p) {
      return static_cast<int>(originX + scaled(p.X, multX, divX));
    };
    auto y = [&](const FontPoint& p) {
      return static_cast<int>(top + scaled(FontBaseLine * FontSubunits - p.Y, multY, divY));
    };
    for (const auto& points : glyph.Strokes) {
      // A stroke of one point is a dot, which the loop over pairs would skip.
      if (points.size() == 1) Line(x(points[0]), y(points[0]), x(points[0]), y(points[0]));
      for (size_t i = 1; i < points.size(); ++i) {
        Line(x(points[i - 1]), y(points[i - 1]), x(points[i]), y(points[i]));
      }
    }
  }
  const Pixels lit = LitPixels();
  PutImage(0, 0, saved, 0);
  SetColor(colour);
  return lit;
}

TEST_F(FontTest, TextMatchesItsStrokesAtEverySizeAndPlace) {
  struct Size {
    int multX, divX, multY, divY;
  };
  const Size sizes[] = {{3, 3, 3, 3},   {6, 4, 6, 4}, {3, 2, 3, 2},   {7, 3, 7, 2}, {1, 3, 1, 3},
                        {15, 3, 15, 3}, {5, 1, 5, 1}, {31, 3, 31, 3}, {90, 1, 2, 1}};
  struct Place {
    int x, y;
  };
  const Place places[] = {{100, 200}, {-7, 300}, {560, 100}, {200, -6}, {300, 470}, {-3, -4}};
  const std::string text = RequiredCharacters();
  // Nine sizes, six places and two write modes for 13 pieces make 1404 comparisons. The places
  // push text over each of the four edges, so clipping is compared as well.
  for (const Size& size : sizes) {
    for (const Place& place : places) {
      for (const bool xor_ : {false, true}) {
        for (int y = 0; y < ScreenHeight; ++y) {
          for (int x = 0; x < ScreenWidth; ++x) PlotPixel(x, y, (x * 7 + y * 3) & 15);
        }
        // Short pieces, so that every glyph of the text meets every place.
        for (size_t from = 0; from < text.size(); from += 9) {
          const std::string piece = text.substr(from, 9);
          // Runs from 1 to 15 and is never 0, which would leave the screen unchanged under XOR:
          // the pieces at 0, 9 and 18 get 1, 10 and 4.
          const int colour = static_cast<int>(from % 15) + 1;
          SetUserCharSize(size.multX, size.divX, size.multY, size.divY);
          SetColor(colour);
          // Taken anew for each piece, because the background is painted only once for each mode
          // and earlier pieces stay on it.
          std::vector<uint8_t> expected(Screen().Pixels.begin(), Screen().Pixels.end());
          for (const auto& [x, y] :
               StrokedText(place.x, place.y, piece, size.multX, size.divX, size.multY, size.divY)) {
            uint8_t& pixel = expected[y * ScreenWidth + x];
            pixel = static_cast<uint8_t>(xor_ ? pixel ^ colour : colour);
          }
          SetWriteMode(xor_ ? 1 : 0);
          OutTextXY(place.x, place.y, piece);
          SetWriteMode(0);
          ASSERT_TRUE(std::equal(expected.begin(), expected.end(), Screen().Pixels.begin()))
              << "size " << size.multX << "/" << size.divX << " at " << place.x << "," << place.y
              << " xor " << xor_ << " text from " << from;
        }
      }
    }
  }
}

TEST_F(FontTest, InvalidCharSizeIsIgnored) {
  SetUserCharSize(6, 4, 6, 4);
  const int width = TextWidth("Level");
  // A divisor of 0 and a negative multiplier must both leave the size at 6/4, seen here through
  // the width.
  SetUserCharSize(1, 0, 1, 1);
  SetUserCharSize(-3, 1, 3, 1);
  EXPECT_EQ(TextWidth("Level"), width);
}

}  // namespace
}  // namespace korvanex
