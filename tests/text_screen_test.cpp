// Tests of the 80 x 25 text screen: writing, wrapping, scrolling, colours, blink and the cursor.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pc/cp437_shapes.h"
#include "pc/text_render.h"
#include "pc/text_screen.h"

namespace korvanex {
namespace {

// The characters of one row, trailing blanks removed.
std::string RowText(const TextScreen& screen, int row) {
  std::string text;
  for (int column = 1; column <= TextScreen::Columns; ++column) {
    text.push_back(static_cast<char>(screen.Cell(column, row).Character));
  }
  // On a blank row find_last_not_of gives npos, and adding 1 wraps it to 0, so the result is the
  // empty string. Bytes such as 0 or 9 are not blanks and stay in the text.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(TextScreen, StartsBlankInColourSevenWithTheCursorHomeAndShown) {
  TextScreen screen;
  screen.Reset();
  // The fatal ASSERT forms stop at the first bad cell, so one fault does not report up to 2000
  // failures.
  for (const TextCell& cell : screen.Cells()) {
    ASSERT_EQ(cell.Character, ' ');
    ASSERT_EQ(cell.Attribute, 7);
  }
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.Attribute(), 7);
}

TEST(TextScreen, TextColourKeepsFourBitsAndAddsBlinkAboveFifteen) {
  struct Case {
    int Colour;
    int Attribute;
  };
  // The argument counts as a byte: 256 + 5 is cut to 5 and does not blink, while -1 becomes 255,
  // which gives colour 15 with blink. From 16 to 255 the low four bits are the colour and 128 is
  // added, so 20 gives 4 + 128 and 131 stays 131.
  const Case cases[] = {{0, 0},         {7, 7},     {15, 15},     {16, 128},      {20, 4 + 128},
                        {31, 15 + 128}, {131, 131}, {256 + 5, 5}, {-1, 15 + 128}, {143, 143}};
  TextScreen screen;
  for (const Case& c : cases) {
    screen.TextColor(c.Colour);
    EXPECT_EQ(screen.Attribute(), c.Attribute) << "TextColor(" << c.Colour << ")";
  }
}

TEST(TextScreen, WritesAtTheCursorInTheCurrentColour) {
  TextScreen screen;
  screen.GotoXY(10, 3);
  screen.TextColor(14);
  screen.Write("Hi");
  screen.TextColor(20);
  screen.Write("!");
  EXPECT_EQ(RowText(screen, 3), std::string(9, ' ') + "Hi!");
  EXPECT_EQ(screen.Cell(10, 3).Attribute, 14);
  EXPECT_EQ(screen.Cell(12, 3).Attribute, 4 + 128);
  // Three characters from column 10 fill columns 10 to 12; changing the colour between the two
  // writes does not move the cursor.
  EXPECT_EQ(screen.CursorColumn(), 13);
  EXPECT_EQ(screen.CursorRow(), 3);
}

TEST(TextScreen, ControlBytesOtherThanReturnAndLineFeedAreDrawn) {
  TextScreen screen;
  // The length is given because the text ends in a zero byte; built from the bare literal, the
  // string would stop before it and the fifth cell would not be tested.
  screen.Write(std::string("\x07\x08\x09\x02\x00", 5));
  EXPECT_EQ(screen.Cell(1, 1).Character, 7);
  EXPECT_EQ(screen.Cell(2, 1).Character, 8);
  EXPECT_EQ(screen.Cell(3, 1).Character, 9);
  EXPECT_EQ(screen.Cell(4, 1).Character, 2);
  EXPECT_EQ(screen.Cell(5, 1).Character, 0);
  EXPECT_EQ(screen.CursorColumn(), 6);
  // A carriage return goes back to column 1, a line feed one row down in the same column.
  screen.Write("\rab\ncd");
  // "ab" replaces the bytes 7 and 8 in columns 1 and 2, while 9, 2 and 0 stay. The zero byte is
  // added on its own because it is a drawn character here, not the end of the text.
  EXPECT_EQ(RowText(screen, 1), std::string("ab\x09\x02", 4) + std::string(1, '\0'));
  // The line feed comes with the cursor in column 3, so "cd" starts there and two blanks stand
  // before it.
  EXPECT_EQ(RowText(screen, 2), "  cd");
  screen.WriteLine("e");
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 3);
}

TEST(TextScreen, WrapsAfterColumnEighty) {
  TextScreen screen;
  screen.GotoXY(79, 1);
  // 'a' and 'b' take columns 79 and 80, and 'c' goes on in column 1 of the next row.
  screen.Write("abc");
  EXPECT_EQ(screen.Cell(79, 1).Character, 'a');
  EXPECT_EQ(screen.Cell(80, 1).Character, 'b');
  EXPECT_EQ(screen.Cell(1, 2).Character, 'c');
  EXPECT_EQ(screen.CursorColumn(), 2);
  EXPECT_EQ(screen.CursorRow(), 2);
  // A full row of 80 leaves the cursor at the start of the next one.
  screen.GotoXY(1, 5);
  screen.Write(std::string(80, '='));
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 6);
}

TEST(TextScreen, ScrollsUpPastTheBottomRowWithBlanksInTheCurrentColour) {
  TextScreen screen;
  for (int row = 1; row <= 25; ++row) {
    screen.GotoXY(1, row);
    // Even "row 25" ends far from column 80, so filling the bottom row does not scroll yet.
    screen.Write("row " + std::to_string(row));
  }
  screen.TextColor(3);
  screen.GotoXY(1, 25);
  // 'x' replaces the 'r' of "row 25". The line feed on row 25 then moves all rows up by one: "row
  // 1" is lost, "xow 25" lands on row 24 and 'y' goes into the new blank row.
  screen.Write("x\r\ny");
  EXPECT_EQ(RowText(screen, 1), "row 2");
  EXPECT_EQ(RowText(screen, 24), "xow 25");
  EXPECT_EQ(RowText(screen, 25), "y");
  // Nothing was written to this cell after the scroll, so its colour 3 comes from the blank fill
  // itself.
  EXPECT_EQ(screen.Cell(80, 25).Attribute, 3);
  EXPECT_EQ(screen.CursorRow(), 25);

  // Writing the very last cell scrolls at once.
  screen.GotoXY(80, 25);
  screen.Write("z");
  EXPECT_EQ(screen.Cell(80, 24).Character, 'z');
  EXPECT_EQ(RowText(screen, 25), "");
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 25);
}

TEST(TextScreen, ClearsInTheCurrentColourAndSendsTheCursorHome) {
  TextScreen screen;
  screen.GotoXY(5, 5);
  screen.Write("text");
  screen.TextColor(2);
  // The cursor stands at column 9 of row 5 here, so the home position checked below is a real
  // move.
  screen.ClrScr();
  for (const TextCell& cell : screen.Cells()) {
    ASSERT_EQ(cell.Character, ' ');
    ASSERT_EQ(cell.Attribute, 2);
  }
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 1);
}

TEST(TextScreen, GotoOutsideTheScreenIsIgnored) {
  TextScreen screen;
  screen.GotoXY(7, 8);
  // The first four places each break one limit by one: columns run from 1 to 80, rows from 1 to
  // 25. A call that took over just the valid half of a place would show against 7 and 8.
  const int outside[][2] = {{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, -3}};
  for (const auto& place : outside) {
    screen.GotoXY(place[0], place[1]);
    EXPECT_EQ(screen.CursorColumn(), 7);
    EXPECT_EQ(screen.CursorRow(), 8);
  }
  screen.GotoXY(80, 25);
  EXPECT_EQ(screen.CursorColumn(), 80);
  EXPECT_EQ(screen.CursorRow(), 25);
}

TEST(TextScreen, CursorShapes) {
  TextScreen screen;
  EXPECT_EQ(TextScreen::CursorStartLine, 12);
  EXPECT_EQ(screen.CursorEndLine(), 14);
  screen.HideCursor();
  EXPECT_FALSE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorEndLine(), 0);
  screen.ShowCursor();
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorEndLine(), 14);
}

TEST(TextScreen, VersionGrowsOnEveryChange) {
  TextScreen screen;
  uint64_t version = screen.Version();
  // Each call also takes the current version as the new baseline, so a check covers just the
  // changes since the check before it.
  const auto grew = [&] {
    const bool result = screen.Version() > version;
    version = screen.Version();
    return result;
  };
  screen.Write("a");
  EXPECT_TRUE(grew());
  screen.GotoXY(3, 3);
  EXPECT_TRUE(grew());
  screen.ClrScr();
  EXPECT_TRUE(grew());
  screen.HideCursor();
  EXPECT_TRUE(grew());
  screen.ShowCursor();
  EXPECT_TRUE(grew());
  // Empty text still counts as a change, because the cursor goes from row 1 to row 2.
  screen.WriteLine("");
  EXPECT_TRUE(grew());
  // Reset has to carry the count on; starting again from a low number would fail this check.
  screen.Reset();
  EXPECT_TRUE(grew());
}

// Counts the pixels of one colour in a cell of the rendered picture.
int PixelsInCell(const TextImage& image, int column, int row, uint8_t colour) {
  int count = 0;
  for (int y = 0; y < TextCellHeight; ++y) {
    for (int x = 0; x < TextCellWidth; ++x) {
      // Columns and rows count from 1 but pixels from 0, so cell (3, 2) starts at pixel (16, 16).
      // The comparison adds 1 for a match and 0 otherwise.
      count += image.At((column - 1) * TextCellWidth + x, (row - 1) * TextCellHeight + y) == colour;
    }
  }
  return count;
}

TEST(TextRender, DrawsEachShapeDoubledInHeightInItsColour) {
  TextScreen screen;
  // After the 'A' a shown cursor would light pixels in the next cell and spoil the count over the
  // whole picture below.
  screen.HideCursor();
  screen.GotoXY(3, 2);
  screen.TextColor(14);
  screen.Write("A");
  const TextImage image = RenderText(screen, true);
  ASSERT_EQ(image.Pixels.size(), size_t{640 * 400});
  const auto& shape = Cp437Shapes()['A'];
  for (int y = 0; y < TextCellHeight; ++y) {
    for (int x = 0; x < TextCellWidth; ++x) {
      const bool lit = shape[y / 2] & (0x80 >> x);
      EXPECT_EQ(image.At(16 + x, 16 + y), lit ? 14 : 0) << x << "," << y;
    }
  }
  int lit = 0;
  for (const uint8_t pixel : image.Pixels) lit += pixel != 0;
  EXPECT_EQ(lit, PixelsInCell(image, 3, 2, 14)) << "nothing outside the cell";
}

TEST(TextRender, BlinkingCharactersVanishInTheOffPhase) {
  TextScreen screen;
  screen.HideCursor();
  // 12 + 16 = 28 sets blink on colour 12; the 10 below is under 16 and stays steady, so 'C' must
  // look the same in both phases.
  screen.TextColor(12 + 16);
  screen.Write("B");
  screen.TextColor(10);
  screen.Write("C");
  const TextImage on = RenderText(screen, true);
  const TextImage off = RenderText(screen, false);
  EXPECT_GT(PixelsInCell(on, 1, 1, 12), 0);
  EXPECT_EQ(PixelsInCell(off, 1, 1, 12), 0);
  EXPECT_EQ(PixelsInCell(off, 1, 1, 0), TextCellWidth * TextCellHeight);
  EXPECT_EQ(PixelsInCell(on, 2, 1, 10), PixelsInCell(off, 2, 1, 10));
  EXPECT_GT(PixelsInCell(off, 2, 1, 10), 0);
}

TEST(TextRender, ShownCursorUnderlinesItsCellInTheOnPhase) {
  TextScreen screen;
  screen.TextColor(11);
  // Clearing gives the blank cells colour 11, and the cursor takes its colour from the cell it
  // stands on.
  screen.ClrScr();
  screen.GotoXY(5, 7);
  // Column 5 and row 7 have four cells to the left and six above, so the cell starts at pixel (32,
  // 96).
  const int left = 4 * TextCellWidth;
  const int top = 6 * TextCellHeight;
  const TextImage on = RenderText(screen, true);
  for (int y = 0; y < TextCellHeight; ++y) {
    for (int x = 0; x < TextCellWidth; ++x) {
      EXPECT_EQ(on.At(left + x, top + y), y >= 14 ? 11 : 0) << x << "," << y;
    }
  }
  EXPECT_EQ(PixelsInCell(RenderText(screen, false), 5, 7, 11), 0);
  screen.HideCursor();
  EXPECT_EQ(PixelsInCell(RenderText(screen, true), 5, 7, 11), 0);
}

TEST(TextRender, RenderingAgainReplacesTheOldPicture) {
  TextScreen screen;
  // 0xDB is the full block of code page 437, so both cells are filled and any pixel left over from
  // the old picture would show.
  screen.Write("\xDB\xDB");
  TextImage image = RenderText(screen, true);
  screen.ClrScr();
  screen.HideCursor();
  RenderText(screen, true, image);
  for (const uint8_t pixel : image.Pixels) ASSERT_EQ(pixel, 0);
}

TEST(TextRender, AKeptPictureDrawsOnlyChangesAndMatchesAFreshOneAfterEach) {
  // A sequence of changes as the intro and the end box make them, each followed by an update in
  // either blink phase; after every one the kept picture must be the one drawn from scratch.
  TextScreen screen;
  screen.Reset();
  // One picture lives through all the steps, so a cell missed in one update would still be wrong
  // in later comparisons.
  TextPicture picture;
  const std::function<void(TextScreen&)> steps[] = {
      [](TextScreen& s) { s.Write("Korvanex"); },
      [](TextScreen& s) {
        s.TextColor(14 + 16);  // blinking
        s.Write("Taste!");
      },
      [](TextScreen& s) { s.GotoXY(40, 12); },  // the cursor moves
      [](TextScreen& s) { s.HideCursor(); },
      [](TextScreen& s) {
        s.TextColor(9);
        s.GotoXY(1, 1);
        s.Write("K");  // a colour change of an existing character
      },
      [](TextScreen& s) { s.ShowCursor(); },
      [](TextScreen& s) {
        // The cursor starts on row 1, so 24 line ends bring it to row 25 and the other 6 scroll.
        for (int i = 0; i < 30; ++i) s.WriteLine("scrolling");  // every row moves
      },
      [](TextScreen& s) { s.ClrScr(); },
  };
  for (const auto& step : steps) {
    step(screen);
    // The first update takes in the step's change; the next two change the phase alone, so
    // blinking text and a shown cursor must be redrawn although the screen itself is unchanged.
    for (const bool blinkOn : {true, false, true}) {
      picture.Update(screen, blinkOn);
      ASSERT_EQ(picture.Image().Pixels, RenderText(screen, blinkOn).Pixels) << blinkOn;
    }
  }
}

}  // namespace
}  // namespace korvanex
